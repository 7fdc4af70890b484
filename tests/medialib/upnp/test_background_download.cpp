// The downloader behind a browsed media list, against an HTTP server on
// loopback inside the test: what is sent, where files land, failures,
// names taken from the server, and stopping while an answer is awaited.
#include <QtTest>

#include <QBuffer>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

#include <sched.h>
#include <sys/resource.h>

#include "BackgroundDownloadFile.h"
#include "LoopbackHttpServer.h"
#include "OrvUPnPFiles.h"
#include "UPnPTestSupport.h"
#include "VideoLibrary.h"
#include "thread_priority.h"

using testsupport::currentScheduling;
using testsupport::kBackgroundScheduling;
using testsupport::Scheduling;
using testsupport::schedulingOfThreadsNamed;

namespace {

// Each wait is for an event (items handed back, a request received); the
// bound only keeps a broken run from hanging, and is generous: the worker
// runs at the lowest normal priority and gets few turns on a busy machine.
constexpr int kWaitMs = 120000;
// A server that answers nothing for this long has stalled; a sound answer on
// loopback comes in one piece long before, even to a worker that waits for
// its turn.
constexpr int kStallLimitMs = 5000;

YrlFakeEntry imageAt(const std::string& id, const std::string& title, const QString& url) {
  return mediaEntry(id, title, YRL_CLASS_IMAGE, url.toStdString(), 64, 48);
}

bool allDone(OrvUPnPFiles& list, int expected) {
  list.lockBuffer();
  QList<OrvUPnPFile*> files;
  list.copyBuffer(files);
  bool done = files.size() == expected;
  for (OrvUPnPFile* file : files) done = done && file->m_fileInfo.done;
  list.unlockBuffer();
  return done;
}

QByteArray headerOf(const QByteArray& head, const QByteArray& name) {
  for (const QByteArray& line : head.split('\n')) {
    const int colon = line.indexOf(':');
    if (colon > 0 && line.left(colon) == name) return line.mid(colon + 1).trimmed();
  }
  return QByteArray();
}

}  // namespace

class TestBackgroundDownload : public QObject {
  Q_OBJECT

 private slots:
  // The workers' video library stays loaded for the run: each worker would
  // otherwise load it afresh, many seconds on a busy machine.
  void initTestCase() { VideoLibInit(); }
  void cleanupTestCase() { VideoLibUninit(); }

  void init() {
    m_agent.reset(new YrlFakeAgent);
    m_server = m_agent->addServer("NAS");
  }
  void cleanup() { m_agent.reset(); }

  void imageIsFetchedWithPathQueryAndHeaders() {
    LoopbackHttpServer http;
    const QByteArray jpeg = jpegBytes();
    http.setRoute("/get?size=big&file=a.jpg", {200, jpeg, false});
    m_agent->setFolder(m_server, "0",
                       {imageAt("1", "Beach", http.url("/get?size=big&file=a.jpg"))});
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QTRY_VERIFY_WITH_TIMEOUT(allDone(list, 1), kWaitMs);

    OrvUPnPFile* file = list.getPhotoFile(0);
    QVERIFY(file->m_fileInfo.localPath.startsWith(list.temporaryFolder()));
    QVERIFY(file->m_fileInfo.localPath.endsWith(".jpg"));
    QFile local(file->m_fileInfo.localPath);
    QVERIFY(local.open(QIODevice::ReadOnly));
    QCOMPARE(local.readAll(), jpeg);
    QVERIFY(file->m_thumbnail.startsWith("BM"));
    QCOMPARE(file->getPixmapSmall().size(), QSize(128, 96));

    QCOMPARE(http.heads().size(), 1);
    const QByteArray head = http.heads().first();
    QVERIFY(head.startsWith("GET /get?size=big&file=a.jpg HTTP/1.1\r\n"));
    QCOMPARE(headerOf(head, "HOST"), QByteArray("127.0.0.1"));
    QCOMPARE(headerOf(head, "Pragma"), QByteArray("no-cache"));
    QCOMPARE(headerOf(head, "Cache-Control"), QByteArray("no-cache"));
    QCOMPARE(headerOf(head, "Connection"), QByteArray("close"));
    QVERIFY(headerOf(head, "Authorization").isEmpty());
  }

