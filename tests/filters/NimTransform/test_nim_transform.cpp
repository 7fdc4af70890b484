// The transform filter in the test graph: negotiation, conversion and
// rotation of real frames, orientation, effect groups, the frame sink,
// output control, snapshots and the hand-over to the outside colour
// library.
#include <QtTest>

#include <QTemporaryDir>

#include "FilterTestSupport.h"
#include "FakeVexloCall.h"
#include "NimTransformInterfaces.h"

using namespace filtertest;

namespace {

const int kW = 640;
const int kH = 480;
// 640 * 480 * 2 = 614,400 bytes per YUY2 frame.
const int kYuy2Size = kW * kH * 2;

// kSubtypes is indexed by SubtypeIndex. Its last entry is a major type, used where an unsupported
// subtype is needed.
const GUID* const kSubtypes[] = {&MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB32,
                                 &MEDIASUBTYPE_I420, &MEDIASUBTYPE_UYVY,  &MEDIASUBTYPE_YV12,
                                 &MEDIATYPE_Audio};
enum SubtypeIndex { YUY2, RGB24, RGB32, I420, UYVY, YV12, UNSUPPORTED };
// Bits per pixel in the same order as kSubtypes. The unsupported entry has 16 only so a type can
// be built for it.
const WORD kBits[] = {16, 24, 32, 12, 16, 12, 16};

// Copies the fake colour library into a folder of its own as "Vexlo.dll";
// while a filter is made that folder is the program folder.
class VexloStage {
 public:
  // The copy lives as long as the temporary directory, which the stage owns.
  VexloStage() { QFile::copy(QStringLiteral(FAKE_VEXLO_PATH), m_dir.filePath("libVexlo.so")); }
  IBaseFilter* createFilter(const FilterModule& module) {
    // The override is in force only around create. The filter finds the library at creation,
    // because the override is cleared before any connection, and clearing it keeps later rigs
    // without the library (vexloAbsentByDefault).
    win32::setProgramPathOverride(m_dir.filePath("ZeloCamera"));
    IBaseFilter* filter = module.create(CLSID_NimTransform);
    win32::setProgramPathOverride(QString());
    return filter;
  }
  QString libraryPath() const { return m_dir.filePath("Vexlo.dll"); }

 private:
  // QTemporaryDir removes the folder, with the copy, when the stage is destroyed.
  QTemporaryDir m_dir;
};

// Source, transform filter and sink in one graph.
struct Rig {
  FilterModule module{u"NimTransform.dll"};
  VexloStage vexloStage;
  dshow::FilterGraph graph;
  Held<dshow::GraphSource> source{dshow::GraphSource::create()};
  Held<IBaseFilter> filter;
  Held<dshow::GraphSink> sink{dshow::GraphSink::create()};

  explicit Rig(bool withVexlo = false)
    : filter(withVexlo ? vexloStage.createFilter(module) : module.create(CLSID_NimTransform)) {
    graph.addFilter(source, "source");
    graph.addFilter(filter, "transform");
    graph.addFilter(sink, "sink");
  }
  // Connects only source to filter, for tests where the output side does not matter yet.
  HRESULT connectInput(const CMediaType& type) {
    source->setMediaTypes({type});
    return graph.connectFilters(source, filter);
  }
  HRESULT connect(const CMediaType& type) {
    const HRESULT hr = connectInput(type);
    // The output side is tried only if the input connected, and the first failure is returned.
    return FAILED(hr) ? hr : graph.connectFilters(filter, sink);
  }
  // Like the source rig, the added reference is dropped at once; the pointer stays valid while the
  // Held filter lives.
  template <class I>
  I* as(REFIID iid) {
    I* object = query<I>(filter, iid);
    object->Release();  // the rig keeps the filter alive
    return object;
  }
  ITransformFormat* format() { return as<ITransformFormat>(IID_ITransformFormat); }
  IFrameOutputControl* output() { return as<IFrameOutputControl>(IID_IFrameOutputControl); }
  IVideoOrientation* orientation() { return as<IVideoOrientation>(IID_IVideoOrientation); }
  IEffectGroupChain* effects() { return as<IEffectGroupChain>(IID_IEffectGroupChain); }
  IFrameSinkHost* sinkHost() { return as<IFrameSinkHost>(IID_IFrameSinkHost); }
  // The type the sink's input pin accepted, which is the filter's output type at connection time.
  const CMediaType& outputType() { return sink->inputPin()->CurrentMediaType(); }
  int eventCount(long code) const {
    int n = 0;
    for (const auto& event : graph.events()) n += event.code == code ? 1 : 0;
    return n;
  }
};

// The host's frame sink: remembers the type it was given and the first
// bytes of every frame.
class TestFrameSink : public IFrameSink {
 public:
  // Reference counting is a no-op: the object lives on the test's stack, so each test sets the
  // sink back to null before it goes out of scope.
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  // Every call overwrites the size, so tests see the type given most recently, including one sent
  // during streaming.
  STDMETHODIMP OnMediaType(AM_MEDIA_TYPE* mt) override {
    typeWidth = bitmapHeader(*mt)->biWidth;
    typeHeight = bitmapHeader(*mt)->biHeight;
    return S_OK;
  }
  STDMETHODIMP OnFrame(IMediaSample* sample) override {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // Only the first four bytes are kept, which is enough for the stamp tags and the delivery
    // count.
    frames.append(QByteArray(reinterpret_cast<const char*>(data), 4));
    return S_OK;
  }
  LONG typeWidth = 0;
  LONG typeHeight = 0;
  QVector<QByteArray> frames;
};

// Where output pixel (x, y) of a YUY2 frame turned by degrees comes from:
// 90 counter-clockwise, 270 clockwise, 180 upside down.
QPoint turnSource(int degrees, int w, int h, int x, int y) {
  // Example with w = 4, h = 2: output (0, 0) takes source (3, 0), so the top-right source pixel
  // becomes the top-left one.
  if (degrees == 90) return QPoint(w - 1 - y, x);
  // With w = 4, h = 2, output (0, 0) takes source (0, 1), the bottom-left source pixel.
  if (degrees == 270) return QPoint(y, h - 1 - x);
  return QPoint(w - 1 - x, h - 1 - y);
}

// YUY2 turned pixel by pixel. The chroma of an output macropixel (left
// pixel x0, right pixel x1) comes from the source macropixel of: x0 in even
// rows and x1 in odd ones for 90, the other way round for 270, and for 180
// x0 of the other row of the output row pair.
QByteArray turnReference(const QByteArray& in, int w, int h, int degrees) {
  // Quarter turns exchange width and height; 180 keeps them.
  const bool quarter = degrees != 180;
  const int outW = quarter ? h : w, outH = quarter ? w : h;
  QByteArray out(in.size(), 0);
  // The byte at offset byte of the 4-byte macropixel that holds pixel p: byte 1 and byte 3 are the
  // two chroma bytes in YUY2.
  auto byteAt = [&](QPoint p, int byte) { return in[p.y() * 2 * w + 4 * (p.x() / 2) + byte]; };
  for (int y = 0; y < outH; ++y) {
    for (int x = 0; x < outW; ++x) {
      const QPoint p = turnSource(degrees, w, h, x, y);
      // Luma is the first byte of each 2-byte pixel and is turned pixel by pixel.
      out[y * 2 * outW + 2 * x] = in[p.y() * 2 * w + 2 * p.x()];
    }
    for (int m = 0; m < outW / 2; ++m) {
      // For 180, y ^ 1 pairs rows 0 and 1, 2 and 3, and so on: each output row takes its chroma
      // from its partner row.
      const bool even = y % 2 == 0;
      QPoint chroma;
      if (degrees == 90)
        chroma = turnSource(90, w, h, even ? 2 * m : 2 * m + 1, y);
      else if (degrees == 270)
        chroma = turnSource(270, w, h, even ? 2 * m + 1 : 2 * m, y);
      else
        chroma = turnSource(180, w, h, 2 * m, y ^ 1);
      out[y * 2 * outW + 4 * m + 1] = byteAt(chroma, 1);
      out[y * 2 * outW + 4 * m + 3] = byteAt(chroma, 3);
    }
  }
  return out;
}

QByteArray rotate90Reference(const QByteArray& in, int w, int h) {
  return turnReference(in, w, h, 90);
}

// A packed 4:2:2 frame mirrored left to right; lumaFirst: YUY2, else UYVY.
QByteArray mirrorReference(const QByteArray& in, int w, int h, bool lumaFirst) {
  // In UYVY luma is the second byte of each pair, so the offsets swap.
  QByteArray out(in.size(), 0);
  const int luma = lumaFirst ? 0 : 1, chroma = 1 - luma;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      out[y * 2 * w + 2 * x + luma] = in[y * 2 * w + 2 * (w - 1 - x) + luma];
      // The macropixel is mirrored as a whole. x = 0 reads the last macropixel, w / 2 - 1, and 2 *
      // (x & 1) selects its first chroma byte for even x and its second for odd x.
      const int macropixel = w / 2 - 1 - x / 2;
      out[y * 2 * w + 2 * x + chroma] = in[y * 2 * w + 4 * macropixel + 2 * (x & 1) + chroma];
    }
  }
  return out;
}

