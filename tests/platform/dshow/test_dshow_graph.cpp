// Connection, negotiation, allocator agreement, sample flow and states of
// the base classes, through the graph source and sink.
#include "FilterTestSupport.h"
#include "testfilters.h"
#include "event_wait.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using filtertest::videoType;

// Builds a frame of size bytes all set to fill; with kYuy2Size that is 64 bytes, one whole 8 by 4
// YUY2 picture.
QByteArray frameOf(int size, char fill) { return QByteArray(size, fill); }

// Expected output of the invert filter: each byte becomes 255 minus its unsigned value, so 'a'
// (97) becomes 158 and 0 becomes 255.
QByteArray inverted(const QByteArray& data) {
  QByteArray result = data;
  for (char& c : result) c = static_cast<char>(255 - static_cast<unsigned char>(c));
  return result;
}

// Expected output of the add-one filter: each byte rises by one modulo 256, so 'k' (107) becomes
// 'l' (108) and 255 wraps to 0.
QByteArray plusOne(const QByteArray& data) {
  QByteArray result = data;
  for (char& c : result) c = static_cast<char>(static_cast<unsigned char>(c) + 1);
  return result;
}

// Releases a COM object at scope end.
template <class T>
struct Held {
  // Public so tests can pass the raw interface pointer, as source.p and sink.p, where a conversion
  // is not enough.
  T* p;
  // Takes over a reference the caller already holds and adds none, so each object handed in must
  // come with one reference of its own.
  explicit Held(T* object) : p(object) {}
  ~Held() {
    // A null pointer is allowed and simply not released.
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  operator T*() const { return p; }
};

const LONG kWidth = 8;
const LONG kHeight = 4;
// Two bytes per pixel for YUY2: 8 × 4 × 2 = 64, the buffer size the tests expect from allocators
// sized for one frame.
const int kYuy2Size = kWidth * kHeight * 2;

// A graph of a source offering one YUY2 type, a test filter added under the
// given name and a sink, nothing connected yet.
template <class Filter>
struct Chain {
  // Declared first, so it is destroyed last, after the Held members below have released their
  // references.
  dshow::FilterGraph graph;
  Held<dshow::GraphSource> source{dshow::GraphSource::create()};
  Held<dshow::GraphSink> sink{dshow::GraphSink::create()};
  // These four data members must stay in this order and be the only ones, because tests unpack
  // them with structured bindings as graph, source, sink and filter.
  Held<Filter> filter{newFilter()};

  explicit Chain(const char* name) {
    // The single offered type is YUY2 at 8 by 4 with 16 bits per pixel, which every Chain test
    // connects with.
    source->setMediaTypes({videoType(MEDIASUBTYPE_YUY2, kWidth, kHeight, 16)});
    graph.addFilter(source, "source");
    graph.addFilter(filter, name);
    graph.addFilter(sink, "sink");
  }

  // Source to filter to sink, unchecked: tests of the connection itself
  // connect and check each step.
  void connect() {
    graph.connectFilters(source, filter);
    graph.connectFilters(filter, sink);
  }

 private:
  // Creates the filter with no outer unknown and adds the one reference that Held later releases.
  static Filter* newFilter() {
    HRESULT hr = S_OK;
    auto* made = new Filter(nullptr, &hr);
    made->AddRef();
    return made;
  }
};

}  // namespace

class TestDShowGraph : public QObject {
  Q_OBJECT

 private slots:
  void negotiation_data();
  void negotiation();
  void connectionRules_data();
  void connectionRules();
  void sinkRequirementsReachTheAllocator();
  void transformCarriesDataTimesAndProperties();
  void transformSkipsFrameOnFalse();
  void nonMediaSampleGoesDownstreamUnchanged();
  void inPlaceSharesOneAllocator_data();
  void inPlaceSharesOneAllocator();
  void inPlaceCopiesReadOnlyBuffers();
  void stateChangesReachEveryFilter();
  void stopRefusesSamplesAndReleasesWaiters();
  void endOfStreamPostsCompleteEvent();
  void changedTypeRefusedByReceiverAborts();
  void stateChangesWhileAnotherThreadStreams();
  void sinkCallbackTakesSamplesWithoutRecording();
  void inPlaceSubclassMakesItsOwnInputPin();
};

