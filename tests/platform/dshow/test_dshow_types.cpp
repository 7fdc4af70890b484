// Media types, samples and allocators of the streaming stand-in.
#include <streams.h>

#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

// Sentinel stored before a waiter thread starts; while the result still equals it, GetBuffer has
// not returned.
static const HRESULT kPending = static_cast<HRESULT>(0x8000000A);

namespace {

// The block is taken by value and its size passed to SetFormat along with its bytes.
CMediaType videoType(const GUID& subtype, const GUID& format, QByteArray block) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&format);
  mt.SetFormat(reinterpret_cast<const BYTE*>(block.constData()), static_cast<ULONG>(block.size()));
  return mt;
}

// A committed CMemAllocator with `count` buffers of `size` bytes (one reference).
IMemAllocator* committedAllocator(LONG count, LONG size) {
  HRESULT hr = S_OK;
  auto* allocator = new CMemAllocator("test", nullptr, &hr);
  // NonDelegatingAddRef gives the one reference the caller owns, released later through
  // IMemAllocator::Release.
  allocator->NonDelegatingAddRef();
  // Alignment 1 and no prefix, so count buffers of exactly size bytes.
  ALLOCATOR_PROPERTIES request{count, size, 1, 0}, actual{};
  allocator->SetProperties(&request, &actual);
  allocator->Commit();
  return allocator;
}

}  // namespace

class TestDShowTypes : public QObject {
  Q_OBJECT

 private slots:
  void copyMediaTypeIsDeep();
  void copyMediaTypeKeepsUnknownReference();
  void matchesPartial_data();
  void matchesPartial();
  void sampleTimes_data();
  void sampleTimes();
  void sampleRefusesLengthBeyondBuffer();
  void sampleExtendedPropertiesRoundTrip();
  void sampleMediaTypeMarksChange();
  void allocatorSetPropertiesChecks_data();
  void allocatorSetPropertiesChecks();
  void allocatorRoundsToAlignment();
  void allocatorNeedsSizeBeforeCommit();
  void hugeAllocationFailsCleanly();
  void noWaitBufferFailsWhenAllAreOut();
  void waitingBufferWakesOnRelease();
  void waitingBufferFailsOnDecommit();
  void decommitKeepsOutstandingBuffersValid();
  void releasedSampleIsReset();
};

void TestDShowTypes::copyMediaTypeIsDeep() {
  CMediaType source = videoType(MEDIASUBTYPE_YUY2, FORMAT_VideoInfo, QByteArray(88, '\x07'));
  AM_MEDIA_TYPE copy{};
  QCOMPARE(CopyMediaType(&copy, &source), S_OK);
  // The copy has its own format block: changing the source afterwards leaves the copy's first byte
  // at 7 and the two types unequal.
  QVERIFY(copy.pbFormat != source.pbFormat);
  QCOMPARE(copy.cbFormat, 88u);
  source.Format()[0] = 1;
  QCOMPARE(copy.pbFormat[0], BYTE(7));
  QVERIFY(CMediaType(copy) != source);
  FreeMediaType(copy);
  // FreeMediaType clears the pointer and size as well as freeing the block.
  QVERIFY(copy.pbFormat == nullptr);
  QCOMPARE(copy.cbFormat, 0u);

  // CreateMediaType returns a heap copy, freed with DeleteMediaType rather than FreeMediaType.
  AM_MEDIA_TYPE* created = CreateMediaType(&source);
  QVERIFY(created);
  QVERIFY(CMediaType(*created) == source);
  DeleteMediaType(created);
}

namespace {
struct CountingUnknown : IUnknown {
  // Starts at 1 for the stack owner; Release never deletes, so the count can be read after the
  // copy is gone.
  std::atomic<int> count{1};
  STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++count); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--count); }
};
}  // namespace

void TestDShowTypes::copyMediaTypeKeepsUnknownReference() {
  CountingUnknown unknown;
  AM_MEDIA_TYPE source{};
  source.pUnk = &unknown;
  {
    // Copying a type with pUnk set adds a reference, 1 to 2; destroying the copy drops it back.
    CMediaType copy(source);
    QCOMPARE(unknown.count.load(), 2);
  }
  QCOMPARE(unknown.count.load(), 1);
}

