// The video information reader: counted loading of the library, reads
// through a scripted library and the real one, BMP bytes, the URL test.
#include <windows.h>

#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "IngestTestSupport.h"
#include "VideoBasicInfo.h"
#include "VideoFixture.h"
#include "VideoLibrary.h"

namespace {

typedef void (*ConfigureFn)(int, HRESULT);
typedef void (*CountsFn)(int*, int*, int*);

struct Counts {
  int initialized = 0;
  int uninitialized = 0;
  int freed = 0;
};

// Counts of the scripted library; call while it is loaded.
Counts fakeCounts() {
  Counts counts;
  auto get = reinterpret_cast<CountsFn>(GetProcAddress(videolib::module(), "FakeMostrel_Counts"));
  if (get)
    get(&counts.initialized, &counts.uninitialized, &counts.freed);
  return counts;
}

void configureFake(int returnDib, HRESULT status) {
  auto configure =
      reinterpret_cast<ConfigureFn>(GetProcAddress(videolib::module(), "FakeMostrel_Configure"));
  if (configure)
    configure(returnDib, status);
}

HGLOBAL dibClaiming(DWORD sizeImage, SIZE_T pixelBytes) {
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + pixelBytes);
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = 10;
  header.biHeight = 10;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = sizeImage;
  std::memcpy(GlobalLock(dib), &header, sizeof header);
  GlobalUnlock(dib);
  return dib;
}

quint32 le32(const QByteArray& bytes, int offset) {
  quint32 value = 0;
  std::memcpy(&value, bytes.constData() + offset, 4);
  return value;
}

}  // namespace

class TestVideoBasicInfo : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void libraryStaysLoadedWhileReferenced();
  void referenceCountUnderConcurrentUse();
  void readWithoutLibraryLeavesEverythingCleared();
  void readWithScriptedLibrary_data();
  void readWithScriptedLibrary();
  void libraryWithoutEntryPointFails();
  void readsRealVideoWithArtist();
  void cancelAbandonsStalledRead();
  void dibToBmpBytes();
  void dibToBmpBytesRefusesShortDib();
  void urlTest_data();
  void urlTest();

 private:
  QTemporaryDir m_dir;
};

void TestVideoBasicInfo::initTestCase() {
  QVERIFY(m_dir.isValid());
}

void TestVideoBasicInfo::cleanup() {
  QCOMPARE(videolib::referenceCount(), 0);
  QVERIFY(!videolib::module());
}

void TestVideoBasicInfo::libraryStaysLoadedWhileReferenced() {
  QVERIFY(ingesttest::useProgramFolder(m_dir.filePath("full"),
                                       ingesttest::fakeLibrary("libFakeMostrelFull.so")));
  VideoLibInit();
  VideoLibInit();
  QVERIFY(videolib::module());
  QCOMPARE(fakeCounts().initialized, 1);
  VideoLibUninit();
  QVERIFY(videolib::module());
  QCOMPARE(fakeCounts().uninitialized, 0);
  // The fake keeps its counts in memory: look at them through a second
  // load of the same file, which keeps the module mapped.
  HMODULE watcher = LoadLibraryW(win32::wptr(m_dir.filePath("full/Mostrel.dll")));
  QVERIFY(watcher);
  VideoLibUninit();
  QVERIFY(!videolib::module());
  int initialized = 0, uninitialized = 0, freed = 0;
  reinterpret_cast<CountsFn>(GetProcAddress(watcher, "FakeMostrel_Counts"))(
      &initialized, &uninitialized, &freed);
  QCOMPARE(initialized, 1);
  QCOMPARE(uninitialized, 1);
  FreeLibrary(watcher);
}