// Rows of a packed frame in reverse order.
QByteArray flipRowsReference(const QByteArray& in, int w, int h) {
  QByteArray out(in.size(), 0);
  // Each output row y is the 2 * w bytes of source row h - 1 - y.
  for (int y = 0; y < h; ++y) out.replace(y * 2 * w, 2 * w, in.mid((h - 1 - y) * 2 * w, 2 * w));
  return out;
}

bool allBytes(const QByteArray& data, char value) {
  for (char c : data)
    if (c != value) return false;
  // Empty data returns false, so a missing or empty sample never passes as uniform.
  return !data.isEmpty();
}

QByteArray globalBytes(HGLOBAL memory) {
  // The block's size is taken before locking; the copy then holds the whole bitmap with its
  // header.
  const SIZE_T size = GlobalSize(memory);
  const char* bytes = static_cast<const char*>(GlobalLock(memory));
  QByteArray copy(bytes, static_cast<int>(size));
  GlobalUnlock(memory);
  return copy;
}

struct CallbackRecord {
  int calls = 0;
  LONG size = 0;
  // Starts at -1 so the callback's 0 shows that the field was set.
  LONG reserved = -1;
  LONG_PTR user = 0;
  QByteArray header;
};

HRESULT recordSnapshot(BYTE* bitmap, LONG size, LONG reserved, LONG_PTR user) {
  // user is the address the test registered with SetSnapshotCallback, cast back.
  auto* record = reinterpret_cast<CallbackRecord*>(user);
  ++record->calls;
  record->size = size;
  record->reserved = reserved;
  record->user = user;
  // Only the first 40 bytes are copied, the size of a BITMAPINFOHEADER.
  record->header = QByteArray(reinterpret_cast<const char*>(bitmap), 40);
  return S_OK;
}

}  // namespace

class TestNimTransform : public QObject {
  Q_OBJECT

 private slots:
  void negotiation_data();
  void negotiation();
  void bufferCountAndSizeReachTheAllocator();
  void formatSettings_data();
  void formatSettings();
  void rotation90TurnsFrameAndTypes();
  void conversions_data();
  void conversions();
  void mirrorOnUyvyAndRefusalOnRgb();
  void rotationOtherThanQuarterTurnsLeavesFrame();
  void lengthMismatchDropsFrame();
  void oddSizedYuy2RefusesQuarterTurns();
  void turnsAndBothOrientationsThroughTheFilter_data();
  void turnsAndBothOrientationsThroughTheFilter();
  void rotationChangedWhileStreaming_data();
  void rotationChangedWhileStreaming();
  void sinkHearsOfATurnChangedWhileStreaming();
  void snapshotWithDeliveryOffIsTurned();
  void shortStoredFrameGivesBlackSnapshot();
  void effectGroupsRunInOrderAroundTheSink();
  void effectMethodsNeedYuy2AndAGroup();
  void frameEventsAndDeliverSwitch();
  void timestamps_data();
  void timestamps();
  void restampBasesResetWhenStreamingStops();
  void snapshotBitmapHasExactSize_data();
  void snapshotBitmapHasExactSize();
  void snapshotCallbackGetsBitmapAndSize();
  void snapshotWithoutFrameFailsAfterItsWait();
  void vexloAbsentByDefault();
  void vexloReceivesTheTwelvePairsWhenPresent();
};

void TestNimTransform::negotiation_data() {
  QTest::addColumn<int>("in");
  QTest::addColumn<bool>("info2");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("presetOut");
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<int>("out");
  QTest::addColumn<DWORD>("compression");

  // Each row reads: input subtype, VideoInfo2 or not, size, preset output subtype (-1 for none),
  // whether the connection succeeds, expected output subtype and compression.
  QTest::newRow("yuy2 to yuy2") << int(YUY2) << false << kW << kH << -1 << true << int(YUY2)
                                << DWORD(MAKEFOURCC('Y', 'U', 'Y', '2'));
  // A VideoInfo2 input keeps VideoInfo2 on the output, and RGB24 carries compression 0.
  QTest::newRow("yuy2 info2 to rgb24")
      << int(YUY2) << true << kW << kH << int(RGB24) << true << int(RGB24) << DWORD(0);
  QTest::newRow("rgb32 to i420") << int(RGB32) << false << 320 << 240 << int(I420) << true
                                 << int(I420) << DWORD(MAKEFOURCC('I', '4', '2', '0'));
  QTest::newRow("yv12 to uyvy") << int(YV12) << false << 320 << 240 << int(UYVY) << true
                                << int(UYVY) << DWORD(MAKEFOURCC('U', 'Y', 'V', 'Y'));
  QTest::newRow("unsupported subtype")
      << int(UNSUPPORTED) << false << kW << kH << -1 << false << 0 << DWORD(0);
  QTest::newRow("zero width") << int(YUY2) << false << 0 << kH << -1 << false << 0 << DWORD(0);
  // A negative height on RGB input is a top-down picture, and the connection refuses it.
  QTest::newRow("top-down input") << int(RGB24) << false << kW << -kH << -1 << false << 0
                                  << DWORD(0);
}

