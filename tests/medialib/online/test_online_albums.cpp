// Online albums over OnlineAlbumInfo and OnlineAlbumFileList, the online
// photo view that albums embed, and the online album view.
#include <QtTest>

#include <QSignalSpy>

#include <memory>

#include "DatabaseService.h"
#include "ModelTestSupport.h"
#include "OrvPhotoOnlineAlbums.h"
#include "OrvPhotoOnlineAlbumsSort.h"
#include "OrvPhotoOnlineFiles.h"
#include "OrvPhotoOnlineFilesSort.h"
#include "SaveFaults.h"

using namespace modeltest;

namespace {

// Both album tables, OnlineAlbumInfo and OnlineAlbumFileList, are read and cleared through this
// one database path.
QString albumDb() { return photoDb("OnlineAlbumInfo.db"); }

// Only the path is set, and addPhoto passes this one thumbnail for all four thumbnail arguments,
// so no test depends on image data.
DBOnlineImageThumbnail emptyThumbnail(const QString& path) {
  DBOnlineImageThumbnail thumbnail;
  thumbnail.fullPath = path;
  return thumbnail;
}

// Stores an online photo row and lists it in files.
OrvPhotoOnlineFile* addPhoto(OrvPhotoOnlineFiles& files, const QString& path) {
  DBOnlineImageInfo info;
  info.fullPath = path;
  info.name = QFileInfo(path).fileName();
  // A fixed modify date keeps every stored photo row the same from run to run.
  info.mediaModifyDate = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
  DBOnlineImageThumbnail t = emptyThumbnail(path);
  files.addPhotoOnlineFileToDB(info, t, t, t, t);
  QString key = path;
  // Looking up by full path returns the collection's own object, which the tests later compare by
  // pointer against album members.
  return files.findPhotoOnlineFile(key);
}

// An album over files with the given members, stored through albums.
OrvPhotoOnlineAlbum* storeAlbum(OrvPhotoOnlineAlbums& albums, OrvPhotoOnlineFiles& files,
                                const QString& guid, const QList<OrvPhotoOnlineFile*>& members) {
  // The album is a local that goes out of scope on return, so the helper hands back the
  // collection's listed album found by GUID, never this object.
  OrvPhotoOnlineAlbum album(&files);
  album.m_dbOnlineAlbumInfo.name = "Album " + guid;
  album.m_dbOnlineAlbumInfo.albumGUID = guid;
  album.m_dbOnlineAlbumInfo.albumId = "remote-" + guid;
  album.m_dbOnlineAlbumInfo.createTime = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
  // Members go in through the album's own view with index -1, one call per photo, before the album
  // is stored.
  for (OrvPhotoOnlineFile* photo : members)
    album.getOrvPhotoOnlineFilesSort()->addPhotoOnlineFile(-1, photo);
  albums.addPhotoOnlineAlbumToDB(&album);
  // The search goes by GUID, not by position, so the helper finds the right album however many are
  // already listed; nullptr means the add listed nothing, which callers check with QVERIFY.
  for (int i = 0; i < albums.photoOnlineAlbumsCount(); ++i) {
    if (albums.getOnlineAlbum(i)->m_dbOnlineAlbumInfo.albumGUID == guid)
      return albums.getOnlineAlbum(i);
  }
  return nullptr;
}

// An online photo collection that tells how many receivers follow its
// changes: each listed album's member view follows its updates and deletes.
class FollowedOnlineFiles : public OrvPhotoOnlineFiles {
 public:
  // receivers is protected in QObject, hence the subclass; as member views disconnect the sum
  // falls, so 2 * n means one connection per signal for each of n views.
  int followers() {
    return receivers(SIGNAL(photoOnlineFileUpdated(int, OrvPhotoOnlineFile*))) +
           receivers(SIGNAL(photoOnlineFileDeleted(OrvPhotoOnlineFile*)));
  }
};

// copyBuffer fills a snapshot, so callers can remove albums from the collection while looping
// without walking the list they change.
QVector<OrvPhotoOnlineAlbum*> listedAlbums(OrvPhotoOnlineAlbums& albums) {
  QVector<OrvPhotoOnlineAlbum*> listed;
  albums.copyBuffer(listed);
  return listed;
}

// Counts member rows straight from the table for one GUID, so it reports what the database holds
// whatever the albums in memory say.
int memberRows(const QString& guid) {
  return rows(albumDb(), "select id from OnlineAlbumFileList where albumGUID=?", {guid}).size();
}

// Cancels from the very first check; secondLoadDoesNothingEvenAfterACancel shows that the load
// still lists one of two stored albums before it stops.
class CancelAtOnce : public CIsLoadCancled {
 public:
  bool isLoadCanceled() override { return true; }
};

}  // namespace

