// End to end over the network agent against a media server of the test's
// own that misbehaves on purpose, in a private network namespace: what a
// server sends costs nothing but its own items, and every browse and every
// download ends in bounded time.
#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

#include "BackgroundDownloadFile.h"
#include "CUPnPControler.h"
#include "MisbehavingMediaServer.h"
#include "OrvUPnPFiles.h"
#include "OrvUPnPServers.h"
#include "PrivateNetwork.h"
#include "VideoLibrary.h"

namespace {

using Server = MisbehavingMediaServer;

// Bounds of the waits: far beyond what a sound client needs on a busy
// machine, far below what the faults cost. A download is judged from the
// moment its request reaches the server: the worker thread runs at idle
// priority and may wait long for its first turn on a busy machine.
constexpr int kWaitMs = 30000;
constexpr int kRequestWaitMs = 180000;
constexpr int kDownloadWaitMs = 120000;
// The agent's, set in main() (its default): the largest answer here (the
// huge title, read several times as the agent narrows its page) took over
// 15 s under a sanitizer on a busy machine.
constexpr int kAnswerTimeLimitMs = 60000;
// Room for a loaded machine to connect; the trickle sends a few dozen bytes
// in this time.
constexpr int kTransferLimitMs = 5000;
// Far beyond what deleting a list takes on a busy machine: a list that
// waited on its transfer would take this long.
constexpr int kHeldTransferLimitMs = 600000;
constexpr int kDeleteWaitMs = 120000;
// Beyond what an XML reader takes in one text without a special switch.
constexpr int kHugeTitleBytes = 12 * 1000 * 1000;
// Zone of the test process: five hours behind UTC, no summer time.
constexpr const char* kZone = "ZZZ+05";

bool waitFor(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// count objects made by make(index) from start on, as one page.
Server::Page pageOf(quint32 start, quint32 count, quint32 end, quint32 total,
                    const std::function<QByteArray(quint32)>& make) {
  Server::Page page;
  QByteArray objects;
  for (quint32 i = start; i < end && i - start < count; ++i) {
    objects += make(i);
    ++page.returned;
  }
  page.didl = Server::didl(objects);
  page.total = total;
  return page;
}

QByteArray numbered(quint32 i) {
  const QByteArray id = "n" + QByteArray::number(i);
  return Server::image(id, "Photo " + QByteArray::number(i).rightJustified(6, '0'),
                       "http://127.0.0.1:9/" + id + ".jpg");
}

QStringList titlesOf(OrvUPnPFiles& list) {
  QStringList titles;
  for (int i = 0; i < list.photoFilesCount(); ++i) titles << list.getPhotoFile(i)->m_fileInfo.title;
  return titles;
}

bool isDone(OrvUPnPFiles& list, int index) {
  list.lockBuffer();
  QList<OrvUPnPFile*> files;
  list.copyBuffer(files);
  const bool done = index < files.size() && files.at(index)->m_fileInfo.done;
  list.unlockBuffer();
  return done;
}

}  // namespace

class TestUPnPMisbehavingServer : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The download workers' video library stays loaded for the run: each
    // worker would otherwise load it afresh (many seconds on a busy machine).
    VideoLibInit();
    m_server.reset(new Server(QString("Misbehaving %1").arg(QCoreApplication::applicationPid())));
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    m_servers.reset(new OrvUPnPServers);
    m_servers->LoadServerList();
    QVERIFY2(waitFor([&] { return handle() != nullptr; }), "the server was not discovered");
  }
  void cleanupTestCase() {
    m_servers.reset();
    m_server.reset();
    VideoLibUninit();
  }
  void init() { m_server->clearBrowses(); }
  void cleanup() {
    m_server->setBrowser(nullptr);
    CUPnPControler::SetBrowseLimits(CUPnPControler::kMaxBrowseObjects,
                                    CUPnPControler::kMaxBrowseRequests);
    BackgroundDownloadFile::SetTransferTimeLimit(30000);
  }

  // Unreadable dates are absent dates; the folder is listed in full.
  void unreadableDateCostsOnlyTheDate() {
    const QByteArray objects =
        Server::image("a", "A", "http://127.0.0.1:9/a.jpg", "2024-05-06") +
        Server::image("b", "B", "http://127.0.0.1:9/b.jpg", "yesterday") +
        Server::image("c", "C", "http://127.0.0.1:9/c.jpg", "2020:06:15 12:00:00");
    m_server->setBrowser([&](const Server::BrowseCall& call) {
      return call.start == 0 ? Server::Page{Server::didl(objects), 3, 3, 0}
                             : Server::Page{Server::didl(""), 0, 3, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QCOMPARE(titlesOf(list), (QStringList{"A", "B", "C"}));
    QCOMPARE(list.getPhotoFile(0)->m_fileInfo.date.date(), QDate(2024, 5, 6));
    QVERIFY(list.getPhotoFile(1)->m_fileInfo.date.isNull());
    QVERIFY(list.getPhotoFile(2)->m_fileInfo.date.isNull());
  }

  // TotalMatches said 401, the folder holds 400: the empty third page ends
  // the browse with the 400 gathered.
  void folderThatShrinksKeepsWhatWasGathered() {
    m_server->setBrowser([](const Server::BrowseCall& call) {
      return pageOf(call.start, call.count, 400, 401, numbered);
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QCOMPARE(list.photoFilesCount(), 400);
  }

  // TotalMatches 0 is "not known": pages are asked for while they come full.
  void unknownTotalGoesOnWhilePagesAreFull() {
    m_server->setBrowser([](const Server::BrowseCall& call) {
      return pageOf(call.start, call.count, 450, 0, numbered);
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QCOMPARE(list.photoFilesCount(), 450);
  }

  // Pages that never end, each with fresh items.
  void endlessPagesEndAtTheBrowseLimit() {
    CUPnPControler::SetBrowseLimits(1000, 100);
    m_server->setBrowser([](const Server::BrowseCall& call) {
      return pageOf(call.start, call.count, 0xffffffffu, 0xffffffffu, numbered);
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY2(browse(list), "the browse never ended");
    QCOMPARE(list.photoFilesCount(), 1000);
  }

  // Each folder holds two new ones (and a photo): the depth cap alone would
  // allow 2^33 requests.
  void foldersThatFanOutEndAtTheRequestLimit() {
    CUPnPControler::SetBrowseLimits(CUPnPControler::kMaxBrowseObjects, 50);
    m_server->setBrowser([](const Server::BrowseCall& call) {
      const QByteArray id = call.objectId;
      const QByteArray objects = Server::folder(id + "a") + Server::folder(id + "b") +
                                 Server::image(id + "i", id, "http://127.0.0.1:9/" + id + ".jpg");
      return Server::Page{Server::didl(objects), 3, 3, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY2(browse(list), "the browse never ended");
    QCOMPARE(m_server->browses().size(), 50);
    QCOMPARE(list.photoFilesCount(), 50);
  }

  // One byte every 100 ms never leaves the connection idle for the limit;
  // a picture must still come at a least rate.
  void tricklingPictureFailsAtTheLeastRate() {
    BackgroundDownloadFile::SetTransferTimeLimit(kTransferLimitMs);
    Server::Body body;
    body.bytes = QByteArray(1000000, 'x');
    body.trickleMs = 100;
    m_server->setFile("/trickle.jpg", body);
    const QByteArray objects =
        Server::image("t", "Trickle", m_server->url("/trickle.jpg"), "", 300000);
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 1, 1, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QVERIFY2(waitFor([&] { return isDone(list, 0); }, kDownloadWaitMs),
             "the trickling download never ended");
    QVERIFY(list.getPhotoFile(0)->m_fileInfo.localPath.isEmpty());
  }

  // No Content-Length and 64 KiB blocks without end: the picture is cut at
  // the size its server gave, a failed item with nothing left on disk.
  void endlessPictureIsCutAtItsSize() {
    Server::Body body;
    body.endless = true;
    m_server->setFile("/endless.jpg", body);
    const QByteArray objects =
        Server::image("e", "Endless", m_server->url("/endless.jpg"), "", 300000);
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 1, 1, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QVERIFY(waitFor([&] { return m_server->requestsFor("/endless.jpg") > 0; }, kRequestWaitMs));
    QVERIFY2(waitFor([&] { return isDone(list, 0); }, kDownloadWaitMs),
             "the endless download never ended");
    QVERIFY(list.getPhotoFile(0)->m_fileInfo.localPath.isEmpty());
    QCOMPARE(QDir(list.temporaryFolder()).entryList(QDir::Files), QStringList());
  }

  // The same without a size: deleting the list ends the transfer at once.
  // The server (on this thread) sends nothing while the list is deleted, so
  // a list that waited on the transfer would wait for its time limit.
  void listIsDeletedWithoutWaitingOnATransfer() {
    BackgroundDownloadFile::SetTransferTimeLimit(kHeldTransferLimitMs);
    Server::Body body;
    body.endless = true;
    m_server->setFile("/endless-unsized.jpg", body);
    const QByteArray objects =
        Server::image("u", "Unsized", m_server->url("/endless-unsized.jpg"), "", 0);
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 1, 1, 0};
    });
    auto list = std::make_unique<OrvUPnPFiles>(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(*list));
    QVERIFY(waitFor([&] { return m_server->bytesSent("/endless-unsized.jpg") > 4 * 1024 * 1024; },
                    kRequestWaitMs));
    QElapsedTimer deleting;
    deleting.start();
    list.reset();
    QVERIFY2(deleting.elapsed() < kDeleteWaitMs, qPrintable(QString::number(deleting.elapsed())));
  }

  // A page's answer trickled a byte at a time: the page ends at the answer
  // time limit and the browse keeps the page before it.
  void trickledAnswerEndsAtTheAnswerTimeLimit() {
    m_server->setBrowser([](const Server::BrowseCall& call) {
      Server::Page page = pageOf(call.start, call.count, 300, 300, numbered);
      if (call.start >= 200) page.trickleMs = 20;
      return page;
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY2(browse(list, kAnswerTimeLimitMs + kWaitMs), "the trickled answer held the browse");
    QCOMPARE(list.photoFilesCount(), 200);
  }

  // A title too large to be read costs its own item, not its page.
  void hugeTitleCostsOnlyItsItem() {
    const QList<QByteArray> objects{
        Server::image("a", "A", "http://127.0.0.1:9/a.jpg"),
        Server::image("h", QByteArray(kHugeTitleBytes, 'H'), "http://127.0.0.1:9/h.jpg"),
        Server::image("c", "C", "http://127.0.0.1:9/c.jpg")};
    m_server->setBrowser([&](const Server::BrowseCall& call) {
      return pageOf(call.start, call.count, 3, 3, [&](quint32 i) { return objects[int(i)]; });
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    // The agent reads the huge answer several times as it narrows the page.
    QVERIFY(browse(list, kRequestWaitMs));
    QCOMPARE(titlesOf(list), (QStringList{"A", "C"}));
  }

  // A time without a zone is the server's local time (the test runs five
  // hours behind UTC).
  void dateWithoutZoneIsTheServersLocalTime() {
    const QByteArray objects =
        Server::image("a", "A", "http://127.0.0.1:9/a.jpg", "2024-05-06T12:30:00") +
        Server::image("b", "B", "http://127.0.0.1:9/b.jpg", "2024-05-06T12:30:00Z") +
        Server::image("c", "C", "http://127.0.0.1:9/c.jpg", "2024-05-06");
    m_server->setBrowser([&](const Server::BrowseCall&) {
      return Server::Page{Server::didl(objects), 3, 3, 0};
    });
    OrvUPnPFiles list(nullptr, MEDIA_ITEM_IMAGE);
    QVERIFY(browse(list));
    QCOMPARE(list.photoFilesCount(), 3);
    const QDateTime noZone = list.getPhotoFile(0)->m_fileInfo.date;
    const QDateTime utc = list.getPhotoFile(1)->m_fileInfo.date;
    const QDateTime day = list.getPhotoFile(2)->m_fileInfo.date;
    QCOMPARE(noZone, QDateTime(QDate(2024, 5, 6), QTime(12, 30), Qt::LocalTime));
    QCOMPARE(utc, QDateTime(QDate(2024, 5, 6), QTime(7, 30), Qt::LocalTime));
    QCOMPARE(day, QDateTime(QDate(2024, 5, 6), QTime(0, 0), Qt::LocalTime));
  }

 private:
  // Browses the server's root into list; false when the browse never ends.
  bool browse(OrvUPnPFiles& list, int timeoutMs = kWaitMs) {
    QSignalSpy finished(&list, &OrvUPnPFiles::signal_browseFinish);
    list.LoadUPnPFileList(handle(), const_cast<char*>("0"));
    return waitFor([&] { return finished.size() > 0; }, timeoutMs);
  }

  void* handle() {
    for (int i = 0; i < m_servers->photoFilesCount(); ++i) {
      OrvUPnPServer* server = m_servers->getPhotoFile(i);
      if (server && server->m_serverInfo.name == m_server->name())
        return server->m_serverInfo.serverHandle;
    }
    return nullptr;
  }

  std::unique_ptr<Server> m_server;
  std::unique_ptr<OrvUPnPServers> m_servers;
};

int main(int argc, char** argv) {
  if (!inPrivateNetwork()) return runInPrivateNetwork(argc, argv);
  qputenv("YARROWLINK_INTERFACE", "lo");
  qputenv("YARROWLINK_ANSWER_TIME_LIMIT_MS", QByteArray::number(kAnswerTimeLimitMs));
  setenv("TZ", kZone, 1);
  tzset();
  QGuiApplication app(argc, argv);
  TestUPnPMisbehavingServer test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_upnp_misbehaving_server.moc"
