// The push-source filter in the test graph: the offered type, buffer
// negotiation, delivery of pushed frames with their properties,
// restamping, rate control and the refusal of bad rates and oversized
// frames.
#include <QtTest>

#include "FilterTestSupport.h"
#include "NimSourceInterfaces.h"

using namespace filtertest;

namespace {

// The frame is small (64x8), so each pushed YUY2 frame is kSize = 64 * 8 * 2 = 1024 bytes.
const int kW = 64;
const int kH = 8;
const int kSize = kW * kH * 2;
// One frame at 30 per second in 100 ns units: 10,000,000 / 30 = 333,333, truncated.
const REFERENCE_TIME kFrame30 = 333333;

// A graph holding the source under test and a recording sink, not yet connected.
struct Rig {
  // The module is declared before the filter, so members are destroyed in reverse order: the
  // filter is released before the library is unloaded.
  FilterModule module{u"NimSource.dll"};
  dshow::FilterGraph graph;
  Held<IBaseFilter> filter{module.create(CLSID_NimSource)};
  Held<dshow::GraphSink> sink{dshow::GraphSink::create()};
  IFrameFeed* feed = nullptr;

  Rig() {
    // query returns an added reference; releasing it at once leaves feed valid only while filter
    // holds its own.
    feed = query<IFrameFeed>(filter, IID_IFrameFeed);
    feed->Release();  // the rig keeps the filter alive
    graph.addFilter(filter, "source");
    graph.addFilter(sink, "sink");
  }
  // The output pin offers only the type set here, so SetMediaType must come before the connection.
  HRESULT connect(const CMediaType& type = videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)) {
    feed->SetMediaType(&type);
    return graph.connectFilters(filter, sink);
  }
  // Pushes a frame of the host with the given start time (none when negative).
  HRESULT push(const QByteArray& data, REFERENCE_TIME start = -1) {
    // std::max keeps the host buffer at least one byte long, even for an empty frame.
    HostSample sample(std::max(data.size(), 1));
    sample.fill(data);
    // The stop time is start + 10 only so that a time is present. The restamping tests show the
    // filter's own stamps replace it.
    if (start >= 0) sample.setTime(start, start + 10);
    // The filter's HRESULT is returned as is, so tests can see refusals such as
    // VFW_E_BUFFER_OVERFLOW.
    return feed->DeliverSample(sample.get());
  }
};

}  // namespace

class TestNimSource : public QObject {
  Q_OBJECT

 private slots:
  void onlyTheOfferedTypeConnects();
  void bufferRequest_data();
  void bufferRequest();
  void framesPushedWhileNotRunningAreDropped();
  void framesCarryDataAndProperties();
  void restamping_data();
  void restamping();
  void stopResetsTheRestampBases();
  void slowFramesGoOutTwiceWithSplitTimes();
  void fastFramesAreDroppedToFollowTheRate();
  void frameRateOutOfRangeIgnored_data();
  void frameRateOutOfRangeIgnored();
  void oversizedSampleRefused();
};

void TestNimSource::onlyTheOfferedTypeConnects() {
  Rig rig;
  const CMediaType offered = videoType(MEDIASUBTYPE_YUY2, kW, kH, 16);
  rig.feed->SetMediaType(&offered);
  CMediaType differing = offered;
  // Changing only dwBitRate makes the type differ from the offered one, and the connection below
  // must refuse it: the match is exact, not by subtype alone.
  reinterpret_cast<VIDEOINFOHEADER*>(differing.Format())->dwBitRate = 1;
  IPin* output = dshow::FilterGraph::findPin(rig.filter, PINDIR_OUTPUT, false);
  IPin* input = dshow::FilterGraph::findPin(rig.sink, PINDIR_INPUT, false);
  QVERIFY(FAILED(rig.graph.connect(output, input, &differing)));
  QCOMPARE(rig.graph.connect(output, input, &offered), S_OK);
  QVERIFY(rig.sink->inputPin()->CurrentMediaType() == offered);

  IEnumMediaTypes* types = nullptr;
  QCOMPARE(output->EnumMediaTypes(&types), S_OK);
  AM_MEDIA_TYPE* type[2] = {nullptr, nullptr};
  ULONG fetched = 0;
  // Two types are asked for; only one comes back, so the pin offers exactly the set type.
  types->Next(2, type, &fetched);
  QCOMPARE(fetched, 1ul);
  // The enumerated type and the filter reference that QueryPinInfo added are the caller's to free.
  DeleteMediaType(type[0]);
  types->Release();
  PIN_INFO info{};
  output->QueryPinInfo(&info);
  QCOMPARE(QString::fromUtf16(info.achName), QString("Capture"));
  info.pFilter->Release();
  output->Release();
  input->Release();
  QCOMPARE(rig.feed->SetMediaType(nullptr), E_POINTER);
}

