// The in-place effect filter in the test graph: accepted types, its effect
// list on real frames, the shipped flip plug-in and non-media samples.
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

#include "FilterTestSupport.h"
#include "TintletInterfaces.h"
#include "event_wait.h"

using namespace filtertest;

namespace {

const int kW = 64;
const int kH = 8;
// YUY2 packs two bytes per pixel, so a 64 by 8 frame holds 64 * 8 * 2 = 1024 bytes, and every test
// frame is this size.
const int kSize = kW * kH * 2;

// Builds a source, tintlet, sink graph. Members start in declaration order, so the module is
// loaded before the filter is created from it. They are destroyed in reverse order, so the filter
// is released before the module goes.
struct Rig {
  FilterModule module{u"TintletFilter.dll"};
  dshow::FilterGraph graph;
  Held<dshow::GraphSource> source{dshow::GraphSource::create()};
  Held<IBaseFilter> filter{module.create(CLSID_Tintlet)};
  Held<dshow::GraphSink> sink{dshow::GraphSink::create()};

  Rig() {
    graph.addFilter(source, "source");
    graph.addFilter(filter, "tintlet");
    graph.addFilter(sink, "sink");
  }
  // Sets the one type the source offers, then connects source to filter. If that fails, or no
  // output is wanted, that result is returned and the sink stays unconnected; otherwise the result
  // of the filter to sink connection is returned.
  HRESULT connect(const CMediaType& type, bool withOutput = true) {
    source->setMediaTypes({type});
    const HRESULT hr = graph.connectFilters(source, filter);
    return FAILED(hr) || !withOutput ? hr : graph.connectFilters(filter, sink);
  }
  // The returned pointer holds no reference of its own and is valid only while this Rig lives.
  IEffectChain* effects() {
    IEffectChain* chain = query<IEffectChain>(filter, IID_IEffectChain);
    chain->Release();  // the rig keeps the filter alive
    return chain;
  }
};

// A YUY2 frame turned half round, pixel by pixel.
QByteArray halfTurn(const QByteArray& in, int w, int h) {
  QByteArray out(in.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The output row y reads the source row counted from the bottom, so rows come out in reverse
      // order.
      const int sy = h - 1 - y;
      // Luma of output pixel x comes from source pixel w-1-x. For w = 64 and x = 0 that is pixel
      // 63, at byte 126 of the row.
      out[y * 2 * w + 2 * x] = in[sy * 2 * w + 2 * (w - 1 - x)];
      // Each four-byte macropixel holds two pixels and one chroma pair, so chroma comes from the
      // mirrored macropixel. Byte 1 is used for even x and byte 3 for odd x, which keeps the
      // chroma order inside the pair. For w = 64 and x = 0 that is macropixel 31, byte 4 * 31 + 1
      // = 125.
      const int macropixel = w / 2 - 1 - x / 2;
      out[y * 2 * w + 2 * x + 1] = in[sy * 2 * w + 4 * macropixel + ((x & 1) ? 3 : 1)];
    }
  return out;
}

QByteArray mirrored(const QByteArray& in, int w, int h) {
  QByteArray flipped(in.size(), 0);
  // Reverses the row order first; halfTurn then reverses it back, so the net result only swaps
  // left and right.
  for (int y = 0; y < h; ++y) flipped.replace(y * 2 * w, 2 * w, in.mid((h - 1 - y) * 2 * w, 2 * w));
  return halfTurn(flipped, w, h);
}

}  // namespace

class TestTintletFilter : public QObject {
  Q_OBJECT

 private slots:
  void inputTypes_data();
  void inputTypes();
  void inputPinOffersOneEmptyType();
  void emptyListPassesFramesUnchanged();
  void pluginsRunInListOrder();
  void shippedFlipPluginTurnsThenFollowsParameters();
  void nonMediaSampleWithoutOutputIsDropped();
  void nonMediaSampleGoesDownstreamUntouched();
  void readOnlyBuffersAreCopiedBeforeThePluginsRun();
  void connectingTheOutputTakesNoUpstreamFilterLock();
  void pluginsComeAndGoWhileFramesStream();
};

