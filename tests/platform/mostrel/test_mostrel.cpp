// The video information library: basic information, fitted thumbnails,
// failure statuses, loading by name and interrupting a read.
#include <Mostrel.h>
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMap>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "event_wait.h"
#include "VideoFixture.h"

namespace {

// The tests use the initial S_FALSE to mean "no result yet". A non-null dib belongs to the caller
// until it is passed to MIFreeRawImage.
struct Read {
  HRESULT status = S_FALSE;
  MIMediaBasicInfo info{};
  HGLOBAL dib = nullptr;
};

Read readVideo(const QString& path, int boxWidth, int boxHeight) {
  Read read;
  // cbSize must be set before the call; failureStatuses expects E_INVALIDARG when it is 0.
  read.info.cbSize = sizeof(MIMediaBasicInfo);
  read.dib =
      MIGetMediaObjectBasicInfo2(win32::wptr(path), &read.info, boxWidth, boxHeight, &read.status);
  return read;
}

// Copies the 40-byte header from the start of the block. A block that cannot be locked yields an
// all-zero header.
BITMAPINFOHEADER headerOf(HGLOBAL dib) {
  BITMAPINFOHEADER header{};
  const void* bytes = GlobalLock(dib);
  if (bytes) std::memcpy(&header, bytes, sizeof header);
  GlobalUnlock(dib);
  return header;
}

// Interrupt callbacks: a non-zero return asks the read to stop, and this one asks at once.
int stopNow(void*) { return 1; }

// The flag is atomic because the test thread sets it while the reading thread polls it.
int stopWhenAsked(void* flag) { return static_cast<std::atomic_bool*>(flag)->load() ? 1 : 0; }

}  // namespace

class TestMostrel : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void readsInformationAndFittedThumbnail_data();
  void readsInformationAndFittedThumbnail();
  void thumbnailIsBottomUpPackedDib();
  void failureStatuses_data();
  void failureStatuses();
  void loadsByNameFromProgramFolder();
  void interruptBeforeReadAborts();
  void interruptAbandonsStalledNetworkRead();
  void namedPipeIsRefusedAtOnce();
  void geometryMatchesFfprobe_data();
  void geometryMatchesFfprobe();

 private:
  // Holds every file the tests write; QTemporaryDir removes it together with the test object.
  QTemporaryDir m_dir;
};

void TestMostrel::initTestCase() {
  QVERIFY(m_dir.isValid());
  // Every later test reads only after this initialisation has succeeded.
  QCOMPARE(VideoPlugin_Initialize(), S_OK);
}

void TestMostrel::readsInformationAndFittedThumbnail_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("sarX");
  QTest::addColumn<int>("sarY");
  QTest::addColumn<int>("box");
  QTest::addColumn<int>("aspectX");
  QTest::addColumn<int>("aspectY");
  QTest::addColumn<int>("thumbWidth");
  QTest::addColumn<int>("thumbHeight");

  // 320 × 240 in a 128 box scales by 128 / 320 = 0.4 to 128 × 96, and 320:240 reduces to 4:3.
  QTest::newRow("4:3 mp4 in 128 box")
      << "a.mp4" << 320 << 240 << 0 << 0 << 128 << 4 << 3 << 128 << 96;
  QTest::newRow("16:9 mkv in 256 box")
      << "b.mkv" << 640 << 360 << 0 << 0 << 256 << 16 << 9 << 256 << 144;
  // In a portrait video the height limits the scale: 256 / 640 = 0.4 gives 192 × 256.
  QTest::newRow("portrait avi in 256 box")
      << "c.avi" << 480 << 640 << 0 << 0 << 256 << 3 << 4 << 192 << 256;
  // 720 x 32 / 27 = 853.3: rounding the stretched width first gives 853:480.
  QTest::newRow("non-square pixels")
      << "d.mp4" << 720 << 480 << 32 << 27 << 128 << 16 << 9 << 128 << 72;
  // With the expected 15:11 ratio, the thumbnail height is 128 × 11 / 15 = 93.9, listed as 93.
  QTest::newRow("non-square pixels, no simple ratio")
      << "d2.mp4" << 720 << 576 << 12 << 11 << 128 << 15 << 11 << 128 << 93;
  // A backslash is an ordinary character of a file name here.
  QTest::newRow("backslash in the name")
      << "back\\slash.mp4" << 320 << 240 << 0 << 0 << 128 << 4 << 3 << 128 << 96;
  QTest::newRow("small video is not enlarged")
      << "e.mp4" << 64 << 48 << 0 << 0 << 256 << 4 << 3 << 64 << 48;
  QTest::newRow("box 0 keeps display size")
      << "f.mp4" << 320 << 240 << 0 << 0 << 0 << 4 << 3 << 320 << 240;
}