  // Regression: the network manager's own thread inherited the worker's
  // idle priority, so a busy machine starved every transfer, and deleting
  // the list gave up waiting for that thread and leaked it. The worker
  // itself ran at the idle policy, under which a busy machine starves it
  // too: it runs at the lowest normal priority.
  void transfersDoNotRunAtBackgroundPriority() {
    LoopbackHttpServer http;
    http.setRoute("/a.jpg", {200, jpegBytes(), false});
    m_agent->setFolder(m_server, "0", {imageAt("1", "A", http.url("/a.jpg"))});
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QTRY_VERIFY_WITH_TIMEOUT(allDone(list, 1), kWaitMs);
    QVERIFY(!list.getPhotoFile(0)->m_thumbnail.isEmpty());

    const QList<Scheduling> network = schedulingOfThreadsNamed("QNetworkAccessM");
    QVERIFY(!network.isEmpty());
    for (const Scheduling& thread : network) QCOMPARE(thread, currentScheduling());
    // The worker's own work on the items stays in the background. On a busy
    // machine the worker of the case before may still be ending beside it.
    const QList<Scheduling> workers = schedulingOfThreadsNamed("BackgroundDownl");
    QVERIFY(!workers.isEmpty());
    for (const Scheduling& worker : workers) QCOMPARE(worker, kBackgroundScheduling);
  }