// YUY2 is accepted with either format header. RGB24 and a zero-width YUY2 are both refused.
void TestTintletFilter::inputTypes_data() {
  QTest::addColumn<bool>("yuy2");
  QTest::addColumn<bool>("info2");
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("yuy2 info2 640x480") << true << true << 640 << true;
  QTest::newRow("yuy2 info 640x480") << true << false << 640 << true;
  QTest::newRow("rgb24") << false << false << 640 << false;
  QTest::newRow("zero width") << true << false << 0 << false;
}

void TestTintletFilter::inputTypes() {
  QFETCH(bool, yuy2);
  QFETCH(bool, info2);
  QFETCH(int, width);
  QFETCH(bool, accepted);
  Rig rig;
  const CMediaType type = yuy2 ? videoType(MEDIASUBTYPE_YUY2, width, 480, 16, info2)
                               : videoType(MEDIASUBTYPE_RGB24, width, 480, 24, info2);
  IPin* input = dshow::FilterGraph::findPin(rig.filter, PINDIR_INPUT, false);
  // Refusal is reported as S_FALSE, not as an error, and whether the pin accepts must match
  // whether the whole connection succeeds.
  QCOMPARE(input->QueryAccept(&type), accepted ? S_OK : S_FALSE);
  input->Release();
  QCOMPARE(SUCCEEDED(rig.connect(type)), accepted);

  // Same subtype and size, but a different format block type, so acceptance also depends on the
  // format type.
  CMediaType otherBlock = videoType(MEDIASUBTYPE_YUY2, 640, 480, 16);
  otherBlock.SetFormatType(&FORMAT_MPEG2Video);
  IPin* pin = dshow::FilterGraph::findPin(rig.filter, PINDIR_INPUT, false);
  QCOMPARE(pin->QueryAccept(&otherBlock), S_FALSE);
  pin->Release();
}

void TestTintletFilter::inputPinOffersOneEmptyType() {
  Rig rig;
  IPin* input = dshow::FilterGraph::findPin(rig.filter, PINDIR_INPUT, false);
  IEnumMediaTypes* types = nullptr;
  QCOMPARE(input->EnumMediaTypes(&types), S_OK);
  AM_MEDIA_TYPE* type[2] = {nullptr, nullptr};
  ULONG fetched = 0;
  // Asks for two types so that a second offered type would show up in the count.
  types->Next(2, type, &fetched);
  QCOMPARE(fetched, 1ul);
  QVERIFY(type[0]->majortype == GUID_NULL);
  QVERIFY(type[0]->subtype == GUID_NULL);
  DeleteMediaType(type[0]);
  types->Release();
  input->Release();
}

void TestTintletFilter::emptyListPassesFramesUnchanged() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)), S_OK);
  rig.graph.run();
  const QByteArray frame = randomBytes(kSize, 1);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  QCOMPARE(rig.sink->samples().size(), 1);
  // With no effects in the list, the bytes reach the sink exactly as sent.
  QVERIFY(rig.sink->samples()[0].data == frame);
}