void TestDShowTypes::matchesPartial_data() {
  QTest::addColumn<bool>("major");
  QTest::addColumn<bool>("subtype");
  QTest::addColumn<bool>("format");
  QTest::addColumn<bool>("sameBlock");
  QTest::addColumn<bool>("matches");
  // A partial type with nothing set matches any type.
  QTest::newRow("nothing set matches") << false << false << false << true << true;
  QTest::newRow("major only") << true << false << false << true << true;
  QTest::newRow("major and subtype") << true << true << false << true << true;
  QTest::newRow("full, same block") << true << true << true << true << true;
  // Once a format type is set the blocks are compared, so 88 bytes of 'b' against 88 of 'a' fail.
  QTest::newRow("full, other block") << true << true << true << false << false;
}

void TestDShowTypes::matchesPartial() {
  QFETCH(bool, major);
  QFETCH(bool, subtype);
  QFETCH(bool, format);
  QFETCH(bool, sameBlock);
  QFETCH(bool, matches);
  const CMediaType full = videoType(MEDIASUBTYPE_UYVY, FORMAT_VideoInfo, QByteArray(88, 'a'));
  CMediaType partial;
  if (major) partial.SetType(&MEDIATYPE_Video);
  if (subtype) partial.SetSubtype(&MEDIASUBTYPE_UYVY);
  if (format) {
    partial.SetFormatType(&FORMAT_VideoInfo);
    const QByteArray block(88, sameBlock ? 'a' : 'b');
    partial.SetFormat(reinterpret_cast<const BYTE*>(block.constData()), 88);
  }
  QCOMPARE(full.MatchesPartial(&partial), matches);
  CMediaType otherSubtype = full;
  otherSubtype.SetSubtype(&MEDIASUBTYPE_YUY2);
  // Changing only the subtype breaks the match only when the partial names a subtype: in "major
  // only" both types match, in "major and subtype" the second fails.
  QCOMPARE(otherSubtype.MatchesPartial(&partial), matches && !subtype);
}

void TestDShowTypes::sampleTimes_data() {
  QTest::addColumn<bool>("setStart");
  QTest::addColumn<bool>("setStop");
  QTest::addColumn<HRESULT>("result");
  QTest::addColumn<qlonglong>("stop");
  QTest::newRow("no time") << false << false << VFW_E_SAMPLE_TIME_NOT_SET << 0ll;
  // With no stop set, GetTime reports VFW_S_NO_STOP_TIME and a stop one past the start, so 1000
  // gives 1001.
  QTest::newRow("start only") << true << false << VFW_S_NO_STOP_TIME << 1001ll;
  QTest::newRow("start and stop") << true << true << S_OK << 2000ll;
}