// Threads taking and giving back references at once never load or free the
// library twice: every initialisation is matched by one uninitialisation.
void TestVideoBasicInfo::referenceCountUnderConcurrentUse() {
  QVERIFY(ingesttest::useProgramFolder(m_dir.filePath("concurrent"),
                                       ingesttest::fakeLibrary("libFakeMostrelFull.so")));
  HMODULE watcher = LoadLibraryW(win32::wptr(m_dir.filePath("concurrent/Mostrel.dll")));
  QVERIFY(watcher);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 2000; ++i) {
        VideoLibInit();
        VideoLibUninit();
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  QCOMPARE(videolib::referenceCount(), 0);
  QVERIFY(!videolib::module());
  int initialized = 0, uninitialized = 0, freed = 0;
  reinterpret_cast<CountsFn>(GetProcAddress(watcher, "FakeMostrel_Counts"))(
      &initialized, &uninitialized, &freed);
  QVERIFY(initialized >= 1);
  QCOMPARE(uninitialized, initialized);
  FreeLibrary(watcher);
}

void TestVideoBasicInfo::readWithoutLibraryLeavesEverythingCleared() {
  QVERIFY(ingesttest::useProgramFolder(m_dir.filePath("none"), QString()));
  VideoBasicInfo info;
  info.width = 7;
  info.artist = QStringLiteral("stale");
  const int before = videolib::referenceCount();
  QCOMPARE(info.ReadFileWithThumbnail(m_dir.filePath("any.mp4"), 128, 128), CO_E_DLLNOTFOUND);
  QCOMPARE(videolib::referenceCount(), before);
  QCOMPARE(info.width, 0);
  QCOMPARE(info.height, 0);
  QCOMPARE(info.duration, 0);
  QCOMPARE(info.extraValue, 0);
  QCOMPARE(info.aspectRatioX, 0);
  QCOMPARE(info.aspectRatioY, 0);
  QCOMPARE(info.year, 0);
  QVERIFY(info.thumbnail.isEmpty());
  QVERIFY(info.artist.isEmpty());
  QVERIFY(info.genre.isEmpty());
}

void TestVideoBasicInfo::readWithScriptedLibrary_data() {
  QTest::addColumn<int>("returnDib");
  QTest::addColumn<int>("libraryStatus");
  QTest::addColumn<int>("result");
  QTest::addColumn<int>("thumbnailBytes");
  QTest::newRow("picture") << 1 << int(E_FAIL) << 0 << 1054;
  QTest::newRow("no picture, library status") << 0 << int(0x80070002) << int(0x80070002) << 0;
}

void TestVideoBasicInfo::readWithScriptedLibrary() {
  QFETCH(int, returnDib);
  QFETCH(int, libraryStatus);
  QFETCH(int, result);
  QFETCH(int, thumbnailBytes);
  QVERIFY(ingesttest::useProgramFolder(m_dir.filePath("scripted"),
                                       ingesttest::fakeLibrary("libFakeMostrelFull.so")));
  VideoLibInit();  // keeps the fake loaded to script it
  configureFake(returnDib, HRESULT(libraryStatus));
  VideoBasicInfo info;
  QCOMPARE(info.ReadFileWithThumbnail(m_dir.filePath("scripted.mp4"), 128, 128), HRESULT(result));
  QCOMPARE(info.thumbnail.size(), thumbnailBytes);
  QCOMPARE(info.width, 640);
  QCOMPARE(info.height, 480);
  QCOMPARE(info.aspectRatioX, 4);
  QCOMPARE(info.aspectRatioY, 3);
  QCOMPARE(info.duration, 12345);
  QCOMPARE(info.extraValue, 25000);
  QCOMPARE(fakeCounts().freed, 1);  // also a null picture is handed back
  configureFake(1, S_OK);
  VideoLibUninit();
}

void TestVideoBasicInfo::libraryWithoutEntryPointFails() {
  QVERIFY(ingesttest::useProgramFolder(m_dir.filePath("partial"),
                                       ingesttest::fakeLibrary("libFakeMostrelPartial.so")));
  VideoBasicInfo info;
  QCOMPARE(info.ReadFileWithThumbnail(m_dir.filePath("partial.mp4"), 128, 128), E_FAIL);
  QCOMPARE(info.width, 0);
  QVERIFY(info.thumbnail.isEmpty());
}