void TestNimSource::bufferRequest_data() {
  QTest::addColumn<int>("fixedSampleSize");
  QTest::addColumn<int>("bufferSize");
  // With no fixed sample size set, the buffer is the bitmap size, 1024 bytes.
  QTest::newRow("small frames: the bitmap size") << 0 << kSize;
  QTest::newRow("large fixed samples") << 200000 << 200000;
}

void TestNimSource::bufferRequest() {
  QFETCH(int, fixedSampleSize);
  QFETCH(int, bufferSize);
  Rig rig;
  CMediaType type = videoType(MEDIASUBTYPE_YUY2, kW, kH, 16);
  // A fixed sample size larger than the bitmap takes over as the buffer size.
  if (fixedSampleSize > 0) type.SetSampleSize(static_cast<ULONG>(fixedSampleSize));
  // The fields are buffers, buffer size, alignment and prefix: the sink asks for 2 buffers of
  // unspecified size.
  rig.sink->setAllocatorRequirements(ALLOCATOR_PROPERTIES{2, 0, 1, 0});
  QCOMPARE(rig.connect(type), S_OK);
  ALLOCATOR_PROPERTIES props{};
  rig.sink->inputPin()->PeekAllocator()->GetProperties(&props);
  // The filter's count of 12 wins over the sink's request for 2.
  QCOMPARE(props.cBuffers, 12);
  QCOMPARE(props.cbBuffer, bufferSize);
}

void TestNimSource::framesPushedWhileNotRunningAreDropped() {
  Rig rig;
  QCOMPARE(rig.connect(), S_OK);
  // While stopped, a push still returns S_OK but nothing reaches the sink; paused behaves the
  // same.
  QCOMPARE(rig.push(QByteArray(kSize, 1)), S_OK);
  rig.graph.pause();
  QCOMPARE(rig.push(QByteArray(kSize, 1)), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 0);
  rig.graph.run();
  QCOMPARE(rig.push(QByteArray(kSize, 1)), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 1);
  // A null sample is refused with E_POINTER rather than dropped silently.
  QCOMPARE(rig.feed->DeliverSample(nullptr), E_POINTER);
}

void TestNimSource::framesCarryDataAndProperties() {
  Rig rig;
  QCOMPARE(rig.connect(), S_OK);
  // The arguments are restamp and start-at-zero (compare restamping). Both FALSE keep the pushed
  // times as they are.
  QCOMPARE(rig.feed->SetTimestampMode(FALSE, FALSE), S_OK);
  rig.graph.run();
  HostSample sample(kSize);
  const QByteArray frame = randomBytes(kSize, 5);
  sample.fill(frame);
  sample.setTime(1000, 2000);
  LONGLONG mediaStart = 3, mediaStop = 4;
  sample.get()->SetMediaTime(&mediaStart, &mediaStop);
  sample.get()->SetSyncPoint(TRUE);
  sample.get()->SetDiscontinuity(TRUE);
  QCOMPARE(rig.feed->DeliverSample(sample.get()), S_OK);
  // value(0) returns a default ReceivedSample if nothing arrived, so the checks below fail instead
  // of reading out of range.
  const dshow::ReceivedSample received = rig.sink->samples().value(0);
  QVERIFY(received.data == frame);
  QVERIFY(received.hasTime && received.hasStop);
  QCOMPARE(received.start, 1000ll);
  QCOMPARE(received.stop, 2000ll);
  QVERIFY(received.hasMediaTime);
  QCOMPARE(received.mediaStart, 3ll);
  QVERIFY(received.syncPoint);
  QVERIFY(received.discontinuity);
  // Preroll was not set on the pushed sample and must not appear on the received one.
  QVERIFY(!received.preroll);
}