// Each test builds its own collections, and init empties the three tables before every test, so
// rows from one test never reach the next.
class TestOnlineAlbums : public QObject {
  Q_OBJECT

 private slots:
  // The databases are opened once for the whole run and closed after the last test; init only
  // clears rows between tests.
  void initTestCase() { getDatabaseService()->Initialize(true); }
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }
  void init() {
    // OnlineImageInfo lives in a different database from the album tables, so both databases are
    // cleared.
    clearTables(photoDb("OnlineMediaInfo.db"), {"OnlineImageInfo"});
    clearTables(albumDb(), {"OnlineAlbumInfo", "OnlineAlbumFileList"});
  }

  // Writer and reader share one files collection, so the loaded album's members are the same
  // pointers that addPhoto returned, and b sits at index 1.
  void storedAlbumLoadsWithItsMembers() {
    OrvPhotoOnlineFiles files;
    OrvPhotoOnlineFile* a = addPhoto(files, "/o/a.jpg");
    OrvPhotoOnlineFile* b = addPhoto(files, "/o/b.jpg");
    OrvPhotoOnlineAlbums writer(&files);
    OrvPhotoOnlineAlbum* stored = storeAlbum(writer, files, "{g1}", {a, b});
    QVERIFY(stored);
    // A positive id shows that the row id was read back after the insert.
    QVERIFY(stored->m_dbOnlineAlbumInfo.id > 0);
    QCOMPARE(memberRows("{g1}"), 2);

    // A fresh collection can only see the album through the database.
    OrvPhotoOnlineAlbums reader(&files);
    reader.loadOnlineAlbumsFromDatabase(nullptr);
    QCOMPARE(reader.photoOnlineAlbumsCount(), 1);
    OrvPhotoOnlineAlbum* loaded = reader.getOnlineAlbum(0);
    QCOMPARE(loaded->getPhotoOnlineFilesCount(), 2);
    QCOMPARE(loaded->getPhotoOnlineFile(1), b);
    QCOMPARE(loaded->m_dbOnlineAlbumInfo.albumId, QString("remote-{g1}"));
  }

  // The album's one member is known to files but not to empty, so the reader lists nothing from
  // either the live or the deleted load.
  void albumWithoutKnownMembersIsNotListed() {
    OrvPhotoOnlineFiles files;
    OrvPhotoOnlineFile* a = addPhoto(files, "/o/a.jpg");
    OrvPhotoOnlineAlbums writer(&files);
    storeAlbum(writer, files, "{g1}", {a});
    OrvPhotoOnlineFiles empty;
    OrvPhotoOnlineAlbums reader(&empty);
    reader.loadOnlineAlbumsFromDatabase(nullptr);
    reader.loadDeletedOnlineAlbumsFromDatabase();
    QCOMPARE(reader.photoOnlineAlbumsCount(), 0);
  }

  // Two albums are stored and the cancel stops the load after one; the second call, with no cancel
  // object, still leaves one, so a collection loads at most once.
  void secondLoadDoesNothingEvenAfterACancel() {
    OrvPhotoOnlineFiles files;
    OrvPhotoOnlineFile* a = addPhoto(files, "/o/a.jpg");
    OrvPhotoOnlineAlbums writer(&files);
    storeAlbum(writer, files, "{g1}", {a});
    storeAlbum(writer, files, "{g2}", {a});
    OrvPhotoOnlineAlbums reader(&files);
    CancelAtOnce cancel;
    reader.loadOnlineAlbumsFromDatabase(&cancel);
    QCOMPARE(reader.photoOnlineAlbumsCount(), 1);
    reader.loadOnlineAlbumsFromDatabase(nullptr);
    QCOMPARE(reader.photoOnlineAlbumsCount(), 1);
  }

  void updateWritesOnlyTheChosenColumns_data() {
    QTest::addColumn<uint>("flags");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rating");
    // Only the name-and-rating row reports true; the members row returns false yet still writes b,
    // as the last check of the test expects.
    QTest::newRow("thumbnail bit alone") << 0x08u << false << "Album {g1}" << 3;
    QTest::newRow("slide-show bit alone") << 0x40u << false << "Album {g1}" << 3;
    QTest::newRow("members alone") << 0x20u << false << "Album {g1}" << 3;
    QTest::newRow("name and rating") << 0x11u << true << "Renamed" << 5;
  }
  // The album changes name, rating and category and gains b; category must stay empty under every
  // flag set, so none of these flags writes it.
  void updateWritesOnlyTheChosenColumns() {
    QFETCH(uint, flags);
    QFETCH(bool, result);
    QFETCH(QString, name);
    QFETCH(int, rating);
    OrvPhotoOnlineFiles files;
    OrvPhotoOnlineFile* a = addPhoto(files, "/o/a.jpg");
    OrvPhotoOnlineFile* b = addPhoto(files, "/o/b.jpg");
    OrvPhotoOnlineAlbums albums(&files);
    OrvPhotoOnlineAlbum* album = storeAlbum(albums, files, "{g1}", {a});
    album->m_dbOnlineAlbumInfo.name = "Renamed";
    album->m_dbOnlineAlbumInfo.albumRating = 5;
    album->m_dbOnlineAlbumInfo.category = "never written";
    album->getOrvPhotoOnlineFilesSort()->addPhotoOnlineFile(-1, b);
    QCOMPARE(album->updatePhotoOnlineAlbumToDatabase(album, flags), result);
    const Row row =
        rows(albumDb(), "select name, albumRating, category from OnlineAlbumInfo").first();
    QCOMPARE(row[0].toString(), name);
    QCOMPARE(row[1].toInt(), rating);
    QVERIFY(row[2].toString().isEmpty());
    // With 0x20 set the stored members become a and b, two rows; any other flags leave only a, one
    // row.
    QCOMPARE(memberRows("{g1}"), (flags & 0x20) ? 2 : 1);
  }

  // Each member row was deleted or added in a statement of its own, so a
  // save that failed part way stored part of the change. It is one
  // transaction now: all or nothing, and saving again writes the change.
  void regression_memberSaveThatFailsPartWayChangesNothing_data() { savefaults::addFaultRows(); }

  // Each row from savefaults names a fault, where it strikes and whether the save must fail; rows
  // that may succeed go straight to the final checks.
  void regression_memberSaveThatFailsPartWayChangesNothing() {
    QFETCH(QString, fault);
    QFETCH(int, at);
    QFETCH(bool, mustFail);
    // Held for the whole test, so the shortened busy wait covers both the faulted save and the
    // save that follows it.
    savefaults::ShortBusyWait shortWait(1000);
    OrvPhotoOnlineFiles files;
    QList<OrvPhotoOnlineFile*> photos;
    // Thirty photos: the album starts with 0 to 19, and the change swaps ten out and ten in, so a
    // partial save would leave a count other than 20 or another first path.
    for (int i = 0; i < 30; ++i) photos << addPhoto(files, QStringLiteral("/o/%1.jpg").arg(i));
    OrvPhotoOnlineAlbums albums(&files);
    OrvPhotoOnlineAlbum* album = storeAlbum(albums, files, "{f}", photos.mid(0, 20));
    QVERIFY(album);
    const QString members = "select fullPath from OnlineAlbumFileList order by fullPath";
    const QVector<Row> before = rows(albumDb(), members);
    QCOMPARE(before.size(), 20);

    OrvPhotoOnlineFilesSort* view = album->getOrvPhotoOnlineFilesSort();
    // Afterwards the album should hold photos 10 to 29: twenty rows whose lowest path as text is
    // /o/10.jpg, since /o/2.jpg sorts after /o/19.jpg.
    for (int i = 0; i < 10; ++i) view->deletePhotoOnlineFileByIndex(0);
    for (int i = 20; i < 30; ++i) view->addPhotoOnlineFile(-1, photos[i]);
    album->m_dbOnlineAlbumInfo.name = "after";
    const QOnlineAlbumUpdateFlag flags = OnlineAlbumUpdate::Name | OnlineAlbumUpdate::Members;

    bool ready = false;
    // The fault is armed on both album connections and on the album database file, then the save
    // runs under it; ready must come back true before the result means anything.
    const bool saved = savefaults::runUnder(
        fault, at,
        {getDatabaseService()->getOnlineAlbumInfoDB(),
         getDatabaseService()->getOnlineAlbumFileListDB()},
        albumDb(), &ready, [&] { return albums.updatePhotoOnlineAlbumToDB(album, flags); });
    QVERIFY(ready);
    if (mustFail) QVERIFY(!saved);
    const QString name = "select name from OnlineAlbumInfo";
    // On failure both tables must match the snapshot: neither the name nor any single member row
    // may have moved.
    if (!saved) {
      QCOMPARE(rows(albumDb(), members), before);
      QCOMPARE(scalar(albumDb(), name).toString(), QString("Album {f}"));
    }
    // A save with no fault must then write the whole change, and the checks below apply to both
    // outcomes.
    if (!saved) QVERIFY(albums.updatePhotoOnlineAlbumToDB(album, flags));
    const QVector<Row> after = rows(albumDb(), members);
    QCOMPARE(after.size(), 20);
    QCOMPARE(after.first()[0].toString(), QString("/o/10.jpg"));
    QCOMPARE(scalar(albumDb(), name).toString(), QString("after"));
  }

  // Inside a worker's batch (beginTransaction .. endTransaction) a new
  // album's id was looked up on a connection that could not see its row
  // yet: the add was reported failed and the album not listed, yet stored
  // at the batch's end. Each save reads what it wrote where it wrote it.
  void regression_savesInsideABatchAreReportedAndStoredOnce() {
    OrvPhotoOnlineFiles files;
    QList<OrvPhotoOnlineFile*> photos;
    for (int i = 0; i < 6; ++i) photos << addPhoto(files, QStringLiteral("/o/%1.jpg").arg(i));
    OrvPhotoOnlineAlbums albums(&files);
    // Batch ends the transaction once, either at batch.end() or when a failed QVERIFY leaves the
    // test early, so a failure never leaves the transaction open for later tests.
    struct Batch {
      OrvPhotoOnlineAlbums& albums;
      bool open = true;
      void end() {
        if (open) albums.endTransaction();
        open = false;
      }
      ~Batch() { end(); }
    } batch{albums};
    // Both stores, the rename and the member swap all run between beginTransaction and
    // endTransaction.
    albums.beginTransaction();
    OrvPhotoOnlineAlbum* a = storeAlbum(albums, files, "{a}", photos.mid(0, 3));
    OrvPhotoOnlineAlbum* b = storeAlbum(albums, files, "{b}", photos.mid(3, 3));
    QVERIFY(a && b);
    QVERIFY(a->m_dbOnlineAlbumInfo.id > 0);
    // b's id above a's shows that each insert's id was read where the row was inserted.
    QVERIFY(b->m_dbOnlineAlbumInfo.id > a->m_dbOnlineAlbumInfo.id);
    a->m_dbOnlineAlbumInfo.name = "renamed";
    QVERIFY(albums.updatePhotoOnlineAlbumToDB(a, OnlineAlbumUpdate::Name));
    // Dropping index 0 and adding photo 0 turns b's members 3, 4, 5 into 0, 4, 5, the list checked
    // after the reload.
    b->getOrvPhotoOnlineFilesSort()->deletePhotoOnlineFileByIndex(0);
    b->getOrvPhotoOnlineFilesSort()->addPhotoOnlineFile(-1, photos[0]);
    QVERIFY(albums.updatePhotoOnlineAlbumToDB(b, OnlineAlbumUpdate::Members));
    batch.end();

    // Counts are checked in memory and in the table, so an album stored twice or listed not at all
    // would show here.
    QCOMPARE(albums.photoOnlineAlbumsCount(), 2);
    QCOMPARE(scalar(albumDb(), "select count(*) from OnlineAlbumInfo").toInt(), 2);
    QCOMPARE(memberRows("{a}"), 3);
    QCOMPARE(memberRows("{b}"), 3);
    // A fresh load compares ids, names and sorted member paths with what was saved inside the
    // batch.
    OrvPhotoOnlineAlbums loaded(&files);
    loaded.loadOnlineAlbumsFromDatabase(nullptr);
    QCOMPARE(loaded.photoOnlineAlbumsCount(), 2);
    for (OrvPhotoOnlineAlbum* album : listedAlbums(loaded)) {
      const bool isA = album->m_dbOnlineAlbumInfo.albumGUID == "{a}";
      QCOMPARE(album->m_dbOnlineAlbumInfo.id, (isA ? a : b)->m_dbOnlineAlbumInfo.id);
      QCOMPARE(album->m_dbOnlineAlbumInfo.name, QString(isA ? "renamed" : "Album {b}"));
      QStringList paths;
      for (int i = 0; i < album->getPhotoOnlineFilesCount(); ++i)
        paths << album->getPhotoOnlineFile(i)->m_dbOnlineImageInfo.fullPath;
      paths.sort();
      QCOMPARE(paths, isA ? (QStringList{"/o/0.jpg", "/o/1.jpg", "/o/2.jpg"})
                          : (QStringList{"/o/0.jpg", "/o/4.jpg", "/o/5.jpg"}));
    }
  }

  // fileID is pointed at a row that does not exist; the load still lists the album and rewrites
  // fileID to a's id, found by fullPath.
  void staleMemberRowIsRepairedByPath() {
    OrvPhotoOnlineFiles files;
    OrvPhotoOnlineFile* a = addPhoto(files, "/o/a.jpg");
    OrvPhotoOnlineAlbums writer(&files);
    storeAlbum(writer, files, "{g1}", {a});
    rows(albumDb(), "update OnlineAlbumFileList set fileID=9999");
    OrvPhotoOnlineAlbums reader(&files);
    reader.loadOnlineAlbumsFromDatabase(nullptr);
    QCOMPARE(reader.photoOnlineAlbumsCount(), 1);
    QCOMPARE(scalar(albumDb(), "select fileID from OnlineAlbumFileList").toInt(),
             a->m_dbOnlineImageInfo.id);
  }

  // With no files collection and no album, the add reports true and stores no row.
  void nullAlbumIsAcceptedAndNothingWritten() {
    OrvPhotoOnlineAlbums albums(nullptr);
    QVERIFY(albums.addPhotoOnlineAlbumToDB(nullptr));
    QCOMPARE(rows(albumDb(), "select id from OnlineAlbumInfo").size(), 0);
  }

  // A refused album row was listed with no row id and reported as added.
  void regression_refusedAlbumRowReportedAsAdded() {
    OrvPhotoOnlineFiles files;
    OrvPhotoOnlineFile* a = addPhoto(files, "/o/a.jpg");
    OrvPhotoOnlineAlbums albums(&files);
    OrvPhotoOnlineAlbum album(&files);
    album.m_dbOnlineAlbumInfo.albumGUID = "{g1}";
    album.getOrvPhotoOnlineFilesSort()->addPhotoOnlineFile(-1, a);
    // The trigger aborts every insert into OnlineAlbumInfo; ignoreMessage expects the warning that
    // names the statement and the abort text, and the test fails if it is not logged.
    rows(albumDb(),
         "create trigger refuseAlbums before insert on OnlineAlbumInfo begin select raise(abort, "
         "'refused'); end");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("INSERT INTO OnlineAlbumInfo.*refused"));
    const bool added = albums.addPhotoOnlineAlbumToDB(&album);
    // Dropped right after the add and before any check, so later tests can insert albums even if a
    // check below fails.
    rows(albumDb(), "drop trigger refuseAlbums");
    QVERIFY(!added);
    QCOMPARE(albums.photoOnlineAlbumsCount(), 0);
    // id stays 0: the refused album was never given a row id.
    QCOMPARE(album.m_dbOnlineAlbumInfo.id, 0);
  }

  // Sending to the trash drops the album from the listed collection but keeps its one member row,
  // which the restore and a fresh load then bring back.
  void trashKeepsMembersForTheRestore() {
    OrvPhotoOnlineFiles files;
    OrvPhotoOnlineFile* a = addPhoto(files, "/o/a.jpg");
    OrvPhotoOnlineAlbums albums(&files);
    OrvPhotoOnlineAlbum* album = storeAlbum(albums, files, "{g1}", {a});
    QVERIFY(albums.sendPhotoOnlineAlbumToTrashcan(album));
    QCOMPARE(albums.photoOnlineAlbumsCount(), 0);
    QCOMPARE(memberRows("{g1}"), 1);
    OrvPhotoOnlineAlbums trash(&files);
    trash.loadDeletedOnlineAlbumsFromDatabase();
    QCOMPARE(trash.photoOnlineAlbumsCount(), 1);
    QVERIFY(trash.restorePhotoOnlineAlbumToLib(trash.getOnlineAlbum(0)));
    OrvPhotoOnlineAlbums again(&files);
    again.loadOnlineAlbumsFromDatabase(nullptr);
    QCOMPARE(again.photoOnlineAlbumsCount(), 1);
    QCOMPARE(again.getOnlineAlbum(0)->getPhotoOnlineFilesCount(), 1);
  }

  // An album that leaves its collection stays allocated but lets go of its
  // member view and its connections, however often it goes to the trash
  // and back the host's way; the albums that come back read their members
  // from the catalogue.
  void removedAlbumLetsGoOfMembers_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted from the list") << "list";
    QTest::newRow("erased") << "erase";
    QTest::newRow("trash and restore cycles") << "cycles";
  }

  // Three albums of two members give six followers at first; afterwards there must be two per live
  // album: none for list and erase, six for cycles.
  void removedAlbumLetsGoOfMembers() {
    QFETCH(QString, how);
    const int kAlbums = 3;
    FollowedOnlineFiles files;
    OrvPhotoOnlineFile* a = addPhoto(files, "/o/a.jpg");
    OrvPhotoOnlineFile* b = addPhoto(files, "/o/b.jpg");
    OrvPhotoOnlineAlbums albums(&files);
    for (int i = 0; i < kAlbums; ++i)
      QVERIFY(storeAlbum(albums, files, QStringLiteral("{g%1}").arg(i), {a, b}));
    QCOMPARE(files.followers(), 2 * kAlbums);

    QVector<OrvPhotoOnlineAlbum*> removed;
    OrvPhotoOnlineAlbums trash(&files);
    // cycles runs five rounds of trash and restore; the other ways run one round, in which the
    // trash loop finds nothing.
    for (int cycle = 0; cycle < (how == "cycles" ? 5 : 1); ++cycle) {
      for (OrvPhotoOnlineAlbum* album : listedAlbums(albums)) {
        removed << album;
        // list removes the album from the collection but keeps its rows, erase also deletes them,
        // and cycles moves it to the trash collection.
        if (how == "list") QVERIFY(albums.deletePhotoOnlineAlbum(album));
        if (how == "erase") QVERIFY(albums.deletePhotoOnlineAlbumFromDB(album));
        if (how == "cycles") {
          QVERIFY(albums.sendPhotoOnlineAlbumToTrashcan(album));
          QVERIFY(trash.addPhotoOnlineAlbum(album));
        }
      }
      // Albums leaving the trash are recorded too, so every album that left either list has its
      // member view checked below.
      for (OrvPhotoOnlineAlbum* album : listedAlbums(trash)) {
        removed << album;
        QVERIFY(trash.restorePhotoOnlineAlbumToLib(album));
        QVERIFY(albums.addPhotoOnlineAlbum(album));
      }
    }
    const int live = how == "cycles" ? kAlbums : 0;
    QCOMPARE(albums.photoOnlineAlbumsCount(), live);
    QCOMPARE(files.followers(), 2 * live);
    // Every album that left a list reports no members.
    for (OrvPhotoOnlineAlbum* album : qAsConst(removed))
      QCOMPARE(album->getPhotoOnlineFilesCount(), 0);
    // Deleting a leaves each live album with b alone, so live member views still follow files.
    QVERIFY(files.deletePhotoOnlineFile(a));
    for (OrvPhotoOnlineAlbum* album : listedAlbums(albums)) {
      QCOMPARE(album->getPhotoOnlineFilesCount(), 1);
      QCOMPARE(album->getPhotoOnlineFile(0), b);
    }
    // Saving members from the first removed album must leave {g0}'s stored rows alone: two rows,
    // or none once erase deleted them.
    albums.updatePhotoOnlineAlbumToDB(removed.first(), OnlineAlbumUpdate::Members);
    QCOMPARE(memberRows("{g0}"), how == "erase" ? 0 : 2);
  }

  void removalDeletesAlbumAndMemberRows() {
    OrvPhotoOnlineFiles files;
    OrvPhotoOnlineFile* a = addPhoto(files, "/o/a.jpg");
    OrvPhotoOnlineAlbums albums(&files);
    // The GUID holds a quote, so deleting by GUID must still match it; both tables end empty.
    OrvPhotoOnlineAlbum* album = storeAlbum(albums, files, "{g'1}", {a});
    QVERIFY(albums.deletePhotoOnlineAlbumFromDB(album));
    QCOMPARE(rows(albumDb(), "select id from OnlineAlbumInfo").size(), 0);
    QCOMPARE(memberRows("{g'1}"), 0);
  }

  // Deleting a from files reaches the album's member view, which keeps b alone at index 0.
  void memberViewFollowsDeletedPhotos() {
    OrvPhotoOnlineFiles files;
    OrvPhotoOnlineFile* a = addPhoto(files, "/o/a.jpg");
    OrvPhotoOnlineFile* b = addPhoto(files, "/o/b.jpg");
    OrvPhotoOnlineAlbums albums(&files);
    OrvPhotoOnlineAlbum* album = storeAlbum(albums, files, "{g1}", {a, b});
    files.deletePhotoOnlineFileFromDB(a);
    QCOMPARE(album->getPhotoOnlineFilesCount(), 1);
    QCOMPARE(album->getPhotoOnlineFile(0), b);
  }

  // The view takes a deleted photo but ignores nullptr, so three adds give two entries; sortBy(2,
  // ascending) puts b, named a, first, and sorting again the same way emits no second resetModel.
  void photoViewTakesEveryPhotoAndSortsOnlyOnChange() {
    OrvPhotoOnlineFile a;
    OrvPhotoOnlineFile b;
    a.m_dbOnlineImageInfo.id = 1;
    a.m_dbOnlineImageInfo.name = "b";
    b.m_dbOnlineImageInfo.id = 2;
    b.m_dbOnlineImageInfo.name = "a";
    b.m_dbOnlineImageInfo.fIsDeleted = true;
    OrvPhotoOnlineFilesSort view;
    view.addPhotoOnlineFile(0, &a);
    view.addPhotoOnlineFile(0, &b);
    view.addPhotoOnlineFile(0, nullptr);
    QCOMPARE(view.photoOnlineFilesCount(), 2);
    QSignalSpy reset(&view, &OrvPhotoOnlineFilesSort::resetModel);
    view.sortBy(2, Qt::AscendingOrder);
    QCOMPARE(view.getOrvPhotoOnlineFile(0), &b);
    view.sortBy(2, Qt::AscendingOrder);
    QCOMPARE(reset.size(), 1);
    view.getOrvPhotoOnlineFile(1);
    // Index 1 is in range, while -1 gives null.
    QVERIFY(!view.getOrvPhotoOnlineFile(-1));
    a.getPixmapMini();  // nothing stored: a null thumbnail
    view.saveMemory();  // 400 entries or fewer: nothing is swept
    // a keeps Mini as its last size after saveMemory.
    QCOMPARE(a.lastSize(), int(OrvPhotoOnlineFile::Mini));
  }

  // Setting up twice with the same albums must leave one connection: one more stored album gives
  // one added signal and the count goes from 1 to 2.
  void repeatedSetUpConnectsOnce() {
    OrvPhotoOnlineFiles files;
    OrvPhotoOnlineFile* a = addPhoto(files, "/o/a.jpg");
    OrvPhotoOnlineAlbums albums(&files);
    storeAlbum(albums, files, "{g1}", {a});
    OrvPhotoOnlineAlbumsSort view;
    view.setupDataWithOnlineAlbums(&albums, 2, Qt::AscendingOrder);
    view.setupDataWithOnlineAlbums(&albums, 2, Qt::AscendingOrder);
    QCOMPARE(view.photoOnlineAlbumsCount(), 1);
    QSignalSpy added(&view, &OrvPhotoOnlineAlbumsSort::photoOnlineAlbumAdded);
    storeAlbum(albums, files, "{g2}", {a});
    QCOMPARE(added.size(), 1);
    QCOMPARE(view.photoOnlineAlbumsCount(), 2);
  }

  void albumViewPlacesAndForgets() {
    // Albums whose listeners the test can see.
    struct ObservedAlbums : OrvPhotoOnlineAlbums {
      using OrvPhotoOnlineAlbums::OrvPhotoOnlineAlbums;
      using QObject::isSignalConnected;
    };
    OrvPhotoOnlineFiles files;
    OrvPhotoOnlineFile* a = addPhoto(files, "/o/a.jpg");
    // isSignalConnected is protected in QObject, hence ObservedAlbums brings it into public scope.
    ObservedAlbums albums(&files);
    storeAlbum(albums, files, "{g1}", {a});
    storeAlbum(albums, files, "{g2}", {a});
    auto view = std::make_unique<OrvPhotoOnlineAlbumsSort>();
    // After setup with column 5 ascending, the view lists both stored albums, and a newly stored
    // one lands at index 0.
    view->setupDataWithOnlineAlbums(&albums, 5, Qt::AscendingOrder);
    QCOMPARE(view->photoOnlineAlbumsCount(), 2);
    OrvPhotoOnlineAlbum* third = storeAlbum(albums, files, "{g3}", {a});
    QCOMPARE(view->getOrvPhotoOnlineAlbum(0), third);  // NumOfPhotos: to the front

    // Rows 0 and 2 are selected; getSelectedObject(1) is the second selected row's album, and 2 is
    // past the selected count, giving null.
    view->getOrvViewPhotoOnlineAlbum(0)->setSelected(true);
    view->getOrvViewPhotoOnlineAlbum(2)->setSelected(true);
    QCOMPARE(view->getSelectedObject(1), static_cast<void*>(view->getOrvPhotoOnlineAlbum(2)));
    QVERIFY(!view->getSelectedObject(2));

    // A destroyed view is disconnected: the next signals reach nobody.
    const QMetaMethod signalsOfAlbums[] = {
        QMetaMethod::fromSignal(&OrvPhotoOnlineAlbums::photoOnlineAlbumAdded),
        QMetaMethod::fromSignal(&OrvPhotoOnlineAlbums::photoOnlineAlbumUpdated),
        QMetaMethod::fromSignal(&OrvPhotoOnlineAlbums::photoOnlineAlbumDeleted)};
    for (const QMetaMethod& signal : signalsOfAlbums) QVERIFY(albums.isSignalConnected(signal));
    // Destroying the view through reset is the only disconnect here; the store, update and delete
    // that follow must run with no view listening.
    view.reset();
    for (const QMetaMethod& signal : signalsOfAlbums) QVERIFY(!albums.isSignalConnected(signal));
    QVERIFY(storeAlbum(albums, files, "{g4}", {a}));
    QVERIFY(albums.updatePhotoOnlineAlbum(albums.getOnlineAlbum(0)));
    QVERIFY(albums.deletePhotoOnlineAlbum(albums.getOnlineAlbum(0)));
  }
};

// QTEST_MAIN builds the application object and runs each private slot; the moc include supplies
// the meta-object for the class defined in this file.
QTEST_MAIN(TestOnlineAlbums)
#include "test_online_albums.moc"