void TestNimTransform::negotiation() {
  QFETCH(int, in);
  QFETCH(bool, info2);
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(int, presetOut);
  QFETCH(bool, accepted);
  QFETCH(int, out);
  QFETCH(DWORD, compression);
  Rig rig;
  // FALSE selects the output side; it is set before connecting so negotiation proposes it.
  if (presetOut >= 0) QCOMPARE(rig.format()->SetSubtype(FALSE, kSubtypes[presetOut]), S_OK);
  const HRESULT hr = rig.connect(videoType(*kSubtypes[in], width, height, kBits[in], info2));
  QCOMPARE(SUCCEEDED(hr), accepted);
  if (!accepted) return;
  const CMediaType& type = rig.outputType();
  QVERIFY(*type.Subtype() == *kSubtypes[out]);
  QVERIFY(*type.FormatType() == (info2 ? FORMAT_VideoInfo2 : FORMAT_VideoInfo));
  const BITMAPINFOHEADER* header = bitmapHeader(type);
  QCOMPARE(header->biWidth, LONG(width));
  QCOMPARE(header->biHeight, LONG(height));
  QCOMPARE(header->biBitCount, kBits[out]);
  QCOMPARE(header->biCompression, compression);
  // Rows are rounded up to 4 bytes. For example, RGB24 at 640 gives (15,360 + 31) / 32 * 4 = 1,920
  // bytes, times 480 = 921,600; I420 at 320x240 gives 480 * 240 = 115,200.
  const ULONG imageSize = ULONG(height) * ((width * kBits[out] + 31) / 32 * 4);
  QCOMPARE(header->biSizeImage, imageSize);
  QCOMPARE(type.GetSampleSize(), imageSize);
}

void TestNimTransform::bufferCountAndSizeReachTheAllocator() {
  Rig rig;
  QCOMPARE(rig.format()->SetBufferCount(5), S_OK);
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)), S_OK);
  ALLOCATOR_PROPERTIES props{};
  QCOMPARE(rig.sink->inputPin()->PeekAllocator()->GetProperties(&props), S_OK);
  QCOMPARE(props.cBuffers, 5);
  // The buffer size is one YUY2 frame, 614,400 bytes.
  QCOMPARE(props.cbBuffer, kYuy2Size);
}

void TestNimTransform::formatSettings_data() {
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::addColumn<int>("reducedX");
  QTest::addColumn<int>("reducedY");
  QTest::newRow("16:9") << 1920 << 1080 << 16 << 9;
  QTest::newRow("4:3") << 640 << 480 << 4 << 3;
  // 22:33 has the common factor 11, yet stays as it is: only factors 2, 3, 5 and 7 are removed.
  // 1920:1080 and 640:480 lose 120 and 160.
  QTest::newRow("only 2, 3, 5 and 7") << 22 << 33 << 22 << 33;
  // A zero side gives 0:0.
  QTest::newRow("zero") << 0 << 5 << 0 << 0;
}

void TestNimTransform::formatSettings() {
  QFETCH(int, x);
  QFETCH(int, y);
  QFETCH(int, reducedX);
  QFETCH(int, reducedY);
  Rig rig;
  ITransformFormat* format = rig.format();
  QCOMPARE(format->SetAspectRatio(x, y), S_OK);
  int gotX = -1, gotY = -1;
  QCOMPARE(format->GetAspectRatio(&gotX, &gotY), S_OK);
  QCOMPARE(gotX, reducedX);
  QCOMPARE(gotY, reducedY);

  // Buffer counts from 1 to 16 are accepted; 0 and 17 are not.
  QCOMPARE(format->SetBufferCount(0), E_FAIL);
  QCOMPARE(format->SetBufferCount(17), E_FAIL);
  QCOMPARE(format->SetBufferCount(16), S_OK);
  QCOMPARE(format->SetSubtype(TRUE, &MEDIATYPE_Audio), E_FAIL);
  // TRUE is the input side, opposite to the output presets used elsewhere.
  QCOMPARE(format->SetSubtype(TRUE, &MEDIASUBTYPE_YUYV), S_OK);
  GUID subtype = GUID_NULL;
  QCOMPARE(format->GetSubtype(TRUE, &subtype), S_OK);
  QVERIFY(subtype == MEDIASUBTYPE_YUYV);
  QCOMPARE(format->SetFormatType(FALSE, &FORMAT_VideoInfo2), S_OK);
  GUID formatType = GUID_NULL;
  QCOMPARE(format->GetFormatType(FALSE, &formatType), S_OK);
  QVERIFY(formatType == FORMAT_VideoInfo2);
}

void TestNimTransform::rotation90TurnsFrameAndTypes() {
  Rig rig;
  // Set before connecting, so the output type is negotiated at the turned size.
  QCOMPARE(rig.orientation()->SetRotation(90), S_OK);
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16, true)), S_OK);
  const BITMAPINFOHEADER* header = bitmapHeader(rig.outputType());
  QCOMPARE(header->biWidth, LONG(kH));
  QCOMPARE(header->biHeight, LONG(kW));
  int x = 0, y = 0;
  rig.format()->GetAspectRatio(&x, &y);
  QCOMPARE(x, 3);  // the input's 4:3 picture aspect, exchanged
  QCOMPARE(y, 4);

  AM_MEDIA_TYPE rotated{};
  // The input type as turned: width, height and the source rectangle exchanged. It is
  // VIDEOINFOHEADER2 because the input was connected with VideoInfo2.
  QCOMPARE(rig.sinkHost()->GetRotatedInputType(&rotated), S_OK);
  QCOMPARE(bitmapHeader(rotated)->biWidth, LONG(kH));
  QCOMPARE(bitmapHeader(rotated)->biHeight, LONG(kW));
  const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(rotated.pbFormat);
  QCOMPARE(info->rcSource.right, LONG(kH));
  QCOMPARE(info->rcSource.bottom, LONG(kW));
  // FreeMediaType frees the format block; the structure itself is on the stack.
  FreeMediaType(rotated);
  TestFrameSink frameSink;
  // SetFrameSink hands over the turned type at once, before any frame.
  QCOMPARE(rig.sinkHost()->SetFrameSink(&frameSink), S_OK);
  QCOMPARE(frameSink.typeWidth, LONG(kH));
  QCOMPARE(frameSink.typeHeight, LONG(kW));

  QCOMPARE(rig.graph.run(), S_OK);
  const QByteArray frame = randomBytes(kYuy2Size, 90);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  const QVector<dshow::ReceivedSample> samples = rig.sink->samples();
  QCOMPARE(samples.size(), 1);
  QCOMPARE(samples[0].data.size(), kYuy2Size);
  // The whole turned frame, not just its size, must match the pixel reference.
  QVERIFY(samples[0].data == rotate90Reference(frame, kW, kH));
  QCOMPARE(frameSink.frames.size(), 1);
  // Detached before frameSink leaves scope, since the filter does not own it.
  rig.sinkHost()->SetFrameSink(nullptr);
}

