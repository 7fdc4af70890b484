// The video information reader: counted loading of the library, reads
// through a scripted library and the real one, BMP bytes, the URL test.
#include <windows.h>

#include <QImage>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "CrowdedProcessor.h"
#include "event_wait.h"
#include "IngestTestSupport.h"
#include "VideoBasicInfo.h"
#include "VideoFixture.h"
#include "ingest/VideoLibraryModule.h"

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
  if (get) get(&counts.initialized, &counts.uninitialized, &counts.freed);
  return counts;
}

void configureFake(int returnDib, HRESULT status) {
  auto configure =
      reinterpret_cast<ConfigureFn>(GetProcAddress(videolib::module(), "FakeMostrel_Configure"));
  if (configure) configure(returnDib, status);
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

// Refuses the first request at once (the video library gives up on it) and
// never answers any later one: the artist read that follows stalls.
class RefuseThenStallServer : public QObject {
 public:
  RefuseThenStallServer() {
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_connections++ == 0)
          connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->write(
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                "Connection: close\r\n\r\n");
            socket->disconnectFromHost();
          });
      }
    });
  }
  QString url() const {
    return QStringLiteral("http://127.0.0.1:%1/v.mp4").arg(m_server.serverPort());
  }
  int connections() const { return m_connections; }

 private:
  QTcpServer m_server;
  int m_connections = 0;
};

// A URL read of the video library ends by itself after this long.
constexpr int kUrlReadLimitMs = 10000;

// Reads url (or a file) on a thread of its own while the test's event loop
// serves, raising the read's cancel flag once cancelWhen holds (never when
// it is empty). The milliseconds the read took from the cancel (from its
// start when there is none), or -1 when it had not ended after waitMs.
qint64 timedRead(const QString& url, const std::function<bool()>& cancelWhen, int waitMs) {
  struct Flags {
    std::atomic_bool cancel{false};
    std::atomic_bool finished{false};
  };
  // Shared with the reader, which a read that never ends leaves running.
  auto flags = std::make_shared<Flags>();
  const bool cancellable = bool(cancelWhen);
  QElapsedTimer clock;
  clock.start();
  std::thread([flags, url, cancellable] {
    VideoBasicInfo info;
    info.ReadFileWithThumbnail(url, 64, 64, cancellable ? &flags->cancel : nullptr);
    flags->finished = true;
  }).detach();
  if (cancellable) {
    // Cancelled when the moment comes, or at the end of the wait at the latest.
    static_cast<void>(QTest::qWaitFor(cancelWhen, waitMs));
    flags->cancel = true;
    clock.restart();
  }
  const bool finished = QTest::qWaitFor([&] { return flags->finished.load(); }, waitMs);
  return finished ? clock.elapsed() : -1;
}

// Processor time of every thread of this process so far, in seconds.
// The tag reader processes this process has started that have not ended.
QList<pid_t> tagReaders() {
  QList<pid_t> readers;
  const QDir proc(QStringLiteral("/proc"));
  for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(proc.filePath(entry + QStringLiteral("/stat")));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // pid (name) state ppid ...
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    const QByteArray name = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    const bool ended = !fields.isEmpty() && fields.at(0) == "Z";
    if (name.startsWith("TolvaneTagRead") && !ended && fields.size() > 1 &&
        fields.at(1).toInt() == getpid())
      readers << pid_t(entry.toInt());
  }
  return readers;
}

double ownCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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
  void fileThatBreaksTheTagLibraryCostsOnlyItsArtist_data();
  void fileThatBreaksTheTagLibraryCostsOnlyItsArtist();
  void starvedReaderStillAnswers();
  void cancelAbandonsStalledRead();
  void stalledArtistReadEndsAtCancel();
  void stalledArtistReadEndsAtTimeLimit();
  void dibToBmpBytes();
  void dibToBmpBytesRefusesShortDib();
  void urlTest_data();
  void urlTest();

 private:
  QTemporaryDir m_dir;
};

void TestVideoBasicInfo::initTestCase() { QVERIFY(m_dir.isValid()); }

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
  reinterpret_cast<CountsFn>(GetProcAddress(watcher, "FakeMostrel_Counts"))(&initialized,
                                                                            &uninitialized, &freed);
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
  for (std::thread& thread : threads) thread.join();
  QCOMPARE(videolib::referenceCount(), 0);
  QVERIFY(!videolib::module());
  int initialized = 0, uninitialized = 0, freed = 0;
  reinterpret_cast<CountsFn>(GetProcAddress(watcher, "FakeMostrel_Counts"))(&initialized,
                                                                            &uninitialized, &freed);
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
  params.artist = QString::fromUtf8("Ada Quill \xc3\x98stby");
  const QString path = m_dir.filePath(QStringLiteral("artist.mp4"));
  QVERIFY(videofixture::write(path, params));
  VideoBasicInfo info;
  QCOMPARE(info.ReadFileWithThumbnail(path, 128, 128), S_OK);
  QCOMPARE(info.width, 320);
  QCOMPARE(info.height, 240);
  QCOMPARE(info.aspectRatioX, 4);
  QCOMPARE(info.aspectRatioY, 3);
  QVERIFY(qAbs(info.duration - 1000) <= 150);
  QCOMPARE(info.artist, params.artist);
  QVERIFY(info.genre.isEmpty());
  QImage thumbnail;
  QVERIFY(thumbnail.loadFromData(info.thumbnail, "BMP"));
  QCOMPARE(thumbnail.size(), QSize(128, 96));
}

