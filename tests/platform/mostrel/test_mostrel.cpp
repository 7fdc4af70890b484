// The video information library: basic information, fitted thumbnails,
// failure statuses, loading by name and interrupting a read.
#include <Mostrel.h>
#include <windows.h>

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

#include "VideoFixture.h"

namespace {

struct Read {
  HRESULT status = S_FALSE;
  MIMediaBasicInfo info{};
  HGLOBAL dib = nullptr;
};

Read readVideo(const QString& path, int boxWidth, int boxHeight) {
  Read read;
  read.info.cbSize = sizeof(MIMediaBasicInfo);
  read.dib = MIGetMediaObjectBasicInfo2(win32::wptr(path), &read.info, boxWidth, boxHeight,
                                        &read.status);
  return read;
}

BITMAPINFOHEADER headerOf(HGLOBAL dib) {
  BITMAPINFOHEADER header{};
  const void* bytes = GlobalLock(dib);
  if (bytes)
    std::memcpy(&header, bytes, sizeof header);
  GlobalUnlock(dib);
  return header;
}

int stopNow(void*) { return 1; }

int stopWhenAsked(void* flag) {
  return static_cast<std::atomic_bool*>(flag)->load() ? 1 : 0;
}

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

 private:
  QTemporaryDir m_dir;
};

void TestMostrel::initTestCase() {
  QVERIFY(m_dir.isValid());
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

  QTest::newRow("4:3 mp4 in 128 box") << "a.mp4" << 320 << 240 << 0 << 0 << 128 << 4 << 3 << 128 << 96;
  QTest::newRow("16:9 mkv in 256 box") << "b.mkv" << 640 << 360 << 0 << 0 << 256 << 16 << 9 << 256 << 144;
  QTest::newRow("portrait avi in 256 box") << "c.avi" << 480 << 640 << 0 << 0 << 256 << 3 << 4 << 192 << 256;
  QTest::newRow("non-square pixels") << "d.mp4" << 352 << 288 << 12 << 11 << 128 << 4 << 3 << 128 << 96;
  QTest::newRow("small video is not enlarged") << "e.mp4" << 64 << 48 << 0 << 0 << 256 << 4 << 3 << 64 << 48;
  QTest::newRow("box 0 keeps display size") << "f.mp4" << 320 << 240 << 0 << 0 << 0 << 4 << 3 << 320 << 240;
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
  QCOMPARE(header.biHeight, LONG(45));
  QCOMPARE(header.biPlanes, WORD(1));
  QCOMPARE(header.biBitCount, WORD(24));
  QCOMPARE(header.biCompression, DWORD(BI_RGB));
  QCOMPARE(header.biClrUsed, DWORD(0));
  QCOMPARE(header.biSizeImage, DWORD(228 * 45));
  QCOMPARE(GlobalSize(read.dib), SIZE_T(40 + 228 * 45));

  // The pattern's luma rises to the right and downwards; bottom-up storage
  // puts the darker top-left corner in the last stored row.
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(read.dib));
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
  QString path = m_dir.filePath(QStringLiteral("missing.mp4"));
  if (kind == QLatin1String("text")) {
    path = m_dir.filePath(QStringLiteral("notes.mp4"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
  } else if (kind == QLatin1String("empty")) {
    path.clear();
  }
  MIMediaBasicInfo info{};
  info.cbSize = kind == QLatin1String("size") ? 0 : sizeof info;
  HRESULT result = S_FALSE;
  HGLOBAL dib = MIGetMediaObjectBasicInfo2(win32::wptr(path),
                                           kind == QLatin1String("null") ? nullptr : &info,
                                           128, 128, &result);
  QVERIFY(!dib);
  QCOMPARE(result, HRESULT(status));
  QCOMPARE(info.width, LONG(0));
  QCOMPARE(info.duration, LONG(0));
}

void TestMostrel::loadsByNameFromProgramFolder() {
  HMODULE module = LoadLibraryW(u"Mostrel.dll");
  QVERIFY(module);
  for (const char* name : {"VideoPlugin_Initialize", "VideoPlugin_UnInitialize",
                           "MIGetMediaObjectBasicInfo2", "MIFreeRawImage",
                           "MISetInterruptCallback"})
    QVERIFY2(GetProcAddress(module, name), name);
  QVERIFY(FreeLibrary(module));
}

void TestMostrel::interruptBeforeReadAborts() {
  const QString path = m_dir.filePath(QStringLiteral("interrupt.mp4"));
  QVERIFY(videofixture::write(path));
  MISetInterruptCallback(&stopNow, nullptr);
  Read stopped = readVideo(path, 64, 64);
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
  const QString url = QStringLiteral("http://127.0.0.1:%1/stalled.mp4").arg(server.serverPort());

  std::atomic_bool stop{false};
  std::atomic_bool finished{false};
  HRESULT status = S_FALSE;
  std::thread reader([&] {
    MISetInterruptCallback(&stopWhenAsked, &stop);
    status = readVideo(url, 64, 64).status;
    MISetInterruptCallback(nullptr, nullptr);
    finished = true;
  });
  QTest::qWait(300);
  QVERIFY(!finished);
  stop = true;
  QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
  reader.join();
  QCOMPARE(status, E_ABORT);
}

QTEST_MAIN(TestMostrel)
#include "test_mostrel.moc"