void TestTintletFilter::pluginsRunInListOrder() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)), S_OK);
  IEffectChain* effects = rig.effects();
  QCOMPARE(effects->AddEffect(u"EffectStampA.dll", nullptr), S_OK);
  QCOMPARE(effects->AddEffect(u"EffectStampB.dll", nullptr), S_OK);
  QCOMPARE(effects->AddEffect(u"EffectStampC.dll", nullptr), S_OK);
  // Adding a plug-in already in the list succeeds without adding it twice; the fourth byte of the
  // next frame stays zero.
  QCOMPARE(effects->AddEffect(u"EffectStampA.dll", nullptr), S_OK);  // already there
  // A library that cannot be loaded gives S_FALSE, not an error.
  QCOMPARE(effects->AddEffect(u"NoSuchEffect.dll", nullptr), S_FALSE);
  rig.graph.run();
  const QByteArray zero(kSize, 0);
  QCOMPARE(rig.source->pushFrame(zero), S_OK);
  // Each stamp writes its tag into the first zero byte, so the first bytes record the order in
  // which the plug-ins ran.
  QCOMPARE(rig.sink->samples()[0].data.left(4), QByteArray("ABC", 4));
  // Moving C to index 0 gives C A B. Moving A to index 5, past the end, puts it last, giving C B
  // A.
  QCOMPARE(effects->MoveEffect(u"EffectStampC.dll", 0), S_OK);
  QCOMPARE(effects->MoveEffect(u"EffectStampA.dll", 5), S_OK);
  QCOMPARE(effects->MoveEffect(u"NoSuchEffect.dll", 0), S_FALSE);
  QCOMPARE(rig.source->pushFrame(zero), S_OK);
  QCOMPARE(rig.sink->samples()[1].data.left(4), QByteArray("CBA", 4));
  // Index -1 takes B out of the list; the third byte of the next frame stays zero.
  QCOMPARE(effects->MoveEffect(u"EffectStampB.dll", -1), S_OK);
  QCOMPARE(rig.source->pushFrame(zero), S_OK);
  QCOMPARE(rig.sink->samples()[2].data.left(3), QByteArray("CA", 3));

  // ApplyEffects runs the same list on a sample outside the graph.
  HostSample sample(kSize);
  sample.fill(zero);
  QCOMPARE(effects->ApplyEffects(sample.get()), S_OK);
  QCOMPARE(sample.bytes().left(3), QByteArray("CA", 3));
  QCOMPARE(effects->ApplyEffects(nullptr), E_POINTER);
}

void TestTintletFilter::shippedFlipPluginTurnsThenFollowsParameters() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)), S_OK);
  IEffectChain* effects = rig.effects();
  // Two ints handed to the plug-in as its parameters; the frame checked after SetEffectParam must
  // equal mirrored().
  const int mirrorOnly[2] = {1, 0};
  // The plug-in ignores SetParam: it mirrors and flips until parameters
  // come through a frame-less AddFrame.
  QCOMPARE(effects->AddEffect(u"NIMFLIPDLL.dll", mirrorOnly), S_OK);
  rig.graph.run();
  const QByteArray frame = randomBytes(kSize, 2);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  // The first frame is turned half round although parameters were given on AddEffect.
  QVERIFY(rig.sink->samples()[0].data == halfTurn(frame, kW, kH));
  QCOMPARE(effects->SetEffectParam(u"NIMFLIPDLL.dll", mirrorOnly), S_OK);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  QVERIFY(rig.sink->samples()[1].data == mirrored(frame, kW, kH));
}

void TestTintletFilter::nonMediaSampleWithoutOutputIsDropped() {
  Rig rig;
  // The output is left unconnected.
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16), false), S_OK);
  rig.graph.run();
  dshow::FrameProperties control;
  control.streamId = AM_STREAM_CONTROL;
  // A control-stream sample is taken with S_OK, and nothing reaches the sink.
  QCOMPARE(rig.source->pushFrame(QByteArray(kSize, 1), control), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 0);
}

// A sample of another stream passes the list unchanged to a sink that is
// really connected.
void TestTintletFilter::nonMediaSampleGoesDownstreamUntouched() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)), S_OK);
  // A stamp in the list shows whether the list ran on the control sample; its bytes must arrive
  // unstamped.
  QCOMPARE(rig.effects()->AddEffect(u"EffectStampA.dll", nullptr), S_OK);
  rig.graph.run();
  dshow::FrameProperties control;
  control.streamId = AM_STREAM_CONTROL;
  const QByteArray frame = randomBytes(kSize, 5);
  QCOMPARE(rig.source->pushFrame(frame, control), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 1);
  QCOMPARE(rig.sink->samples()[0].streamId, DWORD(AM_STREAM_CONTROL));
  QVERIFY(rig.sink->samples()[0].data == frame);
}