// Damaged video files found by fuzzing: on the first the tag library
// divides by zero, on the second it spins for ever. Either once took the
// whole process with it (a folder scan crashed or stalled); now the read
// ends, and the next file's artist is read as before.
void TestVideoBasicInfo::fileThatBreaksTheTagLibraryCostsOnlyItsArtist_data() {
  QTest::addColumn<QString>("file");
  QTest::newRow("crashes it") << QStringLiteral("tag-library-crash.flv");
  QTest::newRow("spins in it") << QStringLiteral("tag-library-spin.flv");
}

void TestVideoBasicInfo::fileThatBreaksTheTagLibraryCostsOnlyItsArtist() {
  QFETCH(QString, file);
  ingesttest::useBuildProgramFolder();
  const QString damaged = QStringLiteral(INGEST_TEST_DATA_DIR "/") + file;
  // The library spins for about a minute of processor time: judged by this
  // process's own processor time, which a busy machine does not stretch.
  const double cpuBefore = ownCpuSeconds();
  QVERIFY2(timedRead(damaged, {}, 120000) >= 0, "still reading the damaged file after 120 s");
  const double cpuSpent = ownCpuSeconds() - cpuBefore;
  QVERIFY2(cpuSpent < 10, qPrintable(QStringLiteral("%1 s of processor time").arg(cpuSpent)));

  videofixture::VideoParams params;
  params.artist = QStringLiteral("Ada Quill");
  const QString good = m_dir.filePath(QStringLiteral("after-damaged.mp4"));
  QVERIFY(videofixture::write(good, params));
  VideoBasicInfo info;
  QCOMPARE(info.ReadFileWithThumbnail(good, 64, 64), S_OK);
  QCOMPARE(info.artist, params.artist);
}

// A reader started by an idle-priority thread (a folder scan) on a busy
// machine waits long for its turns. Its file read once ran out its wall-time
// limit (30 s) while it waited, and the artist was lost; the limit is for
// waits on a disk or a server, not for waits on a processor.
void TestVideoBasicInfo::starvedReaderStillAnswers() {
  ingesttest::useBuildProgramFolder();
  videofixture::VideoParams params;
  params.artist = QStringLiteral("Ada Quill");
  const QString path = m_dir.filePath(QStringLiteral("starved.mp4"));
  QVERIFY(videofixture::write(path, params));
  {
    VideoBasicInfo warmUp;  // leaves a reader waiting in the pool
    QCOMPARE(warmUp.ReadFileWithThumbnail(path, 64, 64), S_OK);
  }
  const QList<pid_t> readers = tagReaders();
  QVERIFY(!readers.isEmpty());
  const sched_param idle{};
  QString artist;
  std::thread read;
  {
    CrowdedProcessor crowded(32, false);
    for (pid_t reader : readers)
      QVERIFY(crowded.pin(reader) && sched_setscheduler(reader, SCHED_IDLE, &idle) == 0);
    read = std::thread([&] {
      VideoBasicInfo info;
      info.ReadFileWithThumbnail(path, 64, 64);
      artist = info.artist;
    });
    // Past the wall-time limit of a file read, with the reader starved.
    QTest::qWait(35000);
  }
  read.join();
  QCOMPARE(artist, params.artist);
  // The starved readers cannot be given their priority back: they end, and
  // the next read starts a reader of its own.
  for (pid_t reader : readers) ::kill(reader, SIGKILL);
  QVERIFY(QTest::qWaitFor([] { return tagReaders().isEmpty(); }, 60000));
  VideoBasicInfo after;
  QCOMPARE(after.ReadFileWithThumbnail(path, 64, 64), S_OK);
  QCOMPARE(after.artist, params.artist);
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
  QTRY_VERIFY_WITH_TIMEOUT(finished, testsupport::kEventWaitMs);
  reader.join();
  QCOMPARE(result, E_ABORT);
}

// The artist read after the video library gave up on a URL also ends at
// the cancel.
void TestVideoBasicInfo::stalledArtistReadEndsAtCancel() {
  ingesttest::useBuildProgramFolder();
  RefuseThenStallServer server;
  const qint64 took = timedRead(
      server.url(), [&server] { return server.connections() >= 2; }, testsupport::kEventWaitMs);
  QVERIFY2(server.connections() >= 2, "the artist read never reached the server");
  // The cancel is raised as the artist read reaches the server: without it
  // the read would end at the limit of a URL read (or later, on a busy
  // machine), so ending well before that is ending at the cancel.
  QVERIFY2(took >= 0 && took < kUrlReadLimitMs - 1000, qPrintable(QString::number(took)));
}

// Without a cancel the artist read of a stalled server still ends, after
// the time limit.
void TestVideoBasicInfo::stalledArtistReadEndsAtTimeLimit() {
  ingesttest::useBuildProgramFolder();
  RefuseThenStallServer server;
  const qint64 took = timedRead(server.url(), {}, kUrlReadLimitMs + testsupport::kEventWaitMs);
  QVERIFY2(server.connections() >= 2, "the artist read never reached the server");
  QVERIFY2(took >= 0, "still reading long after the limit of a URL read");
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