void TestNimSource::restamping_data() {
  QTest::addColumn<bool>("startAtZero");
  QTest::newRow("from zero") << true;
  QTest::newRow("from the clock") << false;
}

void TestNimSource::restamping() {
  QFETCH(bool, startAtZero);
  ManualClock clock;
  Rig rig;
  QCOMPARE(rig.connect(), S_OK);
  QCOMPARE(rig.feed->SetTimestampMode(TRUE, startAtZero), S_OK);
  rig.graph.run();
  // The first restamped frame starts either at zero or at the clock's time when it arrives.
  const REFERENCE_TIME first = startAtZero ? 0 : clock.time();
  // The pushed start 777 (and 888 below) is ignored once restamping is on.
  QCOMPARE(rig.push(QByteArray(kSize, 1), 777), S_OK);
  clock.advance(500000);
  QCOMPARE(rig.push(QByteArray(kSize, 1), 888), S_OK);
  const QVector<dshow::ReceivedSample> samples = rig.sink->samples();
  QCOMPARE(samples.size(), 2);
  QCOMPARE(samples[0].start, first);
  // The first frame has no predecessor, so it lasts one 30-per-second frame: 333,333.
  QCOMPARE(samples[0].stop, first + kFrame30);
  QCOMPARE(samples[1].start, first + 500000);
  // The second frame starts 500,000 after the first (the clock's advance) and lasts as long as
  // that gap: first + 500,000 to first + 1,000,000.
  QCOMPARE(samples[1].stop, first + 1000000);
}

void TestNimSource::stopResetsTheRestampBases() {
  ManualClock clock;
  Rig rig;
  QCOMPARE(rig.connect(), S_OK);
  // No SetTimestampMode call here. The second run's frame still starts at 0, so by default the
  // filter restamps from zero, and stopping clears the base.
  rig.graph.run();
  QCOMPARE(rig.push(QByteArray(kSize, 1)), S_OK);
  // The clock moves one second (UNITS, 10,000,000) between the runs. The restamped start must not
  // carry it over.
  clock.advance(UNITS);
  rig.graph.stop();
  rig.graph.run();
  QCOMPARE(rig.push(QByteArray(kSize, 1)), S_OK);
  QCOMPARE(rig.sink->samples().value(1).start, 0ll);
}

void TestNimSource::slowFramesGoOutTwiceWithSplitTimes() {
  ManualClock clock;
  Rig rig;
  QCOMPARE(rig.connect(), S_OK);
  // Rate control at the default rate of 30, with each push arriving after two frame periods.
  QCOMPARE(rig.feed->EnableRateControl(TRUE), S_OK);
  rig.graph.run();
  const int pushes = 6;
  for (int i = 0; i < pushes; ++i) {
    clock.advance(2 * kFrame30);  // 15 frames per second against 30
    QCOMPARE(rig.push(QByteArray(kSize, char(i))), S_OK);
  }
  const QVector<dshow::ReceivedSample> samples = rig.sink->samples();
  // The first goes once; every later one twice.
  QCOMPARE(samples.size(), 1 + 2 * (pushes - 1));
  // Samples 1 and 2 are the two copies of the second push.
  const dshow::ReceivedSample& a = samples[1];
  const dshow::ReceivedSample& b = samples[2];
  QCOMPARE(a.data, b.data);
  // The 2 * 333,333 gap is split into two frames of 333,333 each, the second starting where the
  // first stops.
  QCOMPARE(a.stop - a.start, kFrame30);
  QCOMPARE(b.start, a.stop);
  QCOMPARE(b.stop - b.start, kFrame30);
}