void TestDShowTypes::sampleTimes() {
  QFETCH(bool, setStart);
  QFETCH(bool, setStop);
  QFETCH(HRESULT, result);
  QFETCH(qlonglong, stop);
  IMemAllocator* allocator = committedAllocator(1, 16);
  IMediaSample* sample = nullptr;
  QCOMPARE(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
  REFERENCE_TIME start = 1000, end = 2000;
  // A stop time is passed only together with a start.
  if (setStart) sample->SetTime(&start, setStop ? &end : nullptr);
  REFERENCE_TIME gotStart = 0, gotStop = 0;
  QCOMPARE(sample->GetTime(&gotStart, &gotStop), result);
  if (SUCCEEDED(result)) {
    QCOMPARE(gotStart, 1000ll);
    QCOMPARE(gotStop, stop);
  }
  // Null for both clears the time, whatever the row set before.
  sample->SetTime(nullptr, nullptr);
  QCOMPARE(sample->GetTime(&gotStart, &gotStop), VFW_E_SAMPLE_TIME_NOT_SET);
  sample->Release();
  allocator->Release();
}

void TestDShowTypes::sampleRefusesLengthBeyondBuffer() {
  IMemAllocator* allocator = committedAllocator(1, 100);
  IMediaSample* sample = nullptr;
  allocator->GetBuffer(&sample, nullptr, nullptr, 0);
  QCOMPARE(sample->GetSize(), 100);
  QCOMPARE(sample->SetActualDataLength(100), S_OK);
  // The buffer's 100 bytes are the limit: 101 and a negative length are refused, and refused calls
  // leave the length at 100.
  QCOMPARE(sample->SetActualDataLength(101), VFW_E_BUFFER_OVERFLOW);
  QCOMPARE(sample->SetActualDataLength(-1), VFW_E_BUFFER_OVERFLOW);
  QCOMPARE(sample->GetActualDataLength(), 100);
  sample->Release();
  allocator->Release();
}

void TestDShowTypes::sampleExtendedPropertiesRoundTrip() {
  IMemAllocator* allocator = committedAllocator(1, 64);
  IMediaSample* sample = nullptr;
  allocator->GetBuffer(&sample, nullptr, nullptr, 0);
  IMediaSample2* sample2 = nullptr;
  QCOMPARE(sample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&sample2)), S_OK);

  AM_SAMPLE2_PROPERTIES props{};
  // Reads the current record first, so pbBuffer and the other fields hold the sample's own values
  // before some are changed.
  QCOMPARE(sample2->GetProperties(sizeof(props), reinterpret_cast<BYTE*>(&props)), S_OK);
  props.dwTypeSpecificFlags = 0x1234;
  props.dwSampleFlags = AM_SAMPLE_SPLICEPOINT | AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID |
                        AM_SAMPLE_TIMEDISCONTINUITY;
  props.lActual = 10;
  props.tStart = 5;
  props.tStop = 9;
  props.dwStreamId = AM_STREAM_CONTROL;
  QCOMPARE(sample2->SetProperties(sizeof(props), reinterpret_cast<BYTE*>(&props)), S_OK);
  // AM_SAMPLE_SPLICEPOINT reads back as a sync point; the preroll flag was not set, so IsPreroll
  // gives S_FALSE.
  QCOMPARE(sample->IsSyncPoint(), S_OK);
  QCOMPARE(sample->IsPreroll(), S_FALSE);
  QCOMPARE(sample->GetActualDataLength(), 10);
  REFERENCE_TIME start = 0, stop = 0;
  // AM_SAMPLE_STOPVALID makes GetTime return both times with S_OK.
  QCOMPARE(sample->GetTime(&start, &stop), S_OK);
  QCOMPARE(stop, 9ll);

  AM_SAMPLE2_PROPERTIES back{};
  sample2->GetProperties(sizeof(back), reinterpret_cast<BYTE*>(&back));
  QCOMPARE(back.dwTypeSpecificFlags, 0x1234u);
  QCOMPARE(back.dwStreamId, AM_STREAM_CONTROL);
  QCOMPARE(back.dwSampleFlags & AM_SAMPLE_TIMEDISCONTINUITY, AM_SAMPLE_TIMEDISCONTINUITY);

  // A record that claims a foreign buffer or a length past the end is refused.
  AM_SAMPLE2_PROPERTIES bad = back;
  // One past the 64-byte buffer.
  bad.lActual = 65;
  QCOMPARE(sample2->SetProperties(sizeof(bad), reinterpret_cast<BYTE*>(&bad)),
           VFW_E_BUFFER_OVERFLOW);
  bad = back;
  // A null buffer pointer, not the sample's own, is refused with E_INVALIDARG.
  bad.pbBuffer = nullptr;
  QCOMPARE(sample2->SetProperties(sizeof(bad), reinterpret_cast<BYTE*>(&bad)), E_INVALIDARG);
  // The same record given as only 8 bytes, fewer than AM_SAMPLE2_PROPERTIES holds, is refused as
  // well.
  QCOMPARE(sample2->SetProperties(8, reinterpret_cast<BYTE*>(&bad)), E_INVALIDARG);
  sample2->Release();
  sample->Release();
  allocator->Release();
}

void TestDShowTypes::sampleMediaTypeMarksChange() {
  IMemAllocator* allocator = committedAllocator(1, 16);
  IMediaSample* sample = nullptr;
  allocator->GetBuffer(&sample, nullptr, nullptr, 0);
  AM_MEDIA_TYPE* type = nullptr;
  // With no type attached the result is S_FALSE and the out pointer stays null.
  QCOMPARE(sample->GetMediaType(&type), S_FALSE);
  QVERIFY(!type);
  CMediaType changed = videoType(MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, QByteArray(88, 'x'));
  QCOMPARE(sample->SetMediaType(&changed), S_OK);
  // The returned type is owned by the caller and freed below with DeleteMediaType.
  QCOMPARE(sample->GetMediaType(&type), S_OK);
  QVERIFY(CMediaType(*type) == changed);
  DeleteMediaType(type);
  // Passing nullptr removes the attached type again.
  sample->SetMediaType(nullptr);
  QCOMPARE(sample->GetMediaType(&type), S_FALSE);
  sample->Release();
  allocator->Release();
}

