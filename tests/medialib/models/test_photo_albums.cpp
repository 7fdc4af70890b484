// Photo albums: members, loads, saves, updates, trash; the album view.
#include <QtTest>

#include "DatabaseService.h"
#include "ModelTestSupport.h"
#include "OrvPhotoAlbums.h"
#include "OrvPhotoAlbumsSort.h"
#include "SaveFaults.h"

#include <memory>

using namespace modeltest;

namespace {

const QString kAlbumDb = photoDb("PhotoAlbumInfo.db");

class CancelAlways : public CIsLoadCancled {
 public:
  bool isLoadCanceled() override { return true; }
};

// A library of photos /p/0.jpg .. /p/<n-1>.jpg stored in ImageInfo.
void fillLibrary(OrvPhotoFiles& files, int n) {
  for (int i = 0; i < n; ++i) {
    DBImageInfo info = photoRow(QStringLiteral("/p/%1.jpg").arg(i));
    DBImageThumbnail none;
    none.fullPath = info.fullPath;
    files.addPhotoFileToDB(info, none, none, none, none);
  }
}

void makeAlbum(OrvPhotoAlbum& album, const QString& guid, OrvPhotoFiles& files,
               const QList<int>& members) {
  album.m_dbAlbumInfo.albumGUID = guid;
  album.m_dbAlbumInfo.name = guid;
  for (int i : members) album.getOrvPhotoFilesSort()->addPhotoFile(-1, files.getPhotoFile(i));
}

QStringList memberPaths(OrvPhotoAlbum* album) {
  QStringList paths;
  for (int i = 0; i < album->getPhotoFilesCount(); ++i)
    paths << album->getPhotoFile(i)->m_dbImageInfo.fullPath;
  return paths;
}

// A photo collection that tells how many receivers follow its changes:
// each listed album's member view follows its updates and its deletes.
class FollowedPhotoFiles : public OrvPhotoFiles {
 public:
  int followers() {
    return receivers(SIGNAL(photoFileUpdated(int, OrvPhotoFile*))) +
           receivers(SIGNAL(photoFileDeleted(OrvPhotoFile*)));
  }
};

QVector<OrvPhotoAlbum*> listedAlbums(OrvPhotoAlbums& albums) {
  QVector<OrvPhotoAlbum*> listed;
  albums.copyBuffer(listed);
  return listed;
}

int memberRows(const QString& guid) {
  return scalar(kAlbumDb, "select count(*) from AlbumFileList where albumGUID=?", {guid}).toInt();
}

// The member rows of an album as stored: id, path, photo id.
QVector<Row> storedMembers(const QString& guid) {
  return rows(kAlbumDb,
              "select id, fullPath, fileID from AlbumFileList where albumGUID=? order by id",
              {guid});
}

QStringList storedPaths(const QString& guid) {
  QStringList paths;
  for (const Row& row : storedMembers(guid)) paths << row[1].toString();
  paths.sort();
  return paths;
}

QString storedName(const QString& guid) {
  return scalar(kAlbumDb, "select name from AlbumInfo where albumGUID=?", {guid}).toString();
}

// A worker's batch on the album tables while it lives, or until end().
class Batch {
 public:
  explicit Batch(OrvPhotoAlbums& albums) : m_albums(albums) { m_albums.beginTransaction(); }
  ~Batch() { end(); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  void end() {
    if (m_open) m_albums.endTransaction();
    m_open = false;
  }

 private:
  OrvPhotoAlbums& m_albums;
  bool m_open = true;
};

QStringList sorted(QStringList paths) {
  paths.sort();
  return paths;
}

}  // namespace

class TestPhotoAlbums : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { getDatabaseService()->Initialize(true); }
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }
  void init() {
    clearPhotoTables();
    clearTables(kAlbumDb, {"AlbumInfo", "AlbumFileList"});
  }

  void membersFollowLibraryEditsAndDeletes() {
    OrvPhotoFiles files;
    fillLibrary(files, 3);
    OrvPhotoAlbum album(&files);
    makeAlbum(album, "g1", files, {0, 1});
    QSignalSpy updated(album.getOrvPhotoFilesSort(), &OrvPhotoFilesSort::photoFileUpdated);
    files.updatePhotoFile(files.getPhotoFile(0));
    QCOMPARE(updated.count(), 1);
    files.deletePhotoFile(files.getPhotoFile(0));
    QCOMPARE(memberPaths(&album), QStringList{"/p/1.jpg"});
    OrvPhotoFile extra;
    extra.m_dbImageInfo.id = 99;
    files.addPhotoFile(&extra);  // additions do not reach albums
    QCOMPARE(album.getPhotoFilesCount(), 1);
  }

  void addToDbSavesRowsAndLists() {
    OrvPhotoFiles files;
    fillLibrary(files, 3);
    OrvPhotoAlbums albums(&files);
    OrvPhotoAlbum album(&files);
    makeAlbum(album, "g1", files, {2, 0});
    QSignalSpy added(&albums, &OrvPhotoAlbums::photoAlbumAdded);
    QVERIFY(albums.addPhotoAlbumToDB(&album));
    QVERIFY(album.m_dbAlbumInfo.id > 0);
    QCOMPARE(added.count(), 1);
    OrvPhotoAlbum* stored = albums.getAlbum(0);
    QVERIFY(stored != &album);
    QCOMPARE(stored->m_dbAlbumInfo.id, album.m_dbAlbumInfo.id);
    QCOMPARE(memberPaths(stored), (QStringList{"/p/2.jpg", "/p/0.jpg"}));
    QCOMPARE(memberRows("g1"), 2);
    QCOMPARE(stored->thread(), QCoreApplication::instance()->thread());
    QVERIFY(albums.addPhotoAlbumToDB(nullptr));
    QCOMPARE(scalar(kAlbumDb, "select count(*) from AlbumInfo").toInt(), 1);
  }

  // A refused album row was listed with no row id and reported as added.
  void regression_refusedAlbumRowReportedAsAdded() {
    OrvPhotoFiles files;
    fillLibrary(files, 1);
    OrvPhotoAlbums albums(&files);
    OrvPhotoAlbum album(&files);
    makeAlbum(album, "g1", files, {0});
    rows(kAlbumDb,
         "create trigger refuseAlbums before insert on AlbumInfo begin select raise(abort, "
         "'refused'); end");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("INSERT INTO AlbumInfo.*refused"));
    const bool added = albums.addPhotoAlbumToDB(&album);
    rows(kAlbumDb, "drop trigger refuseAlbums");
    QVERIFY(!added);
    QCOMPARE(albums.photoAlbumsCount(), 0);
    QCOMPARE(album.m_dbAlbumInfo.id, 0);
  }

  void loadListsAlbumsWithMembersOnce() {
    OrvPhotoFiles files;
    fillLibrary(files, 2);
    {
      OrvPhotoAlbums writer(&files);
      OrvPhotoAlbum a(&files), empty(&files);
      makeAlbum(a, "a", files, {0, 1});
      makeAlbum(empty, "empty", files, {});
      writer.addPhotoAlbumToDB(&a);
      writer.addPhotoAlbumToDB(&empty);
    }
    OrvPhotoAlbums albums(&files);
    albums.loadAlbumsFromDatabase(nullptr);
    QCOMPARE(albums.photoAlbumsCount(), 1);
    QCOMPARE(albums.getAlbum(0)->m_dbAlbumInfo.name, QString("a"));
    QCOMPARE(albums.getAlbum(0)->getPhotoFilesCount(), 2);
    albums.loadAlbumsFromDatabase(nullptr);
    QCOMPARE(albums.photoAlbumsCount(), 1);
  }

  void staleMemberRowIsRepairedOnlyWithoutCancel_data() {
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<int>("members");
    QTest::newRow("repair") << false << 1;
    QTest::newRow("cancel object: no repair") << true << 0;
  }

  void staleMemberRowIsRepairedOnlyWithoutCancel() {
    QFETCH(bool, withCancel);
    QFETCH(int, members);
    OrvPhotoFiles files;
    fillLibrary(files, 1);
    {
      OrvPhotoAlbums writer(&files);
      OrvPhotoAlbum a(&files);
      makeAlbum(a, "a", files, {0});
      writer.addPhotoAlbumToDB(&a);
    }
    rows(kAlbumDb, "update AlbumFileList set fileID='777'");
    OrvPhotoAlbums albums(&files);
    CancelAlways cancel;
    albums.loadAlbumsFromDatabase(withCancel ? &cancel : nullptr);
    QCOMPARE(albums.photoAlbumsCount(), members);
    const int photoId = files.getPhotoFile(0)->m_dbImageInfo.id;
    QCOMPARE(scalar(kAlbumDb, "select fileID from AlbumFileList").toInt(),
             withCancel ? 777 : photoId);
    albums.loadAlbumsFromDatabase(nullptr);  // loaded even after a cancel object
    QCOMPARE(albums.photoAlbumsCount(), members);
  }

  void updateStatementWritesChosenFields() {
    OrvPhotoFiles files;
    fillLibrary(files, 1);
    OrvPhotoAlbums albums(&files);
    OrvPhotoAlbum album(&files);
    makeAlbum(album, "u", files, {0});
    QVERIFY(albums.addPhotoAlbumToDB(&album));
    album.m_dbAlbumInfo.name = "renamed";
    album.m_dbAlbumInfo.albumRating = 5;
    album.m_dbAlbumInfo.description = "not written";
    album.m_dbAlbumInfo.category = "trips";
    album.m_dbAlbumInfo.ssDuration = 4;
    album.m_dbAlbumInfo.ssFIsShuffled = true;
    QVERIFY(album.updatePhotoAlbumToDatabase(
        &album, AlbumUpdate::Name | AlbumUpdate::Rating | AlbumUpdate::SlideShow));
    const Row row = rows(kAlbumDb,
                         "select name, albumRating, description, category, "
                         "ssDuration, ssFIsShuffled from AlbumInfo")
                        .first();
    QCOMPARE(row[0].toString(), QString("renamed"));
    QCOMPARE(row[1].toInt(), 5);
    QCOMPARE(row[2].toString(), QString());
    QCOMPARE(row[3].toString(), QString("trips"));
    QCOMPARE(row[4].toInt(), 4);
    QCOMPARE(row[5].toInt(), 1);
  }

  void memberSyncAloneReturnsFalse() {
    OrvPhotoFiles files;
    fillLibrary(files, 3);
    OrvPhotoAlbums albums(&files);
    OrvPhotoAlbum album(&files);
    makeAlbum(album, "s", files, {0, 1});
    QVERIFY(albums.addPhotoAlbumToDB(&album));
    album.getOrvPhotoFilesSort()->deletePhotoFileByIndex(0);
    album.getOrvPhotoFilesSort()->addPhotoFile(-1, files.getPhotoFile(2));
    QVERIFY(!album.updatePhotoAlbumToDatabase(&album, AlbumUpdate::Members));
    QCOMPARE(memberRows("s"), 2);
    QCOMPARE(
        scalar(kAlbumDb, "select count(*) from AlbumFileList where fullPath='/p/0.jpg'").toInt(),
        0);
    QCOMPARE(
        scalar(kAlbumDb, "select count(*) from AlbumFileList where fullPath='/p/2.jpg'").toInt(),
        1);
    QVERIFY(albums.updatePhotoAlbumToDB(&album, AlbumUpdate::Members));
  }

  void listOperationsOnUnknownAlbumStillSignal() {
    OrvPhotoAlbums albums(nullptr);
    OrvPhotoAlbum stranger(nullptr);
    stranger.m_dbAlbumInfo.id = 5;
    QSignalSpy updated(&albums, &OrvPhotoAlbums::photoAlbumUpdated);
    QSignalSpy deleted(&albums, &OrvPhotoAlbums::photoAlbumDeleted);
    QVERIFY(albums.updatePhotoAlbum(&stranger));
    QVERIFY(albums.deletePhotoAlbum(&stranger));
    QCOMPARE(updated[0][0].toInt(), -1);
    QVERIFY(!updated[0][1].value<OrvPhotoAlbum*>());
    QCOMPARE(deleted[0][0].value<OrvPhotoAlbum*>(), &stranger);
  }

  void trashKeepsMembersForRestore() {
    OrvPhotoFiles files;
    fillLibrary(files, 2);
    OrvPhotoAlbums live(&files);
    OrvPhotoAlbum album(&files);
    makeAlbum(album, "t", files, {0, 1});
    QVERIFY(live.addPhotoAlbumToDB(&album));
    QVERIFY(live.sendPhotoAlbumToTrashcan(live.getAlbum(0)));
    QCOMPARE(live.photoAlbumsCount(), 0);
    QCOMPARE(memberRows("t"), 2);

    OrvPhotoAlbums trash(&files);
    trash.loadDeletedAlbumsFromDatabase();
    QCOMPARE(trash.photoAlbumsCount(), 1);
    QVERIFY(trash.restorePhotoAlbumToLib(trash.getAlbum(0)));
    OrvPhotoAlbums again(&files);
    again.loadAlbumsFromDatabase(nullptr);
    QCOMPARE(again.getAlbum(0)->getPhotoFilesCount(), 2);
  }

  // An album that leaves its collection (deleted, sent to the trash, erased,
  // or moved to the trash and back the host's way, over and over) stays
  // allocated, but lets go of its member view and of its connections to
  // the photo collection: the deletes of a long run hold no members and
  // leave later photo changes as cheap as before.
  void removedAlbumLetsGoOfMembers_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted from the list") << "list";
    QTest::newRow("sent to the trash") << "trash";
    QTest::newRow("erased") << "erase";
    QTest::newRow("trash and restore cycles") << "cycles";
  }

  void removedAlbumLetsGoOfMembers() {
    QFETCH(QString, how);
    const int kAlbums = 5;
    const int kMembers = 4;
    const int kCycles = 6;
    FollowedPhotoFiles files;
    fillLibrary(files, kMembers);
    OrvPhotoAlbums albums(&files);
    for (int i = 0; i < kAlbums; ++i) {
      OrvPhotoAlbum album(&files);
      makeAlbum(album, QStringLiteral("g%1").arg(i), files, {0, 1, 2, 3});
      QVERIFY(albums.addPhotoAlbumToDB(&album));
    }
    QCOMPARE(files.followers(), 2 * kAlbums);

    QVector<OrvPhotoAlbum*> removed;
    OrvPhotoAlbums trash(&files);
    for (int cycle = 0; cycle < (how == "cycles" ? kCycles : 1); ++cycle) {
      for (OrvPhotoAlbum* album : listedAlbums(albums)) {
        removed << album;
        if (how == "list") QVERIFY(albums.deletePhotoAlbum(album));
        if (how == "erase") QVERIFY(albums.deletePhotoAlbumFromDB(album));
        if (how == "trash" || how == "cycles") QVERIFY(albums.sendPhotoAlbumToTrashcan(album));
        if (how == "cycles") QVERIFY(trash.addPhotoAlbum(album));
      }
      for (OrvPhotoAlbum* album : listedAlbums(trash)) {
        removed << album;
        QVERIFY(trash.restorePhotoAlbumToLib(album));
        QVERIFY(albums.addPhotoAlbum(album));
      }
    }
    const int live = how == "cycles" ? kAlbums : 0;
    QCOMPARE(albums.photoAlbumsCount(), live);
    QCOMPARE(trash.photoAlbumsCount(), 0);
    QCOMPARE(files.followers(), 2 * live);
    for (OrvPhotoAlbum* album : qAsConst(removed)) QCOMPARE(album->getPhotoFilesCount(), 0);

    // The albums that came back read their members from the catalogue; a
    // member save from a removed album writes nothing.
    QVERIFY(files.deletePhotoFile(files.getPhotoFile(0)));
    for (OrvPhotoAlbum* album : listedAlbums(albums))
      QCOMPARE(memberPaths(album), (QStringList{"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"}));
    albums.updatePhotoAlbumToDB(removed.first(), AlbumUpdate::Members);
    QCOMPARE(memberRows("g0"), how == "erase" ? 0 : kMembers);
  }

  // Each member row was deleted or added in a statement of its own: a save
  // that failed part way (another connection took the catalogue's write
  // lock, the disk filled up) left some of the change stored and some not.
  // The save is one transaction: it writes all or nothing and says which,
  // and saving again writes the change.
  void regression_memberSaveThatFailsPartWayChangesNothing_data() { savefaults::addFaultRows(); }

  void regression_memberSaveThatFailsPartWayChangesNothing() {
    QFETCH(QString, fault);
    QFETCH(int, at);
    QFETCH(bool, mustFail);
    savefaults::ShortBusyWait shortWait(1000);
    OrvPhotoFiles files;
    fillLibrary(files, 30);
    OrvPhotoAlbums albums(&files);
    OrvPhotoAlbum album(&files);
    QList<int> first;
    for (int i = 0; i < 20; ++i) first << i;
    makeAlbum(album, "f", files, first);
    QVERIFY(albums.addPhotoAlbumToDB(&album));
    const QVector<Row> before = storedMembers("f");
    QCOMPARE(before.size(), 20);

    // The user takes out the first ten photos, puts in ten others and
    // renames the album.
    OrvPhotoFilesSort* members = album.getOrvPhotoFilesSort();
    for (int i = 0; i < 10; ++i) members->deletePhotoFileByIndex(0);
    for (int i = 20; i < 30; ++i) members->addPhotoFile(-1, files.getPhotoFile(i));
    album.m_dbAlbumInfo.name = "after";
    const QStringList wanted = sorted(memberPaths(&album));
    const QAlbumUpdateFlag flags = AlbumUpdate::Name | AlbumUpdate::Members;

    bool ready = false;
    const bool saved = savefaults::runUnder(
        fault, at,
        {getDatabaseService()->getAlbumInfoDB(), getDatabaseService()->getAlbumFileListDB()},
        kAlbumDb, &ready, [&] { return albums.updatePhotoAlbumToDB(&album, flags); });
    QVERIFY(ready);
    if (mustFail) QVERIFY(!saved);
    if (saved) {
      QCOMPARE(storedPaths("f"), wanted);
    } else {
      QCOMPARE(storedMembers("f"), before);
      QCOMPARE(storedName("f"), QString("f"));
    }

    QVERIFY(albums.updatePhotoAlbumToDB(&album, flags));
    QCOMPARE(storedPaths("f"), wanted);
    QCOMPARE(storedName("f"), QString("after"));
    OrvPhotoAlbums loaded(&files);
    loaded.loadAlbumsFromDatabase(nullptr);
    QCOMPARE(sorted(memberPaths(loaded.getAlbum(0))), wanted);
  }

  // A new album whose member rows could not all be written was listed, and
  // reported as added, with its row and some of its members stored.
  void regression_newAlbumIsSavedWholeOrNotListed_data() {
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("mustFail");
    QTest::newRow("disk full at once") << 0 << true;
    QTest::newRow("disk full after one page") << 1 << false;
    QTest::newRow("disk full after two pages") << 2 << false;
  }

  void regression_newAlbumIsSavedWholeOrNotListed() {
    QFETCH(int, pages);
    QFETCH(bool, mustFail);
    OrvPhotoFiles files;
    fillLibrary(files, 40);
    OrvPhotoAlbums albums(&files);
    OrvPhotoAlbum album(&files);
    QList<int> all;
    for (int i = 0; i < 40; ++i) all << i;
    makeAlbum(album, "n", files, all);
    bool added = false;
    {
      savefaults::DiskFullAfter full(kAlbumDb,
                                     savefaults::DiskFullAfter::logBytes(kAlbumDb, pages));
      QVERIFY(full.ready());
      added = albums.addPhotoAlbumToDB(&album);
    }
    if (mustFail) QVERIFY(!added);
    if (!added) {
      QCOMPARE(albums.photoAlbumsCount(), 0);
      QCOMPARE(scalar(kAlbumDb, "select count(*) from AlbumInfo").toInt(), 0);
      QCOMPARE(scalar(kAlbumDb, "select count(*) from AlbumFileList").toInt(), 0);
      QVERIFY(albums.addPhotoAlbumToDB(&album));
    }
    QCOMPARE(albums.photoAlbumsCount(), 1);
    QCOMPARE(storedPaths("n"), sorted(memberPaths(&album)));
  }

  // Inside a worker's batch (beginTransaction .. endTransaction) a new
  // album's row was written on one connection and its id looked up on
  // another, which could not see it yet: the add was reported failed and
  // the album not listed, yet stored at the batch's end, and a retry
  // stored it again. Each save reads what it wrote where it wrote it.
  void regression_savesInsideABatchAreReportedAndStoredOnce() {
    OrvPhotoFiles files;
    fillLibrary(files, 6);
    OrvPhotoAlbums albums(&files);
    OrvPhotoAlbum a(&files), b(&files);
    makeAlbum(a, "a", files, {0, 1, 2});
    makeAlbum(b, "b", files, {3, 4, 5});
    Batch batch(albums);
    QVERIFY(albums.addPhotoAlbumToDB(&a));
    QVERIFY(albums.addPhotoAlbumToDB(&b));
    a.m_dbAlbumInfo.name = "renamed";
    QVERIFY(albums.updatePhotoAlbumToDB(&a, AlbumUpdate::Name));
    b.getOrvPhotoFilesSort()->deletePhotoFileByIndex(0);
    b.getOrvPhotoFilesSort()->addPhotoFile(-1, files.getPhotoFile(0));
    QVERIFY(albums.updatePhotoAlbumToDB(&b, AlbumUpdate::Members));
    batch.end();

    QVERIFY(a.m_dbAlbumInfo.id > 0);
    QVERIFY(b.m_dbAlbumInfo.id > 0);
    QVERIFY(a.m_dbAlbumInfo.id != b.m_dbAlbumInfo.id);
    QCOMPARE(albums.photoAlbumsCount(), 2);
    QCOMPARE(scalar(kAlbumDb, "select count(*) from AlbumInfo").toInt(), 2);
    QCOMPARE(storedName("a"), QString("renamed"));
    QCOMPARE(storedPaths("a"), (QStringList{"/p/0.jpg", "/p/1.jpg", "/p/2.jpg"}));
    QCOMPARE(storedPaths("b"), (QStringList{"/p/0.jpg", "/p/4.jpg", "/p/5.jpg"}));
    OrvPhotoAlbums loaded(&files);
    loaded.loadAlbumsFromDatabase(nullptr);
    QCOMPARE(loaded.photoAlbumsCount(), 2);
    for (OrvPhotoAlbum* album : listedAlbums(loaded)) {
      OrvPhotoAlbum* saved = album->m_dbAlbumInfo.albumGUID == "a" ? &a : &b;
      QCOMPARE(album->m_dbAlbumInfo.id, saved->m_dbAlbumInfo.id);
      QCOMPARE(album->m_dbAlbumInfo.name, saved->m_dbAlbumInfo.name);
      QCOMPARE(sorted(memberPaths(album)), sorted(memberPaths(saved)));
    }
  }

  // A disk I/O error inside a save in a batch made SQLite roll back the
  // whole batch. The savepoint of the save did not notice, so the batch's
  // later writes were stored one by one while its earlier ones, reported
  // done, were gone. Once the batch is gone its later writes fail and say
  // so; after the batch's end, saves work again.
  void regression_batchRolledBackBySQLiteFailsWhole() {
    OrvPhotoFiles files;
    fillLibrary(files, 6);
    OrvPhotoAlbums albums(&files);
    OrvPhotoAlbum a(&files), big(&files), later(&files);
    makeAlbum(a, "a", files, {0, 1});
    makeAlbum(big, "big", files, {2});
    makeAlbum(later, "later", files, {3, 4});
    // More than SQLite's page cache holds: its pages go to the log while
    // the statement runs, where the full disk refuses them.
    big.m_dbAlbumInfo.thumbnail = QByteArray(8 << 20, 'x');
    std::unique_ptr<Batch> batch;
    {
      savefaults::DiskFullAfter full(kAlbumDb, savefaults::DiskFullAfter::logBytes(kAlbumDb, 0));
      QVERIFY(full.ready());
      batch = std::make_unique<Batch>(albums);
      QVERIFY(albums.addPhotoAlbumToDB(&a));
      a.m_dbAlbumInfo.name = "renamed";
      QVERIFY(albums.updatePhotoAlbumToDB(&a, AlbumUpdate::Name));
      QTest::ignoreMessage(QtWarningMsg, QRegularExpression("INSERT INTO AlbumInfo.*I/O error"));
      QTest::ignoreMessage(QtWarningMsg,
                           QRegularExpression("SQLite rolled back the whole batch on .*"
                                              "PhotoAlbumInfo.db"));
      QVERIFY(!albums.addPhotoAlbumToDB(&big));
    }
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("no transaction on AlbumFileList -- SQLite rolled "
                                            "back the batch"));
    const bool laterAdded = albums.addPhotoAlbumToDB(&later);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("SQL not run: update AlbumInfo set fIsDeleted=1 .*"
                                            "SQLite rolled back the batch"));
    QVERIFY(!albums.sendPhotoAlbumToTrashcan(albums.getAlbum(0)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("commit on AlbumInfo -- SQLite rolled "
                                                          "back the batch"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("commit on AlbumFileList -- SQLite "
                                                          "rolled back the batch"));
    batch->end();
    QVERIFY(!laterAdded);
    QCOMPARE(scalar(kAlbumDb, "select count(*) from AlbumInfo").toInt(), 0);
    QCOMPARE(scalar(kAlbumDb, "select count(*) from AlbumFileList").toInt(), 0);

    QVERIFY(albums.addPhotoAlbumToDB(&later));
    QCOMPARE(storedPaths("later"), (QStringList{"/p/3.jpg", "/p/4.jpg"}));
  }

  // A removed album kept the storage of its member view, which keeps a
  // block for its next entries when emptied: 10,000 removed albums held
  // 612 MB more.
  void regression_removedAlbumsFreeTheirMemberViews() {
    const int kAlbums = 2000;
    OrvPhotoFiles files;
    fillLibrary(files, 3);
    OrvPhotoAlbums albums(&files);
    const qint64 start = heldBytes();
    for (int i = 0; i < kAlbums; ++i) {
      OrvPhotoAlbum album(&files);
      makeAlbum(album, QStringLiteral("m%1").arg(i), files, {0, 1, 2});
      album.m_dbAlbumInfo.id = i + 1;
      QVERIFY(albums.addPhotoAlbum(&album));
      QVERIFY(albums.deletePhotoAlbum(albums.getAlbum(0)));
    }
    const qint64 perAlbum = (heldBytes() - start) / kAlbums;
    qInfo("%lld bytes held per removed album", perAlbum);
    QVERIFY2(perAlbum < 4096, qPrintable(QString("%1 bytes per removed album").arg(perAlbum)));
  }

  void deleteFromDbRemovesRows() {
    OrvPhotoFiles files;
    fillLibrary(files, 2);
    OrvPhotoAlbums albums(&files);
    OrvPhotoAlbum album(&files);
    makeAlbum(album, "d", files, {0, 1});
    QVERIFY(albums.addPhotoAlbumToDB(&album));
    QVERIFY(albums.deletePhotoAlbumFromDB(albums.getAlbum(0)));
    QCOMPARE(memberRows("d"), 0);
    QCOMPARE(scalar(kAlbumDb, "select count(*) from AlbumInfo").toInt(), 0);
    QCOMPARE(albums.photoAlbumsCount(), 0);
  }

  void viewSetupSortsAndFollows() {
    OrvPhotoFiles files;
    fillLibrary(files, 3);
    OrvPhotoAlbums albums(&files);
    for (int n : {2, 3, 1}) {
      OrvPhotoAlbum album(&files);
      QList<int> members;
      for (int i = 0; i < n; ++i) members << i;
      makeAlbum(album, QStringLiteral("n%1").arg(n), files, members);
      album.m_dbAlbumInfo.id = n;
      albums.addPhotoAlbum(&album);
    }
    OrvPhotoAlbumsSort view(nullptr);
    view.setupDataWithAlbums(&albums, 5, Qt::AscendingOrder);
    view.setupDataWithAlbums(&albums, 5, Qt::AscendingOrder);  // signals still arrive once
    QCOMPARE(view.photoAlbumsCount(), 3);
    QCOMPARE(view.getOrvPhotoAlbum(0)->getPhotoFilesCount(), 1);
    QCOMPARE(view.getOrvPhotoAlbum(2)->getPhotoFilesCount(), 3);

    OrvPhotoAlbum newcomer(&files);
    makeAlbum(newcomer, "big", files, {0, 1, 2});
    newcomer.m_dbAlbumInfo.id = 9;
    albums.addPhotoAlbum(&newcomer);  // count order, but new albums go first
    QCOMPARE(view.photoAlbumsCount(), 4);
    QCOMPARE(view.getOrvPhotoAlbum(0)->m_dbAlbumInfo.id, 9);
    albums.updatePhotoAlbum(&newcomer);
    QCOMPARE(view.getOrvPhotoAlbum(0)->m_dbAlbumInfo.id, 9);
    view.setFocusIndex(1);
    albums.deletePhotoAlbum(view.getOrvPhotoAlbum(1));
    QCOMPARE(view.photoAlbumsCount(), 3);
    QCOMPARE(view.getFocusIndex(), 0);
  }

  // resetModel was emitted while the collection's lock was held; a slot
  // reading the collection then deadlocked.
  void resetModelEmittedAfterUnlock() {
    OrvPhotoAlbums albums(nullptr);
    OrvPhotoAlbum album(nullptr);
    album.m_dbAlbumInfo.id = 1;
    albums.addPhotoAlbum(&album);
    OrvPhotoAlbumsSort view(nullptr);
    int countSeen = -1;
    connect(&view, &OrvPhotoAlbumsSort::resetModel, [&] { countSeen = albums.photoAlbumsCount(); });
    view.setupDataWithAlbums(&albums, 2, Qt::AscendingOrder);
    QCOMPARE(countSeen, 1);
  }

  // The window's centre stayed on entry 900 after the view had shrunk to
  // 450 entries and been set up again, so the sweep read past the entries.
  // An album releases nothing itself: the sanitizer build sees the bad read.
  void memoryWindowStaysInsideShrunkView() {
    OrvPhotoAlbums albums(nullptr);
    for (int id = 1; id <= 1000; ++id) {
      OrvPhotoAlbum album(nullptr);
      album.m_dbAlbumInfo.id = id;
      albums.addPhotoAlbum(&album);
    }
    OrvPhotoAlbumsSort view(nullptr);
    view.setupDataWithAlbums(&albums, 0, Qt::AscendingOrder);
    QVERIFY(view.getOrvPhotoAlbum(900));
    for (int n = 0; n < 550; ++n)
      albums.deletePhotoAlbum(albums.getAlbum(albums.photoAlbumsCount() - 1));
    QCOMPARE(view.photoAlbumsCount(), 450);
    view.setupDataWithAlbums(&albums, 0, Qt::AscendingOrder);
    for (int call = 0; call < 30; ++call) view.saveMemory();
    QCOMPARE(view.photoAlbumsCount(), 450);
  }

  void viewInsertPositions_data() {
    QTest::addColumn<int>("sortType");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("unsorted appends") << 0 << QList<int>{1, 2, 3};
    QTest::newRow("rating sorted") << 4 << QList<int>{3, 1, 2};
    QTest::newRow("description goes first") << 3 << QList<int>{3, 2, 1};
  }

  void viewInsertPositions() {
    QFETCH(int, sortType);
    QFETCH(QList<int>, expected);
    OrvPhotoAlbum a(nullptr), b(nullptr), c(nullptr);
    OrvPhotoAlbum* all[] = {&a, &b, &c};
    const int ratings[] = {3, 4, 1};
    OrvPhotoAlbumsSort view(nullptr);
    view.sortBy(sortType, Qt::AscendingOrder, true);
    for (int i = 0; i < 3; ++i) {
      all[i]->m_dbAlbumInfo.id = i + 1;
      all[i]->m_dbAlbumInfo.albumRating = ratings[i];
      view.addPhotoAlbum(i, all[i]);
    }
    QList<int> ids;
    for (int i = 0; i < view.photoAlbumsCount(); ++i)
      ids << view.getOrvPhotoAlbum(i)->m_dbAlbumInfo.id;
    QCOMPARE(ids, expected);
    QSignalSpy reset(&view, &OrvPhotoAlbumsSort::resetModel);
    view.sortBy(sortType, Qt::AscendingOrder, false);
    QCOMPARE(reset.count(), 0);
  }
};

QTEST_MAIN(TestPhotoAlbums)
#include "test_photo_albums.moc"