void TestMostrel::readsInformationAndFittedThumbnail() {
  QFETCH(QString, file);
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(int, sarX);
  QFETCH(int, sarY);
  QFETCH(int, box);
  QFETCH(int, aspectX);
  QFETCH(int, aspectY);
  QFETCH(int, thumbWidth);
  QFETCH(int, thumbHeight);

  videofixture::VideoParams params;
  params.width = width;
  params.height = height;
  params.sampleAspectX = sarX;
  params.sampleAspectY = sarY;
  // 20 frames at 10 fps last 2000 ms, which is the duration checked below within 150 ms. The frame
  // rate is expected as 10000 for these 10 fps.
  params.frames = 20;
  params.framesPerSecond = 10;
  const QString path = m_dir.filePath(file);
  QVERIFY(videofixture::write(path, params));

  Read read = readVideo(path, box, box);
  QCOMPARE(read.status, S_OK);
  QVERIFY(read.dib);
  QCOMPARE(read.info.cbSize, DWORD(28));
  QCOMPARE(read.info.width, LONG(width));
  QCOMPARE(read.info.height, LONG(height));
  QCOMPARE(read.info.aspectRatioX, LONG(aspectX));
  QCOMPARE(read.info.aspectRatioY, LONG(aspectY));
  QVERIFY2(qAbs(read.info.duration - 2000) <= 150, qPrintable(QString::number(read.info.duration)));
  QCOMPARE(read.info.frameRate, LONG(10000));
  const BITMAPINFOHEADER header = headerOf(read.dib);
  QCOMPARE(header.biWidth, LONG(thumbWidth));
  QCOMPARE(header.biHeight, LONG(thumbHeight));
  MIFreeRawImage(read.dib);
}

void TestMostrel::thumbnailIsBottomUpPackedDib() {
  const QString path = m_dir.filePath(QStringLiteral("layout.mp4"));
  videofixture::VideoParams params;
  params.width = 100;  // a row of 300 bytes pads to 300, of 75 x 3 = 225 to 228
  params.height = 60;
  QVERIFY(videofixture::write(path, params));
  Read read = readVideo(path, 75, 75);
  QCOMPARE(read.status, S_OK);
  const BITMAPINFOHEADER header = headerOf(read.dib);
  QCOMPARE(header.biSize, DWORD(40));
  QCOMPARE(header.biWidth, LONG(75));
  // 100 × 60 fitted into a 75 box scales by 0.75 to 75 × 45.
  QCOMPARE(header.biHeight, LONG(45));
  QCOMPARE(header.biPlanes, WORD(1));
  QCOMPARE(header.biBitCount, WORD(24));
  QCOMPARE(header.biCompression, DWORD(BI_RGB));
  QCOMPARE(header.biClrUsed, DWORD(0));
  // The block holds just the 40-byte header and 45 rows of the padded 228-byte stride, with no
  // colour table between them.
  QCOMPARE(header.biSizeImage, DWORD(228 * 45));
  QCOMPARE(GlobalSize(read.dib), SIZE_T(40 + 228 * 45));

  // The pattern's luma rises to the right and downwards; bottom-up storage
  // puts the darker top-left corner in the last stored row.
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(read.dib));
  // Row 44 is the last of the 45 stored rows and lies 44 strides past the header. A row's first
  // three bytes are its left pixel's blue, green and red.
  const BYTE* lastRow = bytes + 40 + 228 * 44;
  const BYTE* firstRow = bytes + 40;
  const int topLeft = lastRow[0] + lastRow[1] + lastRow[2];
  const int bottomLeft = firstRow[0] + firstRow[1] + firstRow[2];
  QVERIFY2(topLeft < bottomLeft, qPrintable(QStringLiteral("%1 %2").arg(topLeft).arg(bottomLeft)));
  GlobalUnlock(read.dib);
  MIFreeRawImage(read.dib);
}

