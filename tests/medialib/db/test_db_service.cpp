// The database service (files, tables, per-thread sides) and the service root.
#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QThread>

#include "CommonFunc.h"
#include "DatabaseService.h"
#include "DbTestSupport.h"
#include "Tolvane.h"

namespace {

// Shorthand for the single service shared by every thread.
DatabaseService* service() { return getDatabaseService(); }

// Connection names the given thread has registered, sorted.
QStringList connectionsOf(quint32 threadId) {
  // Each connection name is a table name followed by the thread's id. With id 42, "ImageInfo42"
  // becomes "ImageInfo". Names that start with "inspect" are not counted.
  QStringList names;
  for (const QString& name : QSqlDatabase::connectionNames()) {
    if (name.endsWith(QString::number(threadId)) && !name.startsWith(QStringLiteral("inspect")))
      names << name.left(name.size() - QString::number(threadId).size());
  }
  // The result is sorted so it can be compared with the sorted expected lists.
  names.sort();
  return names;
}

// Twenty-one connections, one for each photo table and thumbnail size, sorted once at start-up to
// match connectionsOf.
const QStringList kPhotoConnections = [] {
  QStringList names = {"AlbumFileList",
                       "AlbumInfo",
                       "ImageInfo",
                       "ImageThumbnail_Mini",
                       "ImageThumbnail_Small",
                       "ImageThumbnail_Medium",
                       "ImageThumbnail_Large",
                       "ImageFaceInfo",
                       "PeopleFace",
                       "PeopleGroup",
                       "PeopleGroupPeopleList",
                       "PeopleInfo",
                       "OnlineAlbumFileList",
                       "OnlineAlbumInfo",
                       "OnlineImageInfo",
                       "OnlineImageThumbnail_Mini",
                       "OnlineImageThumbnail_Small",
                       "OnlineImageThumbnail_Medium",
                       "OnlineImageThumbnail_Large",
                       "AddrList",
                       "TagList"};
  names.sort();
  return names;
}();

// Already in sorted order, which the comparison with connectionsOf relies on.
const QStringList kVideoConnections = {"VideoInfo", "VideoPlayList", "VideoPlayListMappingInfo"};

// The sqlite_ internal tables, such as sqlite_sequence, are left out, so only the schema's own
// tables are compared.
QStringList tablesIn(const QString& path) {
  QStringList names;
  for (const dbtest::Row& row : dbtest::rows(
           path, "select name from sqlite_master where type='table' and name not like 'sqlite_%'"))
    names << row.first().toString();
  names.sort();
  return names;
}

// Only *.db is matched, so -wal and -shm files beside a database do not change the count.
QStringList databaseFilesIn(const QString& folder) {
  QStringList files = QDir(folder).entryList({"*.db"}, QDir::Files);
  files.sort();
  return files;
}

}  // namespace

// Each test starts from removed data folders. cleanup fails any test that leaves a connection open
// on the test thread, so every Initialize needs a matching UnInitialize.
class TestDbService : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void oneServiceForEveryThread();
  void photoSideCreatesItsFilesAndTables_data();
  void photoSideCreatesItsFilesAndTables();
  void photoSideLeavesVideoFolderAlone();
  void videoSideCreatesOnlyVideoInfo();
  void initializeNestsPerThread();
  void sidesNestOnOneThread();
  void unInitializeWithoutInitializeChangesNothing();
  void regression_modeSharedBetweenThreads();
  void serviceRootLendsNoModelsBeforeTheyExist();
  void lockedDatabaseCostsInitializeOneWait();
  void initializeDoesNotWaitForAWriter();
};

void TestDbService::init() { dbtest::removeDataFolders(); }

// Connections opened on other threads are checked inside the tests themselves.
void TestDbService::cleanup() { QCOMPARE(connectionsOf(QueryCurrentThreadId()), QStringList()); }