void TestNimSource::fastFramesAreDroppedToFollowTheRate() {
  ManualClock clock;
  Rig rig;
  QCOMPARE(rig.connect(), S_OK);
  QCOMPARE(rig.feed->EnableRateControl(TRUE), S_OK);
  rig.graph.run();
  const REFERENCE_TIME start = clock.time();
  const int pushes = 60;
  for (int i = 0; i < pushes; ++i) {
    clock.advance(kFrame30 / 2);  // 60 frames per second against 30
    QCOMPARE(rig.push(QByteArray(kSize, 1)), S_OK);
  }
  // 60 pushes of 166,666 make 9,999,960. Divided by 333,333 that is 29, and the count may differ
  // by one from it.
  const int expected = static_cast<int>((clock.time() - start) / kFrame30);
  QVERIFY2(
      std::abs(rig.sink->sampleCount() - expected) <= 1,
      qPrintable(QString("%1 delivered, %2 expected").arg(rig.sink->sampleCount()).arg(expected)));
}

void TestNimSource::frameRateOutOfRangeIgnored_data() {
  QTest::addColumn<double>("rate");
  QTest::addColumn<double>("result");
  // Only the whole part of the rate is kept.
  QTest::newRow("whole part taken") << 29.97 << 29.0;
  QTest::newRow("zero") << 0.0 << 30.0;
  QTest::newRow("negative") << -5.0 << 30.0;
  QTest::newRow("below one") << 0.5 << 30.0;
  // 2e7 is above the accepted top of 1e7, so the rate stays at the default 30. 1e7 itself is
  // accepted.
  QTest::newRow("above 1e7") << 2e7 << 30.0;
  QTest::newRow("1e7") << 1e7 << 1e7;
}

// Rates that would make the rate 0 or the frame duration 0 are ignored, so
// rate control never divides by zero.
void TestNimSource::frameRateOutOfRangeIgnored() {
  QFETCH(double, rate);
  QFETCH(double, result);
  ManualClock clock;
  Rig rig;
  // SetFrameRate returns S_OK even when it ignores the value; only GetFrameRate shows whether it
  // took effect.
  QCOMPARE(rig.feed->SetFrameRate(rate), S_OK);
  double got = 0;
  QCOMPARE(rig.feed->GetFrameRate(&got), S_OK);
  QCOMPARE(got, result);
  QCOMPARE(rig.connect(), S_OK);
  rig.feed->EnableRateControl(TRUE);
  rig.graph.run();
  clock.advance(kFrame30);
  QCOMPARE(rig.push(QByteArray(kSize, 1)), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 1);
  // The delivered duration is UNITS divided by the kept rate: 30 gives 333,333, 29 gives 344,827,
  // and 1e7 gives 1, so it never reaches 0.
  QCOMPARE(rig.sink->samples()[0].stop - rig.sink->samples()[0].start,
           static_cast<REFERENCE_TIME>(UNITS / static_cast<int>(result)));
}

// A pushed frame longer than the delivery buffer is refused rather than
// copied past the buffer.
void TestNimSource::oversizedSampleRefused() {
  Rig rig;
  QCOMPARE(rig.connect(), S_OK);
  rig.graph.run();
  // 1025 bytes against the negotiated 1024-byte buffer.
  QCOMPARE(rig.push(QByteArray(kSize + 1, 1)), VFW_E_BUFFER_OVERFLOW);
  QCOMPARE(rig.sink->sampleCount(), 0);
  // After a refusal the filter still delivers a frame of the right size.
  QCOMPARE(rig.push(QByteArray(kSize, 1)), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 1);
}

QTEST_GUILESS_MAIN(TestNimSource)
#include "test_nim_source.moc"