void TestDShowGraph::negotiation_data() {
  QTest::addColumn<QVector<int>>("offered");   // subtype indices offered by the source
  QTest::addColumn<QVector<int>>("accepted");  // subtype indices the sink takes (empty: any)
  QTest::addColumn<int>("given");              // type passed to connect (-1: none)
  QTest::addColumn<HRESULT>("result");
  QTest::addColumn<int>("agreed");  // subtype index of the connection
  // 0 YUY2, 1 RGB24, 2 UYVY
  QTest::newRow("sink takes anything") << QVector<int>{0} << QVector<int>{} << -1 << S_OK << 0;
  // RGB24 is offered first and refused by the YUY2-only sink, so the connection settles on the
  // second offer, YUY2.
  QTest::newRow("second offer fits") << QVector<int>{1, 0} << QVector<int>{0} << -1 << S_OK << 0;
  // The source offers only RGB24 while the sink takes YUY2 or UYVY, so no type is agreed and
  // neither pin connects.
  QTest::newRow("nothing fits") << QVector<int>{1} << QVector<int>{0, 2} << -1
                                << VFW_E_NO_ACCEPTABLE_TYPES << -1;
  // The type passed to connect overrides the order of offers: UYVY is agreed though YUY2 is
  // offered first.
  QTest::newRow("given type taken") << QVector<int>{0, 2} << QVector<int>{} << 2 << S_OK << 2;
  // A given type the source does not offer is refused outright instead of falling back to the
  // offered ones.
  QTest::newRow("given type not offered")
      << QVector<int>{0} << QVector<int>{} << 2 << VFW_E_TYPE_NOT_ACCEPTED << -1;
}

void TestDShowGraph::negotiation() {
  QFETCH(QVector<int>, offered);
  QFETCH(QVector<int>, accepted);
  QFETCH(int, given);
  QFETCH(HRESULT, result);
  QFETCH(int, agreed);
  const GUID subtypes[] = {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_RGB24, MEDIASUBTYPE_UYVY};
  const WORD bits[] = {16, 24, 16};
  // Builds the full 8 by 4 type for subtype index i, with the bit depth that belongs to that
  // subtype.
  auto typeOf = [&](int i) { return videoType(subtypes[i], kWidth, kHeight, bits[i]); };

  dshow::FilterGraph graph;
  Held<dshow::GraphSource> source(dshow::GraphSource::create());
  Held<dshow::GraphSink> sink(dshow::GraphSink::create());
  QVector<CMediaType> offers, takes;
  for (int i : offered) offers.append(typeOf(i));
  // Accepted types set only the major type and subtype, so each matches any format block of its
  // subtype.
  for (int i : accepted) {
    CMediaType partial(&MEDIATYPE_Video);
    partial.SetSubtype(&subtypes[i]);
    takes.append(partial);
  }
  source->setMediaTypes(offers);
  sink->setAcceptedTypes(takes);
  graph.addFilter(source, "source");
  graph.addFilter(sink, "sink");
  // Built even when unused; a null pointer is passed to connect when given is -1.
  const CMediaType givenType = given >= 0 ? typeOf(given) : CMediaType();
  QCOMPARE(graph.connect(source->outputPin(), sink->inputPin(), given >= 0 ? &givenType : nullptr),
           result);
  // Both pins report the same state: connected exactly when a type was agreed.
  QCOMPARE(sink->inputPin()->IsConnected(), agreed >= 0);
  QCOMPARE(source->outputPin()->IsConnected(), agreed >= 0);
  if (agreed < 0) return;
  // Zero-initialized for ConnectionMediaType to fill; its format block is freed by FreeMediaType
  // below.
  AM_MEDIA_TYPE connection{};
  QCOMPARE(sink->inputPin()->ConnectionMediaType(&connection), S_OK);
  QVERIFY(CMediaType(connection) == typeOf(agreed));
  FreeMediaType(connection);
}

void TestDShowGraph::connectionRules_data() {
  QTest::addColumn<QString>("situation");
  QTest::addColumn<HRESULT>("result");
  // The output already feeds sink, so offering it to other must fail even though other is free.
  QTest::newRow("already connected") << "connected" << VFW_E_ALREADY_CONNECTED;
  // The graph runs with nothing connected; connecting afterwards is refused until it stops.
  QTest::newRow("graph running") << "running" << VFW_E_NOT_STOPPED;
  // Two input pins never connect, whatever their types.
  QTest::newRow("input to input") << "same direction" << VFW_E_INVALID_DIRECTION;
  QTest::newRow("transform output before input") << "output first" << VFW_E_NO_ACCEPTABLE_TYPES;
}