// Asks for the service on a second thread and on this one; the pointers must be equal.
void TestDbService::oneServiceForEveryThread() {
  DatabaseService* elsewhere = nullptr;
  dbtest::onOtherThread([&] { elsewhere = getDatabaseService(); });
  QVERIFY(getDatabaseService());
  QCOMPARE(elsewhere, getDatabaseService());
  QCOMPARE(getDatabaseService(), getDatabaseService());
  QVERIFY(getDatabaseService()->getImageInfoDB());
  QVERIFY(getDatabaseService()->getVideoPlayListDB());
}

// The tag of each row is the file name the test opens. There are 6 named files plus 4 sizes times
// 2 thumbnail files, 14 in all, which matches the file count checked below.
void TestDbService::photoSideCreatesItsFilesAndTables_data() {
  QTest::addColumn<QStringList>("tables");
  QTest::newRow("ImageInfo.db") << QStringList{"AddrList", "ImageInfo", "PeopleGroup",
                                               "PeopleGroupPeopleList", "TagList"};
  QTest::newRow("PhotoAlbumInfo.db") << QStringList{"AlbumFileList", "AlbumInfo"};
  QTest::newRow("ImageFaceInfo.db") << QStringList{"ImageFaceInfo"};
  QTest::newRow("MediaInfo.db") << QStringList{"PeopleFace", "PeopleInfo"};
  QTest::newRow("OnlineAlbumInfo.db") << QStringList{"OnlineAlbumFileList", "OnlineAlbumInfo"};
  QTest::newRow("OnlineMediaInfo.db") << QStringList{"OnlineImageInfo"};
  for (const char* size : {"Mini", "Small", "Medium", "Large"}) {
    QTest::newRow(qPrintable(QStringLiteral("ImageThumbnail_%1.db").arg(size)))
        << QStringList{"ImageThumbnail"};
    QTest::newRow(qPrintable(QStringLiteral("OnlineImageThumbnail_%1.db").arg(size)))
        << QStringList{"OnlineImageThumbnail"};
  }
}

void TestDbService::photoSideCreatesItsFilesAndTables() {
  QFETCH(QStringList, tables);
  service()->Initialize(true);
  // Twenty-one connections but only 14 files, so several tables share one file, as the data rows
  // list.
  QCOMPARE(connectionsOf(QueryCurrentThreadId()), kPhotoConnections);
  QCOMPARE(databaseFilesIn(GetOrvPhotoDataPath()).size(), 14);
  // The data tag is used as the file name inside the photo folder.
  QCOMPARE(tablesIn(dbtest::photoDb(QTest::currentDataTag())), tables);
  service()->UnInitialize();
}

void TestDbService::photoSideLeavesVideoFolderAlone() {
  const QString videoFolder = GetOrvVideoDataPath();
  service()->Initialize(true);
  QCOMPARE(databaseFilesIn(videoFolder), QStringList());
  // A second run finds everything in place: same files, indexes not doubled.
  service()->Initialize(true);
  QCOMPARE(dbtest::scalar(
               dbtest::photoDb("ImageInfo.db"),
               "select count(*) from sqlite_master where type='index' and name not like 'sqlite_%'")
               .toInt(),
           5);
  service()->UnInitialize();
  service()->UnInitialize();
}

void TestDbService::videoSideCreatesOnlyVideoInfo() {
  const QString photoFolder = GetOrvPhotoDataPath();
  service()->Initialize(false);
  // The video side opens 3 connections, all on the single file VideoInfo.db, and creates nothing
  // in the photo folder.
  QCOMPARE(connectionsOf(QueryCurrentThreadId()), kVideoConnections);
  QCOMPARE(databaseFilesIn(GetOrvVideoDataPath()), QStringList({"VideoInfo.db"}));
  QCOMPARE(tablesIn(dbtest::videoDb("VideoInfo.db")),
           QStringList({"VideoInfo", "VideoPlayList", "VideoPlayListMapping"}));
  // scalar takes the first row, so this checks the name of the first index sqlite_master lists.
  QCOMPARE(dbtest::scalar(dbtest::videoDb("VideoInfo.db"),
                          "select name from sqlite_master where type='index'")
               .toString(),
           QStringLiteral("IDX_VideoInfo_fullPath"));
  QCOMPARE(databaseFilesIn(photoFolder), QStringList());
  service()->UnInitialize();
}