// Upstream keeps its buffers read-only: the filter copies each frame into
// a buffer of its output allocator and runs the list there, leaving the
// upstream buffer as it was.
void TestTintletFilter::readOnlyBuffersAreCopiedBeforeThePluginsRun() {
  Rig rig;
  // Set before connecting, so the connection is made with read-only buffers.
  rig.source->setReadOnlyBuffers(true);
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)), S_OK);
  QCOMPARE(rig.effects()->AddEffect(u"EffectStampA.dll", nullptr), S_OK);
  rig.graph.run();
  IMediaSample* upstream = nullptr;
  QCOMPARE(rig.source->getBuffer(&upstream, 0), S_OK);
  BYTE* bytes = nullptr;
  upstream->GetPointer(&bytes);
  const QByteArray frame(kSize, 0);  // the stamp goes into the first zero byte
  std::memcpy(bytes, frame.constData(), kSize);
  upstream->SetActualDataLength(kSize);
  QCOMPARE(rig.source->deliver(upstream), S_OK);
  // The upstream buffer still holds all zeros after delivery.
  QVERIFY(QByteArray(reinterpret_cast<const char*>(bytes), kSize) == frame);
  upstream->Release();
  QCOMPARE(rig.sink->sampleCount(), 1);
  const dshow::ReceivedSample received = rig.sink->samples()[0];
  // The sink got a different buffer from the one upstream filled.
  QVERIFY(received.buffer != bytes);
  // Only the first byte is stamped; the rest matches the input.
  QCOMPARE(received.data.left(2), QByteArray("A", 2));
  QVERIFY(received.data.mid(1) == frame.mid(1));
}

// While the output connects, the filter holds its own lock and asks the
// upstream pin for its types; upstream connects to this filter holding its
// lock. So connecting the output must not need upstream's filter lock.
void TestTintletFilter::connectingTheOutputTakesNoUpstreamFilterLock() {
  Rig rig;
  // Only the input is connected here; the output is connected on the thread below.
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16), false), S_OK);
  std::atomic<bool> connected{false};
  std::thread connecting;
  {
    // Upstream's filter lock is held for this whole scope, so a connect that needs it blocks until
    // the scope ends.
    CAutoLock upstreamBusy(rig.source->filterLock());
    connecting = std::thread([&] {
      rig.graph.connectFilters(rig.filter, rig.sink);
      connected = true;
    });
    // Only a connect that waits for the lock takes this long.
    QElapsedTimer waited;
    waited.start();
    while (!connected && waited.elapsed() < testsupport::kEventWaitMs) QThread::msleep(5);
  }
  // The lock is released at the end of the scope before this join, so a blocked connect can finish
  // and the join returns.
  connecting.join();
  QVERIFY2(connected, "the output connected only after the upstream filter let its lock go");
  QVERIFY(rig.sink->inputPin()->IsConnected());
}

// The list changes on this thread while another streams: every frame
// arrives and carries only whole tags.
void TestTintletFilter::pluginsComeAndGoWhileFramesStream() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)), S_OK);
  IEffectChain* effects = rig.effects();
  rig.graph.run();
  const int frames = 300;
  std::atomic<bool> pushFailed{false};
  // Pushes 300 zero frames while the main thread edits the list.
  std::thread streaming([&] {
    for (int i = 0; i < frames; ++i)
      if (rig.source->pushFrame(QByteArray(kSize, 0)) != S_OK) pushFailed = true;
  });
  // Each round moves the list through [], [A], [A,B], [B] and back to [].
  for (int i = 0; i < frames; ++i) {
    effects->AddEffect(u"EffectStampA.dll", nullptr);
    effects->AddEffect(u"EffectStampB.dll", nullptr);
    effects->MoveEffect(u"EffectStampA.dll", -1);
    effects->MoveEffect(u"EffectStampB.dll", -1);
  }
  streaming.join();
  QVERIFY(!pushFailed);
  const QVector<dshow::ReceivedSample> samples = rig.sink->samples();
  // No frame is lost while the list changes.
  QCOMPARE(samples.size(), frames);
  for (const dshow::ReceivedSample& sample : samples) {
    const QByteArray tags = sample.data.left(2);
    // Those four list states allow only no tag, A, A then B, or B. BA cannot occur, so seeing it
    // would mean a frame ran on a list that never existed.
    QVERIFY2(tags == QByteArray(2, 0) || tags == QByteArray("A", 2) || tags == QByteArray("B", 2) ||
                 tags == "AB",
             tags.toHex().constData());
  }
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestTintletFilter)
#include "test_tintlet_filter.moc"