void TestDShowTypes::allocatorSetPropertiesChecks_data() {
  QTest::addColumn<int>("situation");  // 0 fresh, 1 committed, 2 buffer out
  QTest::addColumn<LONG>("align");
  QTest::addColumn<HRESULT>("result");
  QTest::newRow("fresh") << 0 << LONG(16) << S_OK;
  QTest::newRow("align zero counts as one") << 0 << LONG(0) << S_OK;
  QTest::newRow("align not a power of two") << 0 << LONG(3) << VFW_E_BADALIGN;
  QTest::newRow("committed") << 1 << LONG(1) << VFW_E_ALREADY_COMMITTED;
  QTest::newRow("buffer outstanding") << 2 << LONG(1) << VFW_E_BUFFERS_OUTSTANDING;
}

void TestDShowTypes::allocatorSetPropertiesChecks() {
  QFETCH(int, situation);
  QFETCH(LONG, align);
  QFETCH(HRESULT, result);
  // Every row starts committed with 2 buffers of 32 bytes; situation 0 decommits to a fresh state,
  // 1 stays committed, and 2 takes a buffer and then decommits.
  IMemAllocator* allocator = committedAllocator(2, 32);
  IMediaSample* held = nullptr;
  if (situation == 0) allocator->Decommit();
  if (situation == 2) {
    allocator->GetBuffer(&held, nullptr, nullptr, 0);
    allocator->Decommit();
  }
  // Asks for 4 buffers of 64 bytes at the row's alignment: 0 is taken as 1, while 3, not a power
  // of two, fails.
  ALLOCATOR_PROPERTIES request{4, 64, align, 0}, actual{};
  QCOMPARE(allocator->SetProperties(&request, &actual), result);
  if (held) held->Release();
  allocator->Release();
}