void TestDShowGraph::connectionRules() {
  QFETCH(QString, situation);
  QFETCH(HRESULT, result);
  dshow::FilterGraph graph;
  Held<dshow::GraphSource> source(dshow::GraphSource::create());
  Held<dshow::GraphSink> sink(dshow::GraphSink::create());
  Held<dshow::GraphSink> other(dshow::GraphSink::create());
  HRESULT hr = S_OK;
  // The invert filter is created and referenced by hand, then handed to Held, which only releases.
  auto* invert = new CTestInvertFilter(nullptr, &hr);
  invert->AddRef();
  Held<CTestInvertFilter> held(invert);
  source->setMediaTypes({videoType(MEDIASUBTYPE_YUY2, kWidth, kHeight, 16)});
  graph.addFilter(source, "source");
  graph.addFilter(sink, "sink");
  graph.addFilter(other, "other");
  graph.addFilter(invert, "invert");

  if (situation == "connected") {
    QCOMPARE(graph.connect(source->outputPin(), sink->inputPin()), S_OK);
    QCOMPARE(source->outputPin()->Connect(other->inputPin(), nullptr), result);
  } else if (situation == "running") {
    QCOMPARE(graph.run(), S_OK);
    QCOMPARE(source->outputPin()->Connect(sink->inputPin(), nullptr), result);
  } else if (situation == "same direction") {
    QCOMPARE(sink->inputPin()->Connect(other->inputPin(), nullptr), result);
  } else {
    // A copying transform knows its output types only from its input.
    QCOMPARE(graph.connect(invert->OutputPin(), sink->inputPin()), result);
  }
}

// The source asks for 2 buffers of any size while the sink requires 5 buffers of at least 1000
// bytes aligned to 32; the checks below show the sink's figures are what the allocator ends up
// with.
void TestDShowGraph::sinkRequirementsReachTheAllocator() {
  dshow::FilterGraph graph;
  Held<dshow::GraphSource> source(dshow::GraphSource::create());
  Held<dshow::GraphSink> sink(dshow::GraphSink::create());
  source->setMediaTypes({videoType(MEDIASUBTYPE_YUY2, kWidth, kHeight, 16)});
  source->setBufferRequest(2, 0);
  sink->setAllocatorRequirements({5, 1000, 32, 0});
  sink->setRefuseOwnAllocator(true);
  graph.addFilter(source, "source");
  graph.addFilter(sink, "sink");
  QCOMPARE(graph.connect(source->outputPin(), sink->inputPin()), S_OK);
  // The allocator is read from the source's output pin and must be the very object the sink's
  // input pin holds.
  IMemAllocator* allocator = source->outputPin()->PeekAllocator();
  QVERIFY(allocator);
  QCOMPARE(sink->inputPin()->PeekAllocator(), allocator);  // told by NotifyAllocator
  ALLOCATOR_PROPERTIES props{};
  allocator->GetProperties(&props);
  QCOMPARE(props.cBuffers, 5);
  // Only a lower bound, since the allocator may round the size up.
  QVERIFY(props.cbBuffer >= 1000);
  QCOMPARE(props.cbAlign, 32);
}