  // Regression: an error page was kept as the picture.
  void nonSuccessStatusIsAFailedDownload_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("not found") << 404;
    QTest::newRow("server error") << 500;
    QTest::newRow("redirect") << 302;
  }
  void nonSuccessStatusIsAFailedDownload() {
    QFETCH(int, status);
    LoopbackHttpServer http;
    http.setRoute("/a.jpg", {status, "<html>no</html>", false});
    m_agent->setFolder(m_server, "0", {imageAt("1", "A", http.url("/a.jpg"))});
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QTRY_VERIFY_WITH_TIMEOUT(allDone(list, 1), kWaitMs);
    OrvUPnPFile* file = list.getPhotoFile(0);
    QVERIFY(file->m_fileInfo.localPath.isEmpty());
    QVERIFY(file->m_thumbnail.isEmpty());
    QCOMPARE(QDir(list.temporaryFolder()).entryList(QDir::Files).size(), 0);
  }

  // Regression: the server's title became the local path as it was.
  void localNamesAreSanitised_data() {
    QTest::addColumn<QString>("title");
    QTest::newRow("traversal") << "../../outside";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("backslashes") << "..\\..\\x";
    QTest::newRow("control") << QString(
        "a\nb\x01"
        "c");
    QTest::newRow("dot start") << ".hidden";
    QTest::newRow("empty") << "";
    QTest::newRow("long") << QString(5000, 'n');
  }
  void localNamesAreSanitised() {
    QFETCH(QString, title);
    const QString name = BackgroundDownloadFile::SafeLocalName(title);
    QVERIFY(!name.isEmpty());
    QVERIFY(name.size() <= 100);
    QVERIFY(!name.contains('/'));
    QVERIFY(!name.contains('\\'));
    QVERIFY(!name.contains(".."));
    QVERIFY(!name.startsWith('.'));
    for (QChar c : name) QVERIFY(c.category() != QChar::Other_Control);
  }

  // Regression: the folder was made only after the items were listed, and a
  // downloader that took an item in between could not write it: the item
  // ended as a failed download (seen on a busy machine).
  void itemsAreListedOnlyOnceTheirFolderExists() {
    LoopbackHttpServer http;
    http.setRoute("/a.jpg", {200, jpegBytes(), false});
    m_agent->setFolder(m_server, "0", {imageAt("1", "A", http.url("/a.jpg"))});
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QList<bool> folderThere;
    connect(
        &list, &OrvUPnPFiles::photoFileAdded, this,
        [&] { folderThere << QDir(list.temporaryFolder()).exists(); }, Qt::DirectConnection);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QTRY_VERIFY_WITH_TIMEOUT(allDone(list, 1), kWaitMs);
    QCOMPARE(folderThere, QList<bool>{true});
    QVERIFY(QFile::exists(list.getPhotoFile(0)->m_fileInfo.localPath));
  }

  void downloadWithHostileTitleStaysInTheFolder() {
    LoopbackHttpServer http;
    http.setRoute("/a.jpg", {200, jpegBytes(), false});
    m_agent->setFolder(m_server, "0", {imageAt("1", "../../escape", http.url("/a.jpg"))});
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QTRY_VERIFY_WITH_TIMEOUT(allDone(list, 1), kWaitMs);
    const QString path = list.getPhotoFile(0)->m_fileInfo.localPath;
    QCOMPARE(QFileInfo(path).absolutePath() + '/', list.temporaryFolder());
    QVERIFY(QFile::exists(path));
  }

  void sameTitlesGetTheirOwnFiles() {
    LoopbackHttpServer http;
    http.setRoute("/1.jpg", {200, jpegBytes(), false});
    http.setRoute("/2.jpg", {200, jpegBytes() + "2", false});
    m_agent->setFolder(
        m_server, "0",
        {imageAt("1", "Same", http.url("/1.jpg")), imageAt("2", "Same", http.url("/2.jpg"))});
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QTRY_VERIFY_WITH_TIMEOUT(allDone(list, 2), kWaitMs);
    QVERIFY(list.getPhotoFile(0)->m_fileInfo.localPath !=
            list.getPhotoFile(1)->m_fileInfo.localPath);
    QCOMPARE(QDir(list.temporaryFolder()).entryList(QDir::Files).size(), 2);
  }

  void credentialsOfTheUrlAreSent() {
    LoopbackHttpServer http;
    http.setRoute("/a.jpg", {200, jpegBytes(), false});
    const QString url = QString("http://user:secret@127.0.0.1:%1/a.jpg").arg(http.port());
    m_agent->setFolder(m_server, "0", {imageAt("1", "A", url)});
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QTRY_VERIFY_WITH_TIMEOUT(allDone(list, 1), kWaitMs);
    QCOMPARE(http.heads().size(), 1);
    QCOMPARE(headerOf(http.heads().first(), "Authorization"),
             "Basic " + QByteArray("user:secret").toBase64());
  }

  // Regression: long titles (about 84 CJK characters) made names over the
  // file systems' 255-byte limit, and nothing was downloaded.
  void longTitlesAreShortenedToFit() {
    LoopbackHttpServer http;
    http.setRoute("/1.jpg", {200, jpegBytes(), false});
    http.setRoute("/2.jpg", {200, jpegBytes(), false});
    const std::string title = QString(120, QChar(0x5199)).toStdString();
    m_agent->setFolder(
        m_server, "0",
        {imageAt("1", title, http.url("/1.jpg")), imageAt("2", title + "x", http.url("/2.jpg"))});
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QTRY_VERIFY_WITH_TIMEOUT(allDone(list, 2), kWaitMs);
    QSet<QString> names;
    for (int i = 0; i < 2; ++i) {
      const QString path = list.getPhotoFile(i)->m_fileInfo.localPath;
      QVERIFY2(QFile::exists(path), qPrintable(path));
      const QString name = QFileInfo(path).fileName();
      QVERIFY(name.toUtf8().size() <= 255);
      QVERIFY(name.endsWith(".jpg"));
      QVERIFY(name.startsWith(QChar(0x5199)));
      names << name;
    }
    QCOMPARE(names.size(), 2);
  }

  // Regression: write errors were ignored, and a picture cut short when the
  // disk filled up was handed back as done, with its local path.
  void failedWriteIsAFailedItem() {
    LoopbackHttpServer http;
    http.setRoute("/big.jpg", {200, QByteArray(3000000, 'x'), false});
    m_agent->setFolder(m_server, "0", {imageAt("1", "Big", http.url("/big.jpg"))});
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    // Files of this process cannot grow past 2 MiB: writes beyond fail.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 2 * 1024 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    const bool settled = settle(*m_agent);
    const bool done = QTest::qWaitFor([&] { return allDone(list, 1); }, kWaitMs);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    QVERIFY(settled && done);
    QVERIFY(list.getPhotoFile(0)->m_fileInfo.localPath.isEmpty());
    QCOMPARE(QDir(list.temporaryFolder()).entryList(QDir::Files).size(), 0);
  }

  // Regression: a server that stopped sending held the worker for good.
  void stalledDownloadEndsAsAFailedItem() {
    LoopbackHttpServer http;
    http.setRoute("/slow.jpg", {200, QByteArray(), true});
    http.setRoute("/next.jpg", {200, jpegBytes(), false});
    m_agent->setFolder(m_server, "0",
                       {imageAt("1", "A slow", http.url("/slow.jpg")),
                        imageAt("2", "B next", http.url("/next.jpg"))});
    BackgroundDownloadFile::SetTransferTimeLimit(kStallLimitMs);
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    const bool settled = settle(*m_agent);
    const bool done = QTest::qWaitFor([&] { return allDone(list, 2); }, kWaitMs);
    BackgroundDownloadFile::SetTransferTimeLimit(30000);
    QVERIFY(settled && done);
    QVERIFY(list.getPhotoFile(0)->m_fileInfo.localPath.isEmpty());
    QVERIFY(QFile::exists(list.getPhotoFile(1)->m_fileInfo.localPath));
  }

  // Regression: a server-given "file:" URL was read from the local disk.
  void onlyHttpIsFetched() {
    QTemporaryDir dir;
    QFile secret(dir.path() + "/secret.jpg");
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write(jpegBytes());
    secret.close();
    m_agent->setFolder(m_server, "0",
                       {imageAt("1", "Secret", QUrl::fromLocalFile(secret.fileName()).toString())});
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QTRY_VERIFY_WITH_TIMEOUT(allDone(list, 1), kWaitMs);
    QVERIFY(list.getPhotoFile(0)->m_fileInfo.localPath.isEmpty());
    QVERIFY(list.getPhotoFile(0)->m_thumbnail.isEmpty());
    QCOMPARE(QDir(list.temporaryFolder()).entryList(QDir::Files).size(), 0);
  }

  void stopWhileAnAnswerIsAwaited() {
    LoopbackHttpServer http;
    OrvUPnPFiles list(nullptr, 0);  // a kind without a downloader of its own
    addHeldPicture(http, list);
    QSignalSpy updated(&list, &OrvUPnPFiles::photoFileUpdated);

    BackgroundDownloadFile downloader(&list, list.temporaryFolder());
    QVERIFY(downloader.Start(&list));
    QTRY_COMPARE_WITH_TIMEOUT(http.heldCount(), 1, kWaitMs);
    QVERIFY(downloader.Stop());
    QVERIFY(downloader.isFinished());
    QCOMPARE(updated.size(), 0);
    QVERIFY(!list.getPhotoFile(0)->m_fileInfo.done);
  }

  // Regression: the transfer thread ended itself on the worker's last post,
  // and could tear down its event dispatcher while the worker, still inside
  // that post, went on to wake it (a crash in the dispatcher's wake-up). The
  // race is most likely just after an aborted transfer, whose teardown keeps
  // the transfer thread busy, so each round stops the worker there; it shows
  // only now and then, hence the rounds.
  void stopRightAfterAnAbortedTransferRepeatedly() {
    constexpr int kRounds = 40;
    LoopbackHttpServer http;
    OrvUPnPFiles list(nullptr, 0);  // a kind without a downloader of its own
    addHeldPicture(http, list);
    for (int round = 1; round <= kRounds; ++round) {
      BackgroundDownloadFile downloader(&list, list.temporaryFolder());
      QVERIFY(downloader.Start(&list));
      QTRY_COMPARE_WITH_TIMEOUT(http.heldCount(), round, kWaitMs);
      QVERIFY(downloader.Stop());
      QVERIFY(downloader.isFinished());
    }
    QVERIFY(!list.getPhotoFile(0)->m_fileInfo.done);
  }

  void cancelDuringADownloadEmptiesTheList() {
    LoopbackHttpServer http;
    http.setRoute("/slow.jpg", {200, QByteArray(), true});
    m_agent->setFolder(m_server, "0", {imageAt("1", "Slow", http.url("/slow.jpg"))});
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QTRY_COMPARE_WITH_TIMEOUT(http.heldCount(), 1, kWaitMs);
    list.CancelLoadingUPnPFiles();
    QCOMPARE(list.photoFilesCount(), 0);
    QCOMPARE(QDir(list.temporaryFolder()).entryList(QDir::Files).size(), 0);
  }

  void unreadableVideoKeepsItsValuesAndIsDone() {
    LoopbackHttpServer http;  // every path answers 404
    YrlFakeEntry video =
        mediaEntry("v", "Clip", YRL_CLASS_VIDEO, http.url("/clip.mp4").toStdString(), 640, 360);
    video.resources[0].duration = 42;
    m_agent->setFolder(m_server, "0", {video});
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_VIDEO);
    list.LoadUPnPFileList(m_server, const_cast<char*>("0"));
    QVERIFY(settle(*m_agent));
    QTRY_VERIFY_WITH_TIMEOUT(allDone(list, 1), kWaitMs);
    const UPnPFileInfo& info = list.getPhotoFile(0)->m_fileInfo;
    QCOMPARE(info.format, QString("mp4"));
    QCOMPARE(info.width, 640);
    QCOMPARE(info.height, 360);
    QCOMPARE(info.duration, 42);
    QVERIFY(info.localPath.isEmpty());
  }

 private:
  // A picture item of list whose answer http holds back.
  static void addHeldPicture(LoopbackHttpServer& http, OrvUPnPFiles& list) {
    http.setRoute("/slow.jpg", {200, QByteArray(), true});
    OrvUPnPFile item;
    item.m_fileInfo.id = "1";
    item.m_fileInfo.title = "Slow";
    item.m_fileInfo.mediaClass = YRL_CLASS_IMAGE;
    item.m_fileInfo.url = http.url("/slow.jpg");
    list.addPhotoFile(&item);
    QDir().mkpath(list.temporaryFolder());
  }

  std::unique_ptr<YrlFakeAgent> m_agent;
  void* m_server = nullptr;
};

QTEST_MAIN(TestBackgroundDownload)
#include "test_background_download.moc"