void TestDShowTypes::allocatorRoundsToAlignment() {
  HRESULT hr = S_OK;
  auto* allocator = new CMemAllocator("test", nullptr, &hr);
  allocator->NonDelegatingAddRef();
  // 3 buffers of 100 bytes, aligned to 64, with an 8-byte prefix before each data pointer.
  ALLOCATOR_PROPERTIES request{3, 100, 64, 8}, actual{};
  QCOMPARE(allocator->SetProperties(&request, &actual), S_OK);
  QCOMPARE(actual.cbBuffer, 120);  // 100 + 8 rounded to 128, less the prefix
  QCOMPARE(allocator->Commit(), S_OK);
  IMediaSample* samples[3] = {};
  for (IMediaSample*& sample : samples) {
    QCOMPARE(allocator->GetBuffer(&sample, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
    BYTE* pointer = nullptr;
    sample->GetPointer(&pointer);
    // If a block starts at an address divisible by 64, its data pointer sits 8 bytes in, so
    // subtracting 8 must leave a multiple of 64.
    QCOMPARE((reinterpret_cast<quintptr>(pointer) - 8) % 64,
             quintptr(0));  // the prefix starts aligned
  }
  for (IMediaSample* sample : samples) sample->Release();
  // Released through the non-delegating path, matching the NonDelegatingAddRef above.
  allocator->NonDelegatingRelease();
}

void TestDShowTypes::allocatorNeedsSizeBeforeCommit() {
  HRESULT hr = S_OK;
  auto* allocator = new CMemAllocator("test", nullptr, &hr);
  allocator->NonDelegatingAddRef();
  // Commit before any SetProperties fails with VFW_E_SIZENOTSET, leaving the allocator
  // uncommitted, so GetBuffer fails too.
  QCOMPARE(allocator->Commit(), VFW_E_SIZENOTSET);
  IMediaSample* sample = nullptr;
  QCOMPARE(allocator->GetBuffer(&sample, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
  allocator->NonDelegatingRelease();
}

void TestDShowTypes::hugeAllocationFailsCleanly() {
  HRESULT hr = S_OK;
  auto* allocator = new CMemAllocator("test", nullptr, &hr);
  allocator->NonDelegatingAddRef();
  // A buffer size near the largest LONG is accepted by SetProperties; the failure comes only at
  // Commit.
  ALLOCATOR_PROPERTIES request{4, 0x7FFFFFF0, 64, 32}, actual{};
  QCOMPARE(allocator->SetProperties(&request, &actual), S_OK);
  QCOMPARE(allocator->Commit(), E_OUTOFMEMORY);
  // After the failed Commit the allocator is still uncommitted and takes new, small properties and
  // commits normally.
  QVERIFY(!allocator->IsCommitted());
  request = {2, 64, 1, 0};
  QCOMPARE(allocator->SetProperties(&request, &actual), S_OK);
  QCOMPARE(allocator->Commit(), S_OK);
  allocator->NonDelegatingRelease();
}

void TestDShowTypes::noWaitBufferFailsWhenAllAreOut() {
  IMemAllocator* allocator = committedAllocator(2, 16);
  IMediaSample* first = nullptr;
  IMediaSample* second = nullptr;
  IMediaSample* third = nullptr;
  QCOMPARE(allocator->GetBuffer(&first, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
  QCOMPARE(allocator->GetBuffer(&second, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
  // Both buffers are out, so a no-wait request fails at once with VFW_E_TIMEOUT and leaves the out
  // pointer null.
  QCOMPARE(allocator->GetBuffer(&third, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
  QVERIFY(!third);
  first->Release();
  QCOMPARE(allocator->GetBuffer(&third, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
  QCOMPARE(third, first);  // the returned buffer is handed out again
  second->Release();
  third->Release();
  allocator->Release();
}

void TestDShowTypes::waitingBufferWakesOnRelease() {
  IMemAllocator* allocator = committedAllocator(1, 16);
  IMediaSample* held = nullptr;
  allocator->GetBuffer(&held, nullptr, nullptr, 0);
  std::atomic<HRESULT> result{kPending};
  IMediaSample* waited = nullptr;
  // GetBuffer with no flags blocks the waiter thread while the only buffer is held.
  std::thread waiter([&] { result = allocator->GetBuffer(&waited, nullptr, nullptr, 0); });
  // 50 ms gives the waiter time to block, so the check that follows sees it still pending.
  QTest::qWait(50);
  QCOMPARE(result.load(), kPending);  // still waiting
  // Releasing the held sample wakes the waiter, which receives that same sample.
  held->Release();
  waiter.join();
  QCOMPARE(result.load(), S_OK);
  QCOMPARE(waited, held);
  waited->Release();
  allocator->Release();
}

void TestDShowTypes::waitingBufferFailsOnDecommit() {
  IMemAllocator* allocator = committedAllocator(1, 16);
  IMediaSample* held = nullptr;
  allocator->GetBuffer(&held, nullptr, nullptr, 0);
  std::atomic<HRESULT> result{kPending};
  IMediaSample* waited = nullptr;
  std::thread waiter([&] { result = allocator->GetBuffer(&waited, nullptr, nullptr, 0); });
  QTest::qWait(50);
  // Decommit wakes the blocked waiter with VFW_E_NOT_COMMITTED and no sample.
  allocator->Decommit();
  waiter.join();
  QCOMPARE(result.load(), VFW_E_NOT_COMMITTED);
  QVERIFY(!waited);
  held->Release();
  allocator->Release();
}

void TestDShowTypes::decommitKeepsOutstandingBuffersValid() {
  IMemAllocator* allocator = committedAllocator(2, 32);
  IMediaSample* held = nullptr;
  allocator->GetBuffer(&held, nullptr, nullptr, 0);
  // Decommit succeeds though one of the two buffers is still out.
  QCOMPARE(allocator->Decommit(), S_OK);
  allocator->Release();  // the sample keeps the allocator alive
  BYTE* data = nullptr;
  held->GetPointer(&data);
  std::memset(data, 0xAB, 32);  // still our memory
  QCOMPARE(held->GetSize(), 32);
  held->Release();  // frees buffers and allocator
}

void TestDShowTypes::releasedSampleIsReset() {
  IMemAllocator* allocator = committedAllocator(1, 16);
  IMediaSample* sample = nullptr;
  allocator->GetBuffer(&sample, nullptr, nullptr, 0);
  REFERENCE_TIME start = 1, stop = 2;
  sample->SetTime(&start, &stop);
  sample->SetDiscontinuity(TRUE);
  sample->SetActualDataLength(3);
  // Returning the sample to the allocator clears its times and flags for the next user.
  sample->Release();
  allocator->GetBuffer(&sample, nullptr, nullptr, 0);
  QCOMPARE(sample->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
  QCOMPARE(sample->IsDiscontinuity(), S_FALSE);
  // The actual length comes back as the whole buffer, 16 bytes, not the 3 set before.
  QCOMPARE(sample->GetActualDataLength(), 16);
  sample->Release();
  allocator->Release();
}

QTEST_GUILESS_MAIN(TestDShowTypes)
#include "test_dshow_types.moc"