void TestDShowGraph::transformCarriesDataTimesAndProperties() {
  Chain<CTestInvertFilter> chain("invert");
  auto& [graph, source, sink, invert] = chain;
  QCOMPARE(graph.connectFilters(source, invert), S_OK);
  QCOMPARE(graph.connectFilters(invert, sink), S_OK);
  // A copying transform keeps separate allocators on its input and output, unlike the in-place
  // filter tested further down.
  QVERIFY(invert->InputPin()->PeekAllocator() != invert->OutputPin()->PeekAllocator());
  ALLOCATOR_PROPERTIES props{};
  invert->OutputPin()->PeekAllocator()->GetProperties(&props);
  // The output allocator holds 3 buffers of exactly one frame, 64 bytes for this 8 by 4 YUY2 type.
  QCOMPARE(props.cBuffers, 3);
  QCOMPARE(props.cbBuffer, kYuy2Size);
  QCOMPARE(graph.run(), S_OK);

  // Every property is set away from its default so that each one crossing the transform is checked
  // on the first sample.
  dshow::FrameProperties frame;
  frame.hasTime = true;
  frame.start = 1000;
  frame.stop = 334333;
  frame.hasMediaTime = true;
  frame.mediaStart = 7;
  frame.mediaStop = 8;
  frame.syncPoint = true;
  frame.discontinuity = true;
  frame.preroll = true;
  frame.typeSpecificFlags = 0x55;
  frame.timeDiscontinuity = true;
  const QByteArray data = frameOf(kYuy2Size, 'a');
  QCOMPARE(source->pushFrame(data, frame), S_OK);
  // A default record with syncPoint cleared; the second sample must arrive with no time, media
  // time or flags, so nothing carries over from the first.
  dshow::FrameProperties plain;
  plain.syncPoint = false;
  QCOMPARE(source->pushFrame(frameOf(kYuy2Size, 'b'), plain), S_OK);

  const QVector<dshow::ReceivedSample> samples = sink->samples();
  QCOMPARE(samples.size(), 2);
  const dshow::ReceivedSample& first = samples[0];
  QCOMPARE(first.data, inverted(data));
  QVERIFY(first.hasTime && first.hasStop);
  QCOMPARE(first.start, 1000ll);
  QCOMPARE(first.stop, 334333ll);
  QVERIFY(first.hasMediaTime);
  QCOMPARE(first.mediaStart, 7ll);
  QVERIFY(first.syncPoint && first.discontinuity && first.preroll);
  QCOMPARE(first.typeSpecificFlags, 0x55u);
  // The time-discontinuity flag has no field of its own and is read from the raw sample flags.
  QVERIFY(first.sampleFlags & AM_SAMPLE_TIMEDISCONTINUITY);
  const dshow::ReceivedSample& second = samples[1];
  QCOMPARE(second.data, inverted(frameOf(kYuy2Size, 'b')));
  QVERIFY(!second.hasTime && !second.syncPoint && !second.discontinuity && !second.hasMediaTime);
}

void TestDShowGraph::transformSkipsFrameOnFalse() {
  Chain<CTestInvertFilter> chain("invert");
  auto& [graph, source, sink, invert] = chain;
  chain.connect();
  graph.run();
  // The frame filled with 'S' yields no downstream sample although the push succeeds; the 'x'
  // frame after it goes through, so skipping one frame leaves the stream working.
  QCOMPARE(source->pushFrame(frameOf(kYuy2Size, 'S')), S_OK);
  QCOMPARE(sink->sampleCount(), 0);
  QCOMPARE(source->pushFrame(frameOf(kYuy2Size, 'x')), S_OK);
  QCOMPARE(sink->sampleCount(), 1);
}

void TestDShowGraph::nonMediaSampleGoesDownstreamUnchanged() {
  Chain<CTestInvertFilter> chain("invert");
  auto& [graph, source, sink, invert] = chain;
  chain.connect();
  graph.run();
  dshow::FrameProperties control;
  // Marks the sample as a control stream; its 16 bytes are not a whole YUY2 frame.
  control.streamId = AM_STREAM_CONTROL;
  const QByteArray data = frameOf(16, 'c');
  QCOMPARE(source->pushFrame(data, control), S_OK);
  const QVector<dshow::ReceivedSample> samples = sink->samples();
  QCOMPARE(samples.size(), 1);
  // The data arrives unchanged rather than inverted, so the transform step was bypassed for this
  // stream.
  QCOMPARE(samples[0].data, data);
  QCOMPARE(samples[0].streamId, AM_STREAM_CONTROL);
}

void TestDShowGraph::inPlaceSharesOneAllocator_data() {
  QTest::addColumn<bool>("downstreamFirst");
  QTest::newRow("upstream connected first") << false;
  QTest::newRow("downstream connected first") << true;
}