void TestMostrel::failureStatuses_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("status");
  QTest::newRow("missing file") << "missing" << int(0x80070002);
  QTest::newRow("not a video") << "text" << int(E_FAIL);
  QTest::newRow("empty path") << "empty" << int(E_INVALIDARG);
  QTest::newRow("record size unset") << "size" << int(E_INVALIDARG);
  QTest::newRow("null record") << "null" << int(E_POINTER);
}

void TestMostrel::failureStatuses() {
  QFETCH(QString, kind);
  QFETCH(int, status);
  // Every row starts from a file that is never created; only the text and empty rows change the
  // path.
  QString path = m_dir.filePath(QStringLiteral("missing.mp4"));
  if (kind == QLatin1String("text")) {
    path = m_dir.filePath(QStringLiteral("notes.mp4"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 4096 bytes of text behind a video extension, so the content must be judged, not the name.
    file.write(QByteArray(4096, 'x'));
  } else if (kind == QLatin1String("empty")) {
    path.clear();
  }
  MIMediaBasicInfo info{};
  info.cbSize = kind == QLatin1String("size") ? 0 : sizeof info;
  HRESULT result = S_FALSE;
  HGLOBAL dib = MIGetMediaObjectBasicInfo2(
      win32::wptr(path), kind == QLatin1String("null") ? nullptr : &info, 128, 128, &result);
  QVERIFY(!dib);
  QCOMPARE(result, HRESULT(status));
  QCOMPARE(info.width, LONG(0));
  QCOMPARE(info.duration, LONG(0));
}

void TestMostrel::loadsByNameFromProgramFolder() {
  // Loads the library by bare file name and requires each of the five entry points to resolve;
  // each name doubles as its failure message.
  HMODULE module = LoadLibraryW(u"Mostrel.dll");
  QVERIFY(module);
  for (const char* name :
       {"VideoPlugin_Initialize", "VideoPlugin_UnInitialize", "MIGetMediaObjectBasicInfo2",
        "MIFreeRawImage", "MISetInterruptCallback"})
    QVERIFY2(GetProcAddress(module, name), name);
  QVERIFY(FreeLibrary(module));
}

void TestMostrel::interruptBeforeReadAborts() {
  const QString path = m_dir.filePath(QStringLiteral("interrupt.mp4"));
  QVERIFY(videofixture::write(path));
  MISetInterruptCallback(&stopNow, nullptr);
  Read stopped = readVideo(path, 64, 64);
  // The callback is cleared right after the read. The next read of the same file succeeding shows
  // that the abort left no state behind.
  MISetInterruptCallback(nullptr, nullptr);
  QCOMPARE(stopped.status, E_ABORT);
  QVERIFY(!stopped.dib);

  Read again = readVideo(path, 64, 64);
  QCOMPARE(again.status, S_OK);
  MIFreeRawImage(again.dib);
}

// A server that accepts and never answers keeps FFmpeg waiting; only the
// interrupt callback gets the reading thread back.
void TestMostrel::interruptAbandonsStalledNetworkRead() {
  QTcpServer server;
  QVERIFY(server.listen(QHostAddress::LocalHost));
  // Nothing here ever answers a connection to this server, so the request for this URL gets no
  // reply.
  const QString url = QStringLiteral("http://127.0.0.1:%1/stalled.mp4").arg(server.serverPort());

  std::atomic_bool stop{false};
  std::atomic_bool finished{false};
  HRESULT status = S_FALSE;
  std::thread reader([&] {
    // The callback is installed and removed on the reading thread, around the read itself.
    MISetInterruptCallback(&stopWhenAsked, &stop);
    status = readVideo(url, 64, 64).status;
    MISetInterruptCallback(nullptr, nullptr);
    finished = true;
  });
  // After 300 ms the read must still be blocked, which shows it really stalls without the
  // callback.
  QTest::qWait(300);
  QVERIFY(!finished);
  stop = true;
  // Raising the flag must free the reader within kEventWaitMs. status is read only after join, so
  // the thread's write to it is visible.
  QTRY_VERIFY_WITH_TIMEOUT(finished, testsupport::kEventWaitMs);
  reader.join();
  QCOMPARE(status, E_ABORT);
}

// Opening a named pipe for reading blocks until a writer comes; the read
// must refuse it instead of waiting for good.
void TestMostrel::namedPipeIsRefusedAtOnce() {
  const QByteArray pipe = QFile::encodeName(m_dir.filePath(QStringLiteral("pipe.mp4")));
  QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
  // Atomic because the reader thread writes it while the test thread polls it; S_FALSE means no
  // result yet.
  auto status = std::make_shared<std::atomic<HRESULT>>(S_FALSE);
  std::thread reader(
      [status, path = QFile::decodeName(pipe)] { *status = readVideo(path, 64, 64).status; });
  const bool ended =
      QTest::qWaitFor([&] { return status->load() != S_FALSE; }, testsupport::kEventWaitMs);
  // If the read is still stuck in open, opening the write end without blocking releases it, so
  // join can return.
  if (!ended) ::close(::open(pipe.constData(), O_WRONLY | O_NONBLOCK));  // lets the read go on
  reader.join();
  QVERIFY2(ended, "the read waited in the pipe's open");
  QCOMPARE(status->load(), E_FAIL);
}

namespace {

// Runs a program to its end; its standard output, empty on failure.
QByteArray run(const QString& program, const QStringList& arguments) {
  // Waits up to kToolWaitMs. A timeout or a non-zero exit logs the arguments and standard error
  // and returns empty output.
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(testsupport::kToolWaitMs) || process.exitCode() != 0) {
    qWarning() << program << arguments << process.readAllStandardError();
    return QByteArray();
  }
  return process.readAllStandardOutput();
}

// "key=value" lines of ffprobe about the first video stream.
QMap<QString, QString> probe(const QString& path) {
  QMap<QString, QString> values;
  const QByteArray text =
      run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_streams", path});
  for (const QByteArray& line : text.split('\n')) {
    const int equals = line.indexOf('=');
    // Lines without '=', such as section markers, are skipped, and equals > 0 also drops lines
    // with an empty key. A repeated key keeps its last value.
    if (equals > 0)
      values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
  }
  return values;
}

// The first picture as ffmpeg shows it (turned by the display matrix),
// scaled to width x height, as top-down BGR rows.
QByteArray ffmpegPicture(const QString& path, int width, int height) {
  // "-" sends the raw frame to standard output, which run returns.
  return run("ffmpeg", {"-v", "error", "-i", path, "-frames:v", "1", "-vf",
                        QStringLiteral("scale=%1:%2").arg(width).arg(height), "-f", "rawvideo",
                        "-pix_fmt", "bgr24", "-"});
}

// Mean difference per colour value between a bottom-up 24-bit DIB and
// top-down BGR rows of the same size.
double meanDifference(HGLOBAL dib, const QByteArray& topDown) {
  const BITMAPINFOHEADER header = headerOf(dib);
  const int width = header.biWidth;
  const int height = header.biHeight;
  // A size mismatch returns a huge difference so that the caller's threshold fails.
  if (topDown.size() != width * height * 3) return 1e9;
  // DIB rows are padded to 4 bytes: width 75 gives (1800 + 31) / 32 = 57 words, a 228-byte stride.
  const int stride = ((width * 24 + 31) / 32) * 4;
  const BYTE* rows = static_cast<const BYTE*>(GlobalLock(dib)) + 40;
  qint64 sum = 0;
  for (int y = 0; y < height; ++y) {
    // Bottom-up storage puts top-down row y at stored row height - 1 - y.
    const BYTE* ours = rows + stride * (height - 1 - y);
    const uchar* theirs = reinterpret_cast<const uchar*>(topDown.constData()) + y * width * 3;
    for (int i = 0; i < width * 3; ++i) sum += qAbs(int(ours[i]) - int(theirs[i]));
  }
  GlobalUnlock(dib);
  return double(sum) / (width * height * 3);
}

}  // namespace

// Files made by the ffmpeg program: what is read must match what ffprobe
// reports, turned by the display rotation as players show it, and the
// thumbnail must look like ffmpeg's own picture of the video.
void TestMostrel::geometryMatchesFfprobe_data() {
  QTest::addColumn<QStringList>("make");
  QTest::addColumn<QString>("rotate");
  // One second of 320 × 180 at 10 fps in MPEG-4; the two rows using it are remuxed with a rotation
  // tag.
  const QStringList wide{"-f", "lavfi", "-i",   "testsrc=size=320x180:rate=10",
                         "-t", "1",     "-c:v", "mpeg4"};
  // 720 × 480 stored pixels shown at 16:9, so the displayed shape differs from the stored one.
  QTest::newRow("anamorphic MPEG-2")
      << QStringList{"-f",      "lavfi", "-i",   "testsrc=size=720x480:rate=10",
                     "-t",      "1",     "-c:v", "mpeg2video",
                     "-aspect", "16:9"}
      << QString();
  QTest::newRow("portrait phone video") << wide << "90";
  QTest::newRow("turned the other way") << wide << "270";
}

void TestMostrel::geometryMatchesFfprobe() {
  QFETCH(QStringList, make);
  QFETCH(QString, rotate);
  // Spaces in the row name become underscores so that the tag can serve as a file name.
  const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
  // The MPEG-2 row is written straight to .mpg. Rotated rows first go to a plain .mp4 that is then
  // copied with the tag.
  QString path = m_dir.filePath(tag + (rotate.isEmpty() ? ".mpg" : "_plain.mp4"));
  run("ffmpeg", QStringList{"-v", "error", "-y"} + make + QStringList{path});
  QVERIFY(QFile::exists(path));
  if (!rotate.isEmpty()) {
    const QString turned = m_dir.filePath(tag + ".mp4");
    // Stream copy keeps the encoded frames and only adds the rotate tag to the video stream's
    // metadata.
    run("ffmpeg", {"-v", "error", "-y", "-i", path, "-c", "copy", "-metadata:s:v:0",
                   "rotate=" + rotate, turned});
    path = turned;
  }
  const QMap<QString, QString> probed = probe(path);
  int width = probed.value("width").toInt();
  int height = probed.value("height").toInt();
  QStringList aspect = probed.value("display_aspect_ratio").split(':');
  QCOMPARE(aspect.size(), 2);
  // The sign is dropped because the test needs 90 for both the 90 and the 270 row.
  const int rotation = qAbs(probed.value("rotation").toInt());
  QCOMPARE(rotation, rotate.isEmpty() ? 0 : 90);
  // A quarter turn swaps the displayed axes: 320 × 180 at 16:9 is expected back as 180 × 320 at
  // 9:16.
  if (rotation == 90) {
    std::swap(width, height);
    std::swap(aspect[0], aspect[1]);
  }

  Read read = readVideo(path, 128, 128);
  QCOMPARE(read.status, S_OK);
  QCOMPARE(read.info.width, LONG(width));
  QCOMPARE(read.info.height, LONG(height));
  QCOMPARE(read.info.aspectRatioX, LONG(aspect[0].toInt()));
  QCOMPARE(read.info.aspectRatioY, LONG(aspect[1].toInt()));
  const BITMAPINFOHEADER header = headerOf(read.dib);
  // The thumbnail must be wider than tall exactly when the display ratio is.
  QCOMPARE(header.biWidth > header.biHeight, aspect[0].toInt() > aspect[1].toInt());
  // ffmpeg scales its own first picture to the thumbnail's size so the two compare pixel by pixel.
  // A mean difference under 12 per colour value passes.
  const QByteArray theirs = ffmpegPicture(path, header.biWidth, header.biHeight);
  const double difference = meanDifference(read.dib, theirs);
  QVERIFY2(difference < 12, qPrintable(QString::number(difference)));
  MIFreeRawImage(read.dib);
}

QTEST_MAIN(TestMostrel)
#include "test_mostrel.moc"