// Nesting is counted per thread: after one of two UnInitialize calls the connections stay open and
// usable, and only the second closes them.
void TestDbService::initializeNestsPerThread() {
  service()->Initialize(true);
  service()->Initialize(true);
  service()->UnInitialize();
  QCOMPARE(connectionsOf(QueryCurrentThreadId()), kPhotoConnections);
  QVERIFY(service()->getTagListDB()->getDatabase().isOpen());
  service()->UnInitialize();
  QCOMPARE(connectionsOf(QueryCurrentThreadId()), QStringList());
}

// Photo then video on one thread: the first UnInitialize closes the video side opened last and
// leaves the photo connections.
void TestDbService::sidesNestOnOneThread() {
  service()->Initialize(true);
  service()->Initialize(false);
  service()->UnInitialize();
  QCOMPARE(connectionsOf(QueryCurrentThreadId()), kPhotoConnections);
  service()->UnInitialize();
  QCOMPARE(connectionsOf(QueryCurrentThreadId()), QStringList());
}

// This thread never calls Initialize. Its UnInitialize must leave the other thread's connections
// alone, and the semaphores keep that thread open until after the check.
void TestDbService::unInitializeWithoutInitializeChangesNothing() {
  quint32 otherId = 0;
  QSemaphore initialized, mayFinish;
  QThread* other = QThread::create([&] {
    otherId = QueryCurrentThreadId();
    service()->Initialize(true);
    initialized.release();
    mayFinish.acquire();
    service()->UnInitialize();
  });
  other->start();
  initialized.acquire();
  service()->UnInitialize();
  QCOMPARE(connectionsOf(otherId), kPhotoConnections);
  mayFinish.release();
  other->wait();
  // The thread is deleted only after wait has returned.
  delete other;
  QCOMPARE(connectionsOf(otherId), QStringList());
}

// The side was one flag for the whole process: a video Initialize on one
// thread made a photo thread's UnInitialize close the wrong side and leave
// its own photo connections open.
void TestDbService::regression_modeSharedBetweenThreads() {
  // The photo side stays open here while another thread opens the video side.
  service()->Initialize(true);
  quint32 videoThread = 0;
  QSemaphore videoOpened, mayClose, videoClosed;
  QThread* other = QThread::create([&] {
    videoThread = QueryCurrentThreadId();
    service()->Initialize(false);
    videoOpened.release();
    mayClose.acquire();
    service()->UnInitialize();
    videoClosed.release();
  });
  other->start();
  videoOpened.acquire();

  // This UnInitialize has to close the photo connections opened on this thread, not the video side
  // the other thread opened last.
  service()->UnInitialize();
  QCOMPARE(connectionsOf(QueryCurrentThreadId()), QStringList());
  QCOMPARE(connectionsOf(videoThread), kVideoConnections);

  // A photo Initialize here does not change what the video thread closes.
  service()->Initialize(true);
  // The video thread closes only after this thread has opened the photo side again, so each side
  // is tracked per thread.
  mayClose.release();
  videoClosed.acquire();
  other->wait();
  delete other;
  QCOMPARE(connectionsOf(videoThread), QStringList());
  QCOMPARE(connectionsOf(QueryCurrentThreadId()), kPhotoConnections);
  service()->UnInitialize();
}