void TestDShowGraph::inPlaceSharesOneAllocator() {
  QFETCH(bool, downstreamFirst);
  Chain<CTestAddOneFilter> chain("add one");
  auto& [graph, source, sink, addOne] = chain;
  const CMediaType type = videoType(MEDIASUBTYPE_YUY2, kWidth, kHeight, 16);
  // With the downstream side connected first the input is still open, so the type is given
  // explicitly instead of negotiated.
  if (downstreamFirst) {
    QCOMPARE(graph.connect(addOne->OutputPin(), sink->inputPin(), &type), S_OK);
    QCOMPARE(graph.connectFilters(source, addOne), S_OK);
  } else {
    QCOMPARE(graph.connectFilters(source, addOne), S_OK);
    QCOMPARE(graph.connectFilters(addOne, sink), S_OK);
  }
  // Whichever order the pins connect in, all four pins end up holding the source output's single
  // allocator.
  IMemAllocator* shared = source->outputPin()->PeekAllocator();
  QVERIFY(shared);
  QCOMPARE(addOne->InputPin()->PeekAllocator(), shared);
  QCOMPARE(addOne->OutputPin()->PeekAllocator(), shared);
  QCOMPARE(sink->inputPin()->PeekAllocator(), shared);
  QVERIFY(!addOne->UsingDifferentAllocators());

  QCOMPARE(graph.run(), S_OK);
  IMediaSample* sample = nullptr;
  // The buffer is filled by hand instead of through pushFrame so the test can keep its address and
  // compare it below.
  QCOMPARE(source->getBuffer(&sample, 0), S_OK);
  BYTE* buffer = nullptr;
  sample->GetPointer(&buffer);
  std::memset(buffer, 'k', kYuy2Size);
  sample->SetActualDataLength(kYuy2Size);
  QCOMPARE(source->deliver(sample), S_OK);
  const QVector<dshow::ReceivedSample> samples = sink->samples();
  QCOMPARE(samples.size(), 1);
  QCOMPARE(samples[0].buffer, buffer);  // the very buffer upstream filled
  QCOMPARE(samples[0].data, plusOne(frameOf(kYuy2Size, 'k')));
  // Drops the reference getBuffer returned, which the test still holds after delivery.
  sample->Release();
}

void TestDShowGraph::inPlaceCopiesReadOnlyBuffers() {
  Chain<CTestAddOneFilter> chain("add one");
  auto& [graph, source, sink, addOne] = chain;
  // Read-only buffers may not be changed in place, so the filter is expected to take a second
  // allocator and copy.
  source->setReadOnlyBuffers(true);
  const CMediaType type = videoType(MEDIASUBTYPE_YUY2, kWidth, kHeight, 16);
  QCOMPARE(graph.connect(addOne->OutputPin(), sink->inputPin(), &type), S_OK);
  QCOMPARE(graph.connectFilters(source, addOne), S_OK);
  QVERIFY(addOne->InputPin()->IsReadOnly());
  QVERIFY(addOne->UsingDifferentAllocators());

  QCOMPARE(graph.run(), S_OK);
  IMediaSample* sample = nullptr;
  QCOMPARE(source->getBuffer(&sample, 0), S_OK);
  BYTE* buffer = nullptr;
  sample->GetPointer(&buffer);
  std::memset(buffer, 'k', kYuy2Size);
  sample->SetActualDataLength(kYuy2Size);
  REFERENCE_TIME start = 10, stop = 20;
  sample->SetTime(&start, &stop);
  QCOMPARE(source->deliver(sample), S_OK);
  const QVector<dshow::ReceivedSample> samples = sink->samples();
  QCOMPARE(samples.size(), 1);
  QVERIFY(samples[0].buffer != buffer);
  QCOMPARE(samples[0].data, plusOne(frameOf(kYuy2Size, 'k')));
  // The sample time crosses the copy along with the data.
  QCOMPARE(samples[0].start, 10ll);
  // The source's own buffer still holds 'k': adding one touched only the copy.
  QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), kYuy2Size), frameOf(kYuy2Size, 'k'));
  sample->Release();
}