void TestNimTransform::conversions_data() {
  QTest::addColumn<int>("in");
  QTest::addColumn<int>("out");
  QTest::addColumn<int>("y");
  QTest::addColumn<int>("expectedByte");
  // Limited-range white and black, through the fixed-point formulas.
  QTest::newRow("yuy2 white to rgb24") << int(YUY2) << int(RGB24) << 235 << 254;
  QTest::newRow("yuy2 black to rgb24") << int(YUY2) << int(RGB24) << 16 << 0;
  QTest::newRow("uyvy white to rgb24") << int(UYVY) << int(RGB24) << 235 << 254;
}

void TestNimTransform::conversions() {
  QFETCH(int, in);
  QFETCH(int, out);
  QFETCH(int, y);
  QFETCH(int, expectedByte);
  Rig rig;
  // The output is forced to RGB24, so every row expects 3 bytes per pixel.
  rig.format()->SetSubtype(FALSE, kSubtypes[out]);
  QCOMPARE(rig.connect(videoType(*kSubtypes[in], kW, kH, 16)), S_OK);
  rig.graph.run();
  // A uniform frame; UYVY has the bytes of each pair the other way round.
  QByteArray frame = uniformYuy2(kW, kH, static_cast<uint8_t>(y), 128, 128);
  // Swapping each byte pair turns the YUY2 frame into UYVY with the same values.
  if (in == UYVY)
    for (int i = 0; i < frame.size(); i += 2) {
      const char first = frame[i];
      frame[i] = frame[i + 1];
      frame[i + 1] = first;
    }
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  const QVector<dshow::ReceivedSample> samples = rig.sink->samples();
  QCOMPARE(samples.size(), 1);
  // 640 * 3 = 1,920 bytes per row needs no padding, so the size is 921,600.
  QCOMPARE(samples[0].data.size(), kW * kH * 3);
  QVERIFY(allBytes(samples[0].data, static_cast<char>(expectedByte)));
}

void TestNimTransform::mirrorOnUyvyAndRefusalOnRgb() {
  {
    Rig rgb;
    QCOMPARE(rgb.connect(videoType(MEDIASUBTYPE_RGB24, 64, 8, 24)), S_OK);
    // On RGB24 input, mirror and flip are refused.
    QCOMPARE(rgb.orientation()->SetMirrorFlip(TRUE, FALSE), E_FAIL);
  }
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_UYVY, 64, 8, 16)), S_OK);
  QCOMPARE(rig.orientation()->SetMirrorFlip(TRUE, FALSE), S_OK);
  rig.graph.run();
  const QByteArray frame = randomBytes(64 * 8 * 2, 6);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  QCOMPARE(rig.sink->samples().size(), 1);
  // lumaFirst false: the UYVY byte layout.
  QVERIFY(rig.sink->samples()[0].data == mirrorReference(frame, 64, 8, false));
}

void TestNimTransform::rotationOtherThanQuarterTurnsLeavesFrame() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, 64, 8, 16)), S_OK);
  QCOMPARE(rig.orientation()->SetMirrorFlip(TRUE, TRUE), S_OK);
  // 45 is accepted, yet the frame passes unchanged, and the mirror and flip set above are not
  // applied either.
  QCOMPARE(rig.orientation()->SetRotation(45), S_OK);
  rig.graph.run();
  const QByteArray frame = randomBytes(64 * 8 * 2, 45);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  QVERIFY(rig.sink->samples()[0].data == frame);
  // Back at 0 the stored mirror applies again.
  QCOMPARE(rig.orientation()->SetRotation(0), S_OK);
  QCOMPARE(rig.orientation()->SetMirrorFlip(TRUE, FALSE), S_OK);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  QVERIFY(rig.sink->samples()[1].data == mirrorReference(frame, 64, 8, true));
}

// A frame whose length is not the negotiated size is dropped (S_FALSE from
// Transform) instead of delivering an output buffer nothing was written to.
void TestNimTransform::lengthMismatchDropsFrame() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)), S_OK);
  rig.output()->SetFrameEventCode(EC_USER + 3);
  rig.graph.run();
  // Two bytes short: the push succeeds but nothing is delivered.
  QCOMPARE(rig.source->pushFrame(QByteArray(kYuy2Size - 2, 'x')), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 0);
  const QByteArray frame = randomBytes(kYuy2Size, 1);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 1);
  QVERIFY(rig.sink->samples()[0].data == frame);
  // The frame event is raised for both pushes, including the dropped one.
  QCOMPARE(rig.eventCount(EC_USER + 3), 2);
}

// A YUY2 frame of odd width or height cannot be turned a quarter into
// whole macropixels: the connection and the rotation say so instead of
// reporting success and delivering nothing.
void TestNimTransform::oddSizedYuy2RefusesQuarterTurns() {
  {
    Rig turnedFirst;
    QCOMPARE(turnedFirst.orientation()->SetRotation(270), S_OK);
    // With 270 set first, a 4x3 YUY2 input is refused at connection, since height 3 is odd.
    QVERIFY(FAILED(turnedFirst.connect(videoType(MEDIASUBTYPE_YUY2, 4, 3, 16))));
  }
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, 4, 3, 16)), S_OK);
  // Once connected at the odd size, quarter turns are refused while 180 is accepted and delivers.
  QCOMPARE(rig.orientation()->SetRotation(90), E_FAIL);
  QCOMPARE(rig.orientation()->SetRotation(270), E_FAIL);
  QCOMPARE(rig.orientation()->SetRotation(180), S_OK);
  rig.graph.run();
  QCOMPARE(rig.source->pushFrame(randomBytes(4 * 3 * 2, 3)), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 1);
}

void TestNimTransform::turnsAndBothOrientationsThroughTheFilter_data() {
  QTest::addColumn<int>("rotation");
  QTest::addColumn<bool>("mirror");
  QTest::addColumn<bool>("flip");
  QTest::newRow("90") << 90 << false << false;
  QTest::newRow("180") << 180 << false << false;
  QTest::newRow("270") << 270 << false << false;
  QTest::newRow("mirror and flip") << 0 << true << true;
  QTest::newRow("flip") << 0 << false << true;
}