// The root is one object for every thread, and before any model exists each getter returns null,
// on a copy too.
void TestDbService::serviceRootLendsNoModelsBeforeTheyExist() {
  Tolvane* root = getTolvane();
  QVERIFY(root);
  Tolvane* elsewhere = nullptr;
  dbtest::onOtherThread([&] { elsewhere = getTolvane(); });
  QCOMPARE(elsewhere, root);

  // The copy constructor must keep the null getters.
  const Tolvane copy(*root);
  for (const Tolvane* r : {static_cast<const Tolvane*>(root), &copy}) {
    QVERIFY(!r->getOrvPhotoFiles());
    QVERIFY(!r->getDeletedPhotoFiles());
    QVERIFY(!r->getOrvPhotoOnlineFiles());
    QVERIFY(!r->getOrvPhotoAlbums());
    QVERIFY(!r->getOrvPhotoOnlineAlbums());
    QVERIFY(!r->getOrvUPnPServers());
    QVERIFY(!r->getOrvPeople());
    QVERIFY(!r->getOrvPeoples());
    QVERIFY(!r->getOrvPeopleGroups());
    QVERIFY(!r->getOrvImageFaceInfo());
    QVERIFY(!r->getOrvVideoFiles());
    QVERIFY(!r->getOrvVideoPlaylists());
    QVERIFY(!r->getOrvPhotoTags());
    QVERIFY(!r->getOrvPhotoAddresses());
  }
}

// Another program holds the photo database locked: starting the photo side
// waits once for it, not once per statement (which took over a minute).
void TestDbService::lockedDatabaseCostsInitializeOneWait() {
  service()->Initialize(true);
  service()->UnInitialize();
  // A separate connection holds an exclusive lock on ImageInfo.db for the whole time Initialize
  // runs.
  QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "blocker");
  blocker.setDatabaseName(dbtest::photoDb("ImageInfo.db"));
  QVERIFY(blocker.open());
  QVERIFY(QSqlQuery(blocker).exec("BEGIN EXCLUSIVE"));

  QElapsedTimer clock;
  clock.start();
  service()->Initialize(true);
  const qint64 took = clock.elapsed();
  service()->UnInitialize();
  // Initialize and UnInitialize both finish before the lock is released, so all of Initialize ran
  // while the file was locked.
  QSqlQuery(blocker).exec("COMMIT");
  blocker.close();
  // The handle is dropped first so that removeDatabase finds no copy of the connection still in
  // use.
  blocker = QSqlDatabase();
  QSqlDatabase::removeDatabase("blocker");
  // One wait is 5 s; one per statement came to over a minute.
  QVERIFY2(took < 20000, qPrintable(QString::number(took)));
}

// Another connection is writing (it holds the write lock, as a scan's batch
// does): the photo side opens without waiting for it, since the tables and
// indexes exist and making sure of that only reads.
void TestDbService::initializeDoesNotWaitForAWriter() {
  service()->Initialize(true);
  service()->UnInitialize();
  const int waitMs = 60000;
  // The busy wait goes up to 60 s, so waiting for the writer would take most of a minute and fail
  // the half-wait limit at the end.
  dbtest::LongerBusyWait longerWait(waitMs);
  QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "writer");
  writer.setDatabaseName(dbtest::photoDb("ImageInfo.db"));
  QVERIFY(writer.open());
  // BEGIN IMMEDIATE takes the write lock at once, and the insert stays uncommitted while
  // Initialize runs.
  QVERIFY(QSqlQuery(writer).exec("BEGIN IMMEDIATE"));
  QVERIFY(QSqlQuery(writer).exec("insert into ImageInfo(fullPath) values('/writing.jpg')"));

  QElapsedTimer clock;
  clock.start();
  service()->Initialize(true);
  QSqlQuery select(service()->getImageInfoDB()->getDatabase());
  QVERIFY(select.exec("select count(*) from ImageInfo") && select.next());
  const qint64 took = clock.elapsed();
  // The photo side still reads the last committed state, so the row not yet committed counts as 0.
  QCOMPARE(select.value(0).toInt(), 0);  // the writer has not committed
  // The query is released before UnInitialize closes its connection.
  select = QSqlQuery();
  service()->UnInitialize();
  QSqlQuery(writer).exec("COMMIT");
  writer.close();
  writer = QSqlDatabase();
  QSqlDatabase::removeDatabase("writer");
  // Waiting for the writer, who commits only afterwards, would cost the
  // whole wait.
  QVERIFY2(took < waitMs / 2, qPrintable(QString("%1 ms").arg(took)));
}

QTEST_GUILESS_MAIN(TestDbService)
#include "test_db_service.moc"