void TestVideoBasicInfo::readsRealVideoWithArtist() {
  ingesttest::useBuildProgramFolder();
  videofixture::VideoParams params;
  params.artist = QStringLiteral("Ada Quill");
  const QString path = m_dir.filePath(QStringLiteral("artist.mp4"));
  QVERIFY(videofixture::write(path, params));
  VideoBasicInfo info;
  QCOMPARE(info.ReadFileWithThumbnail(path, 128, 128), S_OK);
  QCOMPARE(info.width, 320);
  QCOMPARE(info.height, 240);
  QCOMPARE(info.aspectRatioX, 4);
  QCOMPARE(info.aspectRatioY, 3);
  QVERIFY(qAbs(info.duration - 1000) <= 150);
  QCOMPARE(info.artist, QStringLiteral("Ada Quill"));
  QVERIFY(info.genre.isEmpty());
  QImage thumbnail;
  QVERIFY(thumbnail.loadFromData(info.thumbnail, "BMP"));
  QCOMPARE(thumbnail.size(), QSize(128, 96));
}

// The read waits on a server that never answers until its cancel flag is
// raised from another thread.
void TestVideoBasicInfo::cancelAbandonsStalledRead() {
  ingesttest::useBuildProgramFolder();
  QTcpServer server;
  QVERIFY(server.listen(QHostAddress::LocalHost));
  const QString url = QStringLiteral("http://127.0.0.1:%1/v.mp4").arg(server.serverPort());
  std::atomic_bool cancel{false};
  std::atomic_bool finished{false};
  HRESULT result = S_OK;
  std::thread reader([&] {
    VideoBasicInfo info;
    result = info.ReadFileWithThumbnail(url, 64, 64, &cancel);
    finished = true;
  });
  QTest::qWait(300);
  QVERIFY(!finished);
  cancel = true;
  QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
  reader.join();
  QCOMPARE(result, E_ABORT);
}

void TestVideoBasicInfo::dibToBmpBytes() {
  QByteArray untouched("keep");
  QVERIFY(!DibToBmpBytes(nullptr, &untouched));
  QCOMPARE(untouched, QByteArray("keep"));

  HGLOBAL dib = dibClaiming(1000, 1000);
  QByteArray bytes("xy");  // appended to, not replaced
  QVERIFY(DibToBmpBytes(dib, &bytes));
  QCOMPARE(bytes.size(), 2 + 1054);
  const QByteArray bmp = bytes.mid(2);
  QVERIFY(bmp.startsWith("BM"));
  QCOMPARE(le32(bmp, 2), quint32(1054));
  QCOMPARE(le32(bmp, 6), quint32(0));
  QCOMPARE(le32(bmp, 10), quint32(54));
  QCOMPARE(le32(bmp, 14), quint32(40));
  QVERIFY(GlobalSize(dib));  // not freed
  GlobalFree(dib);
}

// A header that claims more pixel bytes than the block holds must not make
// the copy read past the block.
void TestVideoBasicInfo::dibToBmpBytesRefusesShortDib() {
  HGLOBAL dib = dibClaiming(100000, 1000);
  QByteArray bytes;
  QVERIFY(!DibToBmpBytes(dib, &bytes));
  QVERIFY(bytes.isEmpty());
  GlobalFree(dib);
}

void TestVideoBasicInfo::urlTest_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("result");
  QTest::newRow("http scheme") << "http://host/v.mp4" << 1;
  QTest::newRow("http further on") << "proxy?u=http://host/v.mp4" << 1;
  QTest::newRow("upper-case scheme") << "HTTP://host/v.mp4" << 0;
  QTest::newRow("secure http") << "https://host/v.mp4" << 0;
  QTest::newRow("local path") << "/home/u/Videos/v.mp4" << 0;
}

void TestVideoBasicInfo::urlTest() {
  QFETCH(QString, path);
  QFETCH(int, result);
  QString text = path;
  QCOMPARE(vCheckAndAdjustURLFile(text), result);
  QCOMPARE(text, path);
}

QTEST_MAIN(TestVideoBasicInfo)
#include "test_video_basic_info.moc"