// A 40x24 frame: the turns' block paths and their plain remainder both run.
void TestNimTransform::turnsAndBothOrientationsThroughTheFilter() {
  QFETCH(int, rotation);
  QFETCH(bool, mirror);
  QFETCH(bool, flip);
  const int w = 40, h = 24;
  Rig rig;
  QCOMPARE(rig.orientation()->SetRotation(rotation), S_OK);
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, w, h, 16)), S_OK);
  QCOMPARE(rig.orientation()->SetMirrorFlip(mirror, flip), S_OK);
  rig.graph.run();
  const QByteArray frame = randomBytes(w * h * 2, static_cast<quint32>(rotation + 7));
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 1);
  // Turn, then mirror, then flip. No row combines a turn with mirror or flip, so w and h here are
  // the unturned size.
  QByteArray expected = frame;
  if (rotation != 0) expected = turnReference(frame, w, h, rotation);
  if (mirror) expected = mirrorReference(expected, w, h, true);
  if (flip) expected = flipRowsReference(expected, w, h);
  QVERIFY(rig.sink->samples()[0].data == expected);
}

void TestNimTransform::rotationChangedWhileStreaming_data() {
  QTest::addColumn<int>("in");
  QTest::addColumn<int>("out");
  QTest::addColumn<int>("connectedAt");
  QTest::addColumn<int>("changedTo");
  QTest::addColumn<bool>("turnedAfter");  // the frames after the change are turned a quarter
  QTest::addColumn<QSize>("size");
  const QSize portrait(48, 64);  // as a phone camera's frames
  const char* const names[] = {"yuy2", "rgb24", "rgb32", "i420", "uyvy", "yv12"};
  // Every output kind below is fed by YUY2, the only input that is turned.
  for (int out : {int(I420), int(YV12), int(YUY2), int(RGB24)}) {
    const QByteArray name = QByteArray("yuy2 to ") + names[out];
    QTest::newRow(name + ", 0 to 90") << int(YUY2) << out << 0 << 90 << true << portrait;
    QTest::newRow(name + ", 0 to 270") << int(YUY2) << out << 0 << 270 << true << portrait;
    QTest::newRow(name + ", 90 to 0") << int(YUY2) << out << 90 << 0 << false << portrait;
    // 180 is not a quarter turn, so the frames after the change keep the input's size.
    QTest::newRow(name + ", 270 to 180") << int(YUY2) << out << 270 << 180 << false << portrait;
    // From one quarter turn to the other the size stays turned, but the pixels differ.
    QTest::newRow(name + ", 90 to 270") << int(YUY2) << out << 90 << 270 << true << portrait;
  }
  // Turned, the padded rows take more bytes than the connection's frame
  // (66x34 RGB24: 6,800 bytes, turned 6,864).
  for (int out : {int(RGB24), int(I420)}) {
    const QByteArray name = QByteArray("yuy2 to ") + names[out] + ", growing padded rows";
    QTest::newRow(name + ", 0 to 90") << int(YUY2) << out << 0 << 90 << true << QSize(66, 34);
    QTest::newRow(name + ", 0 to 270") << int(YUY2) << out << 0 << 270 << true << QSize(66, 34);
    // Connected at 90, the 34x66 input leaves as 66x34, and returning to 0 changes it back.
    QTest::newRow(name + ", 90 to 0") << int(YUY2) << out << 90 << 0 << false << QSize(34, 66);
  }
  // Other kinds are never turned: their frames keep the input's size.
  QTest::newRow("rgb24 to i420, 0 to 90")
      << int(RGB24) << int(I420) << 0 << 90 << false << portrait;
  QTest::newRow("rgb24 to yuy2, 90 to 0")
      << int(RGB24) << int(YUY2) << 90 << 0 << false << portrait;
  QTest::newRow("rgb32 to rgb24, 270 to 0")
      << int(RGB32) << int(RGB24) << 270 << 0 << false << portrait;
}

// The output connection was made for one size; frames of another size
// after the change leave with the output type changed on the sample (or
// are dropped), never converted into or out of the other size.
void TestNimTransform::rotationChangedWhileStreaming() {
  QFETCH(int, in);
  QFETCH(int, out);
  QFETCH(int, connectedAt);
  QFETCH(int, changedTo);
  QFETCH(bool, turnedAfter);
  QFETCH(QSize, size);
  const int w = size.width(), h = size.height();
  // Input rows rounded to 4 bytes: YUY2 at 48 needs 96 with no padding, RGB24 at 66 needs 200.
  const int inStride = (w * kBits[in] + 31) / 32 * 4;
  Rig rig;
  // Set before connecting, so the connection's output size follows connectedAt.
  QCOMPARE(rig.orientation()->SetRotation(connectedAt), S_OK);
  QCOMPARE(rig.format()->SetSubtype(FALSE, kSubtypes[out]), S_OK);
  QCOMPARE(rig.connect(videoType(*kSubtypes[in], w, h, kBits[in])), S_OK);
  rig.graph.run();
  // The same bytes are pushed three times: once before the change and twice after it.
  const QByteArray frame = randomBytes(inStride * h, 11);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  QCOMPARE(rig.orientation()->SetRotation(changedTo), S_OK);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);

  const QVector<dshow::ReceivedSample> samples = rig.sink->samples();
  // All three arrive in these rows; none is dropped.
  QCOMPARE(samples.size(), 3);
  // For the 48x64 portrait turned a quarter, the frames after the change are 64x48.
  const int outW = turnedAfter ? h : w, outH = turnedAfter ? w : h;
  // The type in force for a sample: the last one changed on a sample up to
  // it, else the connection's.
  auto typeOf = [&](int index) -> const AM_MEDIA_TYPE& {
    for (int i = index; i >= 0; --i)
      if (samples[i].sampleFlags & AM_SAMPLE_TYPECHANGED) return samples[i].mediaType;
    return rig.outputType();
  };
  // Samples 1 and 2 both come after the change, so both are checked against the new size.
  for (int i : {1, 2}) {
    QCOMPARE(bitmapHeader(typeOf(i))->biWidth, LONG(outW));
    QCOMPARE(std::abs(bitmapHeader(typeOf(i))->biHeight), LONG(outH));
  }
  // Only the first sample after the change carries the new type; the next one relies on it.
  QVERIFY(!(samples[2].sampleFlags & AM_SAMPLE_TYPECHANGED));
  const int outStride = (outW * kBits[out] + 31) / 32 * 4;
  // For example, RGB24 at 64x48 gives 192 * 48 = 9,216 bytes, and I420 gives 96 * 48 = 4,608.
  QCOMPARE(samples[1].data.size(), outStride * outH);
  QCOMPARE(samples[2].data.size(), outStride * outH);
  // turnReference handles YUY2 only, so pixel content is checked just for YUY2 to YUY2.
  if (in == YUY2 && out == YUY2) {
    const QByteArray expected = changedTo == 0 ? frame : turnReference(frame, w, h, changedTo);
    QVERIFY(samples[1].data == expected);
  }
}