void TestDShowGraph::stateChangesReachEveryFilter() {
  Chain<CTestInvertFilter> chain("invert");
  auto& [graph, source, sink, invert] = chain;
  chain.connect();

  // Reads a filter's state without waiting; the initial value stands if the call fails.
  auto stateOf = [](IBaseFilter* filter) {
    FILTER_STATE state = State_Stopped;
    filter->GetState(0, &state);
    return state;
  };
  // invert, a reference to a Held, converts through operator T* and then to its IBaseFilter base.
  const QVector<IBaseFilter*> filters = {source.p, invert, sink.p};
  QCOMPARE(graph.pause(), S_OK);
  for (IBaseFilter* filter : filters) QCOMPARE(stateOf(filter), State_Paused);
  // Pausing from stopped starts the filter's streaming once.
  QCOMPARE(invert->startCount, 1);
  QCOMPARE(source->pushFrame(frameOf(kYuy2Size, 'p')), S_OK);  // paused filters take samples

  // The reference time source returns 5000000 only during this run, so the stream start read below
  // is that value; it is cleared again right after.
  dshow::setReferenceTimeSource([] { return REFERENCE_TIME(5000000); });
  QCOMPARE(graph.run(), S_OK);
  dshow::setReferenceTimeSource(nullptr);
  for (IBaseFilter* filter : filters) QCOMPARE(stateOf(filter), State_Running);
  QCOMPARE(graph.streamStart(), 5000000ll);
  IReferenceClock* clock = nullptr;
  sink->GetSyncSource(&clock);
  // The sink's sync source is the graph's clock; GetSyncSource hands out a reference, released
  // next.
  QCOMPARE(clock, graph.clock());
  clock->Release();

  QCOMPARE(graph.stop(), S_OK);
  for (IBaseFilter* filter : filters) QCOMPARE(stateOf(filter), State_Stopped);
  QCOMPARE(invert->stopCount, 1);
  QCOMPARE(graph.run(), S_OK);  // from stopped straight to running
  QCOMPARE(invert->startCount, 2);
  QCOMPARE(source->pushFrame(frameOf(kYuy2Size, 'r')), S_OK);
  // Two samples: the 'p' frame taken while paused and the 'r' frame after the restart.
  QCOMPARE(sink->sampleCount(), 2);
}