void TestNimTransform::sinkHearsOfATurnChangedWhileStreaming() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, 48, 64, 16)), S_OK);
  TestFrameSink frameSink;
  QCOMPARE(rig.sinkHost()->SetFrameSink(&frameSink), S_OK);
  QCOMPARE(frameSink.typeWidth, LONG(48));
  rig.graph.run();
  // The turn is set after the run has begun. The sink receives the new type with the next frame,
  // not from SetRotation.
  QCOMPARE(rig.orientation()->SetRotation(90), S_OK);
  QCOMPARE(rig.source->pushFrame(randomBytes(48 * 64 * 2, 4)), S_OK);
  QCOMPARE(frameSink.frames.size(), 1);
  QCOMPARE(frameSink.typeWidth, LONG(64));
  QCOMPARE(frameSink.typeHeight, LONG(48));
  rig.sinkHost()->SetFrameSink(nullptr);
}

// With delivery off the frame is stored before the orientation step; the
// snapshot still shows the turned picture at the turned size.
void TestNimTransform::snapshotWithDeliveryOffIsTurned() {
  const int w = 64, h = 48;
  Rig rig;
  QCOMPARE(rig.orientation()->SetRotation(90), S_OK);
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, w, h, 16)), S_OK);
  IFrameOutputControl* output = rig.output();
  // Snapshots on and delivery off, so the frame is only stored.
  output->EnableSnapshot(TRUE);
  output->SetDeliver(FALSE);
  rig.graph.run();
  // Left half black, right half white: turned a quarter counter-clockwise
  // the white half is on top.
  QByteArray frame = uniformYuy2(w, h, 16, 128, 128);
  for (int row = 0; row < h; ++row)
    for (int x = w / 2; x < w; ++x) frame[row * w * 2 + 2 * x] = char(235);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  HGLOBAL memory = nullptr;
  QCOMPARE(output->GetSnapshot(&memory), S_OK);
  const QByteArray bitmap = globalBytes(memory);
  GlobalFree(memory);
  BITMAPINFOHEADER header{};
  std::memcpy(&header, bitmap.constData(), sizeof(header));
  // Turned a quarter, the 64x48 frame gives a 48x64 bitmap.
  QCOMPARE(header.biWidth, LONG(h));
  QCOMPARE(header.biHeight, LONG(w));
  // 48 * 3 = 144 bytes per row, a multiple of 4, so the rows carry no padding.
  const int rowBytes = h * 3;
  for (int row = 0; row < w; ++row) {
    const bool top = row >= w / 2;  // bottom-up: the last rows are the top
    QVERIFY2(allBytes(bitmap.mid(40 + row * rowBytes, rowBytes), top ? char(254) : char(0)),
             qPrintable(QString("bitmap row %1").arg(row)));
  }
}

// With delivery off frames are stored unchecked; a stored frame shorter
// than the picture gives black pixels, never a read past the copy.
void TestNimTransform::shortStoredFrameGivesBlackSnapshot() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, 64, 8, 16)), S_OK);
  IFrameOutputControl* output = rig.output();
  output->EnableSnapshot(TRUE);
  output->SetDeliver(FALSE);
  rig.graph.run();
  // A 64x4 frame pushed into a 64x8 connection: half the expected data.
  QCOMPARE(rig.source->pushFrame(uniformYuy2(64, 4, 235, 128, 128)), S_OK);
  HGLOBAL memory = nullptr;
  QCOMPARE(output->GetSnapshot(&memory), S_OK);
  const QByteArray bitmap = globalBytes(memory);
  GlobalFree(memory);
  // The bitmap still has the full 64x8 size, 40 + 1,536 = 1,576 bytes.
  QCOMPARE(bitmap.size(), 40 + 64 * 8 * 3);
  QVERIFY(allBytes(bitmap.mid(40), 0));
}

void TestNimTransform::effectGroupsRunInOrderAroundTheSink() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)), S_OK);
  IEffectGroupChain* effects = rig.effects();
  // Effects go into the selected group: D in group 2, A then B in group 0, C in group 1.
  QCOMPARE(effects->SelectEffectGroup(2), S_OK);
  QCOMPARE(effects->AddEffect(u"EffectStampD.dll", nullptr), S_OK);
  QCOMPARE(effects->SelectEffectGroup(0), S_OK);
  QCOMPARE(effects->AddEffect(u"EffectStampA.dll", nullptr), S_OK);
  QCOMPARE(effects->AddEffect(u"EffectStampB.dll", nullptr), S_OK);
  QCOMPARE(effects->SelectEffectGroup(1), S_OK);
  QCOMPARE(effects->AddEffect(u"EffectStampC.dll", nullptr), S_OK);
  TestFrameSink frameSink;
  rig.sinkHost()->SetFrameSink(&frameSink);
  rig.graph.run();

  // On an all-zero frame each stamp lands in the next byte, so the first bytes spell the order the
  // effects ran.
  const QByteArray zero(kYuy2Size, 0);
  QCOMPARE(rig.source->pushFrame(zero), S_OK);
  QCOMPARE(rig.sink->samples()[0].data.left(4), QByteArray("DABC"));
  // The frame sink saw D, A and B but not C: groups 2 and 0 run before the sink, and group 1 after
  // it.
  QCOMPARE(frameSink.frames.value(0).left(3), QByteArray("DAB"));

  QCOMPARE(effects->SelectEffectGroup(0), S_OK);
  // Moves B to position 0 of the selected group 0, ahead of A.
  QCOMPARE(effects->MoveEffect(u"EffectStampB.dll", 0), S_OK);
  QCOMPARE(rig.source->pushFrame(zero), S_OK);
  QCOMPARE(rig.sink->samples()[1].data.left(4), QByteArray("DBAC"));

  // After a move to -1, A no longer runs, and a later move of A reports S_FALSE as for an unknown
  // name.
  QCOMPARE(effects->MoveEffect(u"EffectStampA.dll", -1), S_OK);
  QCOMPARE(effects->MoveEffect(u"EffectStampA.dll", 0), S_FALSE);
  QCOMPARE(rig.source->pushFrame(zero), S_OK);
  // The size 4 keeps the trailing zero byte where A's stamp used to be.
  QCOMPARE(rig.sink->samples()[2].data.left(4), QByteArray("DBC", 4));

  // A frame of the host's own goes through the selected group only.
  HostSample sample(kYuy2Size);
  sample.fill(zero);
  QCOMPARE(effects->ApplyEffects(sample.get()), S_OK);
  // Group 0 now holds only B, so one stamp and then a zero byte.
  QCOMPARE(sample.bytes().left(2), QByteArray("B", 2));
  rig.sinkHost()->SetFrameSink(nullptr);
}

void TestNimTransform::effectMethodsNeedYuy2AndAGroup() {
  {
    Rig rgb;
    QCOMPARE(rgb.connect(videoType(MEDIASUBTYPE_RGB24, 64, 8, 24)), S_OK);
    // On RGB24 input no group can be selected.
    QCOMPARE(rgb.effects()->SelectEffectGroup(0), E_FAIL);
  }
  Rig rig;
  IEffectGroupChain* effects = rig.effects();
  QCOMPARE(effects->SelectEffectGroup(0), E_FAIL);  // no input yet
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, 64, 8, 16)), S_OK);
  QCOMPARE(effects->AddEffect(u"EffectStampA.dll", nullptr), E_FAIL);  // no group selected
  // Group 3 can be selected, but no effect can be added to it.
  QCOMPARE(effects->SelectEffectGroup(3), S_OK);
  QCOMPARE(effects->AddEffect(u"EffectStampA.dll", nullptr), E_FAIL);
  QCOMPARE(effects->ApplyEffects(nullptr), E_POINTER);
  QCOMPARE(effects->SelectEffectGroup(1), S_OK);
  // An unknown library is reported with S_FALSE on add and move, while SetEffectParam still
  // returns S_OK.
  QCOMPARE(effects->AddEffect(u"NoSuchEffect.dll", nullptr), S_FALSE);
  QCOMPARE(effects->SetEffectParam(u"NoSuchEffect.dll", nullptr), S_OK);
  QCOMPARE(effects->MoveEffect(u"NoSuchEffect.dll", 0), S_FALSE);
}

void TestNimTransform::frameEventsAndDeliverSwitch() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)), S_OK);
  IFrameOutputControl* output = rig.output();
  QCOMPARE(output->SetFrameEventCode(EC_USER + 7), S_OK);
  QCOMPARE(output->EnableSnapshot(TRUE), S_OK);
  QCOMPARE(rig.orientation()->SetMirrorFlip(TRUE, FALSE), S_OK);
  rig.graph.run();
  QCOMPARE(rig.source->pushFrame(uniformYuy2(kW, kH, 235, 128, 128)), S_OK);
  QCOMPARE(rig.source->pushFrame(uniformYuy2(kW, kH, 235, 128, 128)), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 2);
  // One event for each frame pushed.
  QCOMPARE(rig.eventCount(EC_USER + 7), 2);

  QCOMPARE(output->SetDeliver(FALSE), S_OK);
  // Left half black, right half white: unmirrored in the snapshot.
  QByteArray frame = uniformYuy2(kW, kH, 16, 128, 128);
  for (int row = 0; row < kH; ++row)
    for (int x = kW / 2; x < kW; ++x) frame[row * kW * 2 + 2 * x] = char(235);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 2);
  // With delivery off there is no sample, but the event is still raised.
  QCOMPARE(rig.eventCount(EC_USER + 7), 3);
  HGLOBAL memory = nullptr;
  QCOMPARE(output->GetSnapshot(&memory), S_OK);
  const QByteArray bitmap = globalBytes(memory);
  GlobalFree(memory);
  QCOMPARE(static_cast<unsigned char>(bitmap[40]), 0u);                   // bottom row, left pixel
  QCOMPARE(static_cast<unsigned char>(bitmap[40 + 3 * (kW - 1)]), 254u);  // right pixel

  // Switching delivery back on delivers the next frame again.
  QCOMPARE(output->SetDeliver(TRUE), S_OK);
  QCOMPARE(rig.source->pushFrame(frame), S_OK);
  QCOMPARE(rig.sink->sampleCount(), 3);
}

void TestNimTransform::timestamps_data() {
  QTest::addColumn<bool>("keepTimes");
  QTest::addColumn<bool>("restamp");
  QTest::addColumn<bool>("hasTimes");
  QTest::addColumn<qint64>("firstStart");
  QTest::addColumn<qint64>("firstStop");
  QTest::addColumn<qint64>("secondStart");
  QTest::addColumn<qint64>("secondStop");
  // Without keepTimes no sample carries times, whether restamping is set or not.
  QTest::newRow("stripped") << false << true << false << 0ll << 0ll << 0ll << 0ll;
  QTest::newRow("kept") << true << false << true << 1000ll << 2000ll << 5000ll << 6000ll;
  // The first keeps its start and lasts 1/30 s, the second starts 40 ms later.
  QTest::newRow("restamped") << true << true << true << 1000ll << 334333ll << 401000ll << 801000ll;
}

void TestNimTransform::timestamps() {
  QFETCH(bool, keepTimes);
  QFETCH(bool, restamp);
  QFETCH(bool, hasTimes);
  QFETCH(qint64, firstStart);
  QFETCH(qint64, firstStop);
  QFETCH(qint64, secondStart);
  QFETCH(qint64, secondStop);
  ManualClock clock;
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, 64, 8, 16)), S_OK);
  // The arguments are keep-times and restamp.
  QCOMPARE(rig.output()->SetTimestampMode(keepTimes, restamp), S_OK);
  rig.graph.run();
  dshow::FrameProperties props;
  props.hasTime = true;
  props.start = 1000;
  props.stop = 2000;
  QCOMPARE(rig.source->pushFrame(QByteArray(64 * 8 * 2, 1), props), S_OK);
  // 400,000 units is 40 ms. Restamped, the second frame starts at 1,000 + 400,000 = 401,000 and
  // lasts as long as that gap, to 801,000; the first ends at 1,000 + 333,333 = 334,333.
  clock.advance(400000);
  props.start = 5000;
  props.stop = 6000;
  QCOMPARE(rig.source->pushFrame(QByteArray(64 * 8 * 2, 1), props), S_OK);
  const QVector<dshow::ReceivedSample> samples = rig.sink->samples();
  QCOMPARE(samples.size(), 2);
  QCOMPARE(samples[0].hasTime, hasTimes);
  QCOMPARE(samples[0].hasStop, hasTimes);
  QCOMPARE(samples[1].hasTime, hasTimes);
  // The stripped row has no times to compare.
  if (!hasTimes) return;
  QCOMPARE(samples[0].start, firstStart);
  QCOMPARE(samples[0].stop, firstStop);
  QCOMPARE(samples[1].start, secondStart);
  QCOMPARE(samples[1].stop, secondStop);
}

void TestNimTransform::restampBasesResetWhenStreamingStops() {
  ManualClock clock;
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, 64, 8, 16)), S_OK);
  rig.output()->SetTimestampMode(TRUE, TRUE);
  dshow::FrameProperties props;
  props.hasTime = true;
  props.start = 7000;
  props.stop = 8000;
  rig.graph.run();
  QCOMPARE(rig.source->pushFrame(QByteArray(64 * 8 * 2, 1), props), S_OK);
  rig.graph.stop();
  // Five seconds pass while stopped. The restarted frame must still begin at its own start, 7,000.
  clock.advance(5 * UNITS);
  rig.graph.run();
  QCOMPARE(rig.source->pushFrame(QByteArray(64 * 8 * 2, 1), props), S_OK);
  const QVector<dshow::ReceivedSample> samples = rig.sink->samples();
  QCOMPARE(samples.size(), 2);
  QCOMPARE(samples[1].start, 7000ll);
  // As the first frame after the reset it lasts one 30-per-second frame, 333,333.
  QCOMPARE(samples[1].stop, 7000ll + 333333);
}

void TestNimTransform::snapshotBitmapHasExactSize_data() {
  QTest::addColumn<int>("rotation");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::newRow("upright") << 0 << kW << kH;
  // Turned a quarter, the bitmap is 480 wide and 640 high.
  QTest::newRow("quarter turn") << 90 << kH << kW;
}