void TestDShowGraph::stopRefusesSamplesAndReleasesWaiters() {
  dshow::FilterGraph graph;
  Held<dshow::GraphSource> source(dshow::GraphSource::create());
  Held<dshow::GraphSink> sink(dshow::GraphSink::create());
  source->setMediaTypes({videoType(MEDIASUBTYPE_YUY2, kWidth, kHeight, 16)});
  // One buffer only, and the sink keeps every sample it receives, so the first push leaves no free
  // buffer.
  source->setBufferRequest(1, 0);
  sink->setHoldSamples(true);
  graph.addFilter(source, "source");
  graph.addFilter(sink, "sink");
  graph.connectFilters(source, sink);
  QCOMPARE(graph.run(), S_OK);
  QCOMPARE(source->pushFrame(frameOf(kYuy2Size, '1')), S_OK);
  // The only buffer is held downstream.
  QCOMPARE(source->pushFrame(frameOf(kYuy2Size, '2'), {}, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
  QCOMPARE(graph.stop(), S_OK);
  // After the stop the push fails at the buffer request with VFW_E_NOT_COMMITTED.
  QCOMPARE(source->pushFrame(frameOf(kYuy2Size, '3')), VFW_E_NOT_COMMITTED);
  QCOMPARE(graph.run(), S_OK);  // buffers come back with the stop
  QCOMPARE(source->pushFrame(frameOf(kYuy2Size, '4'), {}, AM_GBF_NOWAIT), S_OK);
  // Frames '1' and '4' were recorded; '2' and '3' never left the source.
  QCOMPARE(sink->sampleCount(), 2);

  // A stopped sink refuses samples pushed at it directly.
  graph.stop();
  sink->releaseHeldSamples();
  IMemAllocator* allocator = source->outputPin()->PeekAllocator();
  // The stopped graph left the allocator decommitted, so it is committed by hand just to obtain a
  // sample and decommitted again at the end.
  allocator->Commit();
  IMediaSample* sample = nullptr;
  QCOMPARE(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
  QCOMPARE(sink->inputPin()->Receive(sample), VFW_E_WRONG_STATE);
  sample->Release();
  allocator->Decommit();
}

void TestDShowGraph::endOfStreamPostsCompleteEvent() {
  Chain<CTestInvertFilter> chain("invert");
  auto& [graph, source, sink, invert] = chain;
  chain.connect();
  QVector<long> seen;
  // Records each event code as it is posted, next to the graph's own event list.
  graph.setEventCallback([&](const dshow::FilterGraph::Event& event) { seen.append(event.code); });
  graph.run();
  QCOMPARE(source->deliverEndOfStream(), S_OK);
  QCOMPARE(sink->endOfStreamCount(), 1);
  // End of stream reaching the sink makes EC_COMPLETE appear within one second.
  QVERIFY(graph.waitForEvent(EC_COMPLETE, 1000));
  const QVector<dshow::FilterGraph::Event> events = graph.events();
  QCOMPARE(events.size(), 1);
  // The second parameter is the sink as an IBaseFilter pointer; the cast matters because
  // converting to a base class can change the address.
  QCOMPARE(events[0].param2, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(sink.p)));
  QCOMPARE(seen, QVector<long>{EC_COMPLETE});
  // Filters post their own events too.
  QCOMPARE(invert->NotifyEvent(EC_USER + 5, 1, 2), S_OK);
  QCOMPARE(graph.events().last().code, long(EC_USER + 5));
}

void TestDShowGraph::changedTypeRefusedByReceiverAborts() {
  dshow::FilterGraph graph;
  Held<dshow::GraphSource> source(dshow::GraphSource::create());
  Held<dshow::GraphSink> sink(dshow::GraphSink::create());
  // A partial type, video of subtype YUY2 with no format, so the sink takes YUY2 of any size.
  CMediaType yuy2(&MEDIATYPE_Video);
  yuy2.SetSubtype(&MEDIASUBTYPE_YUY2);
  source->setMediaTypes({videoType(MEDIASUBTYPE_YUY2, kWidth, kHeight, 16)});
  sink->setAcceptedTypes({yuy2});
  graph.addFilter(source, "source");
  graph.addFilter(sink, "sink");
  graph.connectFilters(source, sink);
  graph.run();
  const CMediaType rgb = videoType(MEDIASUBTYPE_RGB24, kWidth, kHeight, 24);
  dshow::FrameProperties changed;
  changed.mediaType = &rgb;
  // An RGB24 type attached to the sample is refused: the push reports VFW_E_INVALIDMEDIATYPE,
  // nothing is recorded and the graph posts EC_ERRORABORT.
  QCOMPARE(source->pushFrame(frameOf(16, 'z'), changed), VFW_E_INVALIDMEDIATYPE);
  QCOMPARE(sink->sampleCount(), 0);
  QVERIFY(graph.waitForEvent(EC_ERRORABORT, 1000));
  // A type it accepts is recorded with the sample.
  graph.stop();
  graph.run();
  // YUY2 at twice the width, 16 by 4, still fits the partial type, so it is delivered and stored
  // with the sample.
  const CMediaType other = videoType(MEDIASUBTYPE_YUY2, kWidth * 2, kHeight, 16);
  changed.mediaType = &other;
  QCOMPARE(source->pushFrame(frameOf(16, 'z'), changed), S_OK);
  QVERIFY(sink->samples().at(0).mediaType == other);
}

void TestDShowGraph::stateChangesWhileAnotherThreadStreams() {
  Chain<CTestInvertFilter> chain("invert");
  auto& [graph, source, sink, invert] = chain;
  // One buffer makes the pusher contend for the same sample across every stop.
  source->setBufferRequest(1, 0);
  chain.connect();
  QCOMPARE(graph.run(), S_OK);

  std::atomic<bool> done{false};
  std::atomic<int> delivered{0};
  std::atomic<HRESULT> unexpected{S_OK};
  // The pusher reaches the source through chain, because a lambda cannot capture a structured
  // binding before C++20.
  std::thread pusher([&] {
    const QByteArray frame = frameOf(kYuy2Size, 'q');
    while (!done) {
      const HRESULT result = chain.source->pushFrame(frame);
      if (result == S_OK)
        ++delivered;
      else if (result != VFW_E_NOT_COMMITTED && result != VFW_E_WRONG_STATE)
        unexpected = result;
    }
  });
  // Fifty stop and run rounds race the pusher, and every call must still succeed.
  for (int round = 0; round < 50; ++round) {
    QCOMPARE(graph.stop(), S_OK);
    QCOMPARE(graph.run(), S_OK);
  }
  // The graph is left running after the last round, so this waits until at least one push has gone
  // through.
  QTRY_VERIFY_WITH_TIMEOUT(delivered > 0, testsupport::kEventWaitMs);
  done = true;
  pusher.join();
  QCOMPARE(unexpected.load(), S_OK);
  // Every successful push produced exactly one recorded sample, none lost or doubled across the
  // transitions.
  QCOMPARE(sink->sampleCount(), delivered.load());
  QCOMPARE(sink->samples().last().data, inverted(frameOf(kYuy2Size, 'q')));
}

void TestDShowGraph::sinkCallbackTakesSamplesWithoutRecording() {
  dshow::FilterGraph graph;
  Held<dshow::GraphSource> source(dshow::GraphSource::create());
  Held<dshow::GraphSink> sink(dshow::GraphSink::create());
  source->setMediaTypes({videoType(MEDIASUBTYPE_YUY2, kWidth, kHeight, 16)});
  // With recording off the sink hands samples only to the callback, so sampleCount stays at zero.
  sink->setRecordSamples(false);
  QByteArray seen;
  sink->setSampleCallback([&](IMediaSample* sample, const AM_SAMPLE2_PROPERTIES& props) {
    // Copies the payload through the properties record's buffer pointer, with the sample's actual
    // length.
    seen = QByteArray(reinterpret_cast<const char*>(props.pbBuffer), sample->GetActualDataLength());
    return S_FALSE;
  });
  graph.addFilter(source, "source");
  graph.addFilter(sink, "sink");
  graph.connectFilters(source, sink);
  graph.run();
  // The callback's S_FALSE comes back as the result of the push.
  QCOMPARE(source->pushFrame(frameOf(kYuy2Size, 'c')), S_FALSE);
  QCOMPARE(seen, frameOf(kYuy2Size, 'c'));
  QCOMPARE(sink->sampleCount(), 0);
}

namespace {

// An input pin offering one empty type, as a subclass may make its own.
class CEmptyOfferInputPin : public CTransInPlaceInputPin {
 public:
  // Gives the base the pin's debug name and its pin name, which the test reads back as "Own In".
  CEmptyOfferInputPin(CTransInPlaceFilter* filter, HRESULT* phr)
    : CTransInPlaceInputPin("Own input pin", filter, phr, u"Own In") {}
  // Offers one type at position 0, initialized empty; a negative position is invalid and any later
  // one ends the list.
  HRESULT GetMediaType(int position, CMediaType* mt) override {
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    mt->InitMediaType();
    return S_OK;
  }
};

class COwnPinFilter : public CTestAddOneFilter {
 public:
  explicit COwnPinFilter(HRESULT* phr) : CTestAddOneFilter(nullptr, phr) {
    // Put in place before any pin is asked for, so that InputPin later returns this pin, as the
    // test checks by name.
    m_pInput = new CEmptyOfferInputPin(this, phr);
    GetPin(0);  // the base makes the output pin now
  }
};

}  // namespace

void TestDShowGraph::inPlaceSubclassMakesItsOwnInputPin() {
  HRESULT hr = S_OK;
  auto* filter = new COwnPinFilter(&hr);
  filter->AddRef();
  Held<COwnPinFilter> held(filter);
  // The whole constructor chain reports success through hr.
  QCOMPARE(hr, S_OK);
  QVERIFY(filter->OutputPin());
  QCOMPARE(filter->InputPin()->Name(), QString("Own In"));
  QCOMPARE(filter->OutputPin()->Name(), QString("Output"));

  dshow::FilterGraph graph;
  Held<dshow::GraphSource> source(dshow::GraphSource::create());
  Held<dshow::GraphSink> sink(dshow::GraphSink::create());
  source->setMediaTypes({videoType(MEDIASUBTYPE_YUY2, kWidth, kHeight, 16)});
  graph.addFilter(source, "source");
  graph.addFilter(filter, "own pin");
  graph.addFilter(sink, "sink");
  // The empty offer is tried and refused; the source's own type connects.
  QCOMPARE(graph.connectFilters(source, filter), S_OK);
  QCOMPARE(graph.connectFilters(filter, sink), S_OK);
  graph.run();
  QCOMPARE(source->pushFrame(frameOf(kYuy2Size, 'a')), S_OK);
  // Data passes through the subclass's own input pin and is still transformed, each byte plus one.
  QCOMPARE(sink->samples().at(0).data, plusOne(frameOf(kYuy2Size, 'a')));
}

QTEST_GUILESS_MAIN(TestDShowGraph)
#include "test_dshow_graph.moc"