void TestNimTransform::snapshotBitmapHasExactSize() {
  QFETCH(int, rotation);
  QFETCH(int, width);
  QFETCH(int, height);
  Rig rig;
  rig.orientation()->SetRotation(rotation);
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)), S_OK);
  IFrameOutputControl* output = rig.output();
  QCOMPARE(output->EnableSnapshot(TRUE), S_OK);
  rig.graph.run();
  QCOMPARE(rig.source->pushFrame(uniformYuy2(kW, kH, 235, 128, 128)), S_OK);
  HGLOBAL memory = nullptr;
  QCOMPARE(output->GetSnapshot(&memory), S_OK);
  QVERIFY(memory);
  // 40 + 640 * 480 * 3 = 921,640. Rows of 1,920 or 1,440 bytes need no padding, so the size is
  // exact.
  const int expectedSize = 40 + height * width * 3;
  QCOMPARE(int(GlobalSize(memory)), expectedSize);
  const QByteArray bitmap = globalBytes(memory);
  GlobalFree(memory);
  BITMAPINFOHEADER header{};
  std::memcpy(&header, bitmap.constData(), sizeof(header));
  QCOMPARE(header.biSize, DWORD(40));
  QCOMPARE(header.biWidth, LONG(width));
  QCOMPARE(header.biHeight, LONG(height));
  QCOMPARE(header.biPlanes, WORD(1));
  QCOMPARE(header.biBitCount, WORD(24));
  QCOMPARE(header.biCompression, DWORD(0));
  QCOMPARE(header.biSizeImage, DWORD(height * width * 3));
  QVERIFY(allBytes(bitmap.mid(40), char(254)));
  // A null output pointer is refused with E_POINTER.
  QCOMPARE(output->GetSnapshot(nullptr), E_POINTER);
}

void TestNimTransform::snapshotCallbackGetsBitmapAndSize() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_RGB24, 64, 8, 24)), S_OK);
  IFrameOutputControl* output = rig.output();
  CallbackRecord record;
  // The record's address travels as the user value and comes back in recordSnapshot.
  QCOMPARE(output->SetSnapshotCallback(recordSnapshot, reinterpret_cast<LONG_PTR>(&record)), S_OK);
  QCOMPARE(output->EnableSnapshot(TRUE), S_OK);
  rig.graph.run();
  QCOMPARE(rig.source->pushFrame(randomBytes(64 * 8 * 3, 8)), S_OK);
  // The callback has run by the time TakeSnapshot returns, so the record is checked at once.
  QCOMPARE(output->TakeSnapshot(), S_OK);
  QCOMPARE(record.calls, 1);
  // 40 + 64 * 8 * 3 = 1,576 bytes.
  QCOMPARE(record.size, LONG(40 + 64 * 8 * 3));
  QCOMPARE(record.reserved, LONG(0));
  QCOMPARE(record.user, reinterpret_cast<LONG_PTR>(&record));
  BITMAPINFOHEADER header{};
  std::memcpy(&header, record.header.constData(), sizeof(header));
  QCOMPARE(header.biWidth, LONG(64));
  QCOMPARE(header.biHeight, LONG(8));
}

void TestNimTransform::snapshotWithoutFrameFailsAfterItsWait() {
  Rig rig;
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, 64, 8, 16)), S_OK);
  IFrameOutputControl* output = rig.output();
  QCOMPARE(output->TakeSnapshot(), E_FAIL);  // not enabled: at once
  QCOMPARE(output->EnableSnapshot(TRUE), S_OK);
  // Measures the wait of the enabled snapshot that finds no frame.
  QElapsedTimer timer;
  timer.start();
  QCOMPARE(output->TakeSnapshot(), E_FAIL);
  QVERIFY2(timer.elapsed() >= 900, "the snapshot waits about a second for a frame");
  // The pointer starts non-null so the check below sees that a failure clears it.
  HGLOBAL memory = reinterpret_cast<HGLOBAL>(1);
  QCOMPARE(output->GetSnapshot(&memory), E_FAIL);
  QVERIFY(!memory);
}

void TestNimTransform::vexloAbsentByDefault() {
  Rig rig;
  QCOMPARE(rig.format()->SetSubtype(FALSE, &MEDIASUBTYPE_RGB24), S_OK);
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, 64, 8, 16)), S_OK);
  rig.graph.run();
  QCOMPARE(rig.source->pushFrame(uniformYuy2(64, 8, 16, 128, 128)), S_OK);
  // Without the library, black YUY2 (luma 16) gives all-zero RGB24 from the filter's own
  // conversion.
  QVERIFY(allBytes(rig.sink->samples()[0].data, 0));
}

void TestNimTransform::vexloReceivesTheTwelvePairsWhenPresent() {
  // Rig(true) creates the filter through the stage, so the library is found.
  Rig rig(true);
  QCOMPARE(rig.format()->SetSubtype(FALSE, &MEDIASUBTYPE_RGB24), S_OK);
  QCOMPARE(rig.connect(videoType(MEDIASUBTYPE_YUY2, kW, kH, 16)), S_OK);
  rig.graph.run();
  QCOMPARE(rig.source->pushFrame(uniformYuy2(kW, kH, 16, 128, 128)), S_OK);
  // The 0x5A fill shows that the conversion came from the library.
  QVERIFY(allBytes(rig.sink->samples()[0].data, 0x5A));

  // The copy the filter loaded (the same module, so the same records).
  const QString path = rig.vexloStage.libraryPath();
  // LoadLibraryW adds a reference that the FreeLibrary at the end drops.
  HMODULE vexlo = LoadLibraryW(reinterpret_cast<LPCWSTR>(path.utf16()));
  QVERIFY(vexlo);
  auto lastCall = reinterpret_cast<FakeVexloLastCallFn>(GetProcAddress(vexlo, "FakeVexloLastCall"));
  auto callCount =
      reinterpret_cast<FakeVexloCallCountFn>(GetProcAddress(vexlo, "FakeVexloCallCount"));
  QCOMPARE(callCount(), 1);
  const FakeVexloCall* call = lastCall();
  QCOMPARE(call->input.kind, 4);
  QCOMPARE(call->input.width, kW);
  QCOMPARE(call->input.height, kH);
  // The input stride is 640 * 2 = 1,280 bytes, and the output stride is 640 * 3 = 1,920.
  QCOMPARE(call->input.stride, kW * 2);
  QCOMPARE(call->input.bitsPerPixel, 16);
  // The fake library records whether the input data sits on a 16-byte boundary.
  QVERIFY(call->inputAligned);
  QCOMPARE(call->output.kind, 1);
  QCOMPARE(call->output.height, -kH);  // bottom-up RGB
  QCOMPARE(call->output.stride, kW * 3);
  QCOMPARE(call->output.bitsPerPixel, 24);
  FreeLibrary(vexlo);
}

QTEST_GUILESS_MAIN(TestNimTransform)
#include "test_nim_transform.moc"
