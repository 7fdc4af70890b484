// Online photos over their own tables: loads, upserts, column rewrites,
// trash, removal, thumbnails and people names.
#include <QtTest>

#include <QSignalSpy>

#include "DatabaseService.h"
#include "ModelTestSupport.h"
#include "OrvPhotoOnlineFiles.h"

using namespace modeltest;

namespace {

// Every test reads and writes its rows through this database, which init() empties before each
// test function.
QString onlineDb() { return photoDb("OnlineMediaInfo.db"); }

// The default date carries 250 ms, so tests can tell a change in milliseconds from none. The image
// id is built from the file name: "/online/a.jpg" gives name "a.jpg" and imageId "img-a.jpg",
// which the first test checks.
DBOnlineImageInfo onlineRow(const QString& path, const QDateTime& date = QDateTime(),
                            qint64 size = 1000) {
  DBOnlineImageInfo info;
  info.fullPath = path;
  info.name = QFileInfo(path).fileName();
  info.fileSize = size;
  info.mediaModifyDate = date.isValid() ? date : QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 250));
  info.imageId = "img-" + info.name;
  return info;
}

// Makes a bitmap of box by box/2 pixels, so box 384 gives the 384x192 large pixmap checked later.
// Its date has no milliseconds, unlike the one from onlineRow.
DBOnlineImageThumbnail onlineThumbnail(const QString& path, int box) {
  DBOnlineImageThumbnail thumbnail;
  thumbnail.fullPath = path;
  thumbnail.mediaModifyDate = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
  thumbnail.thumbnail = bmpBytes(box, box / 2);
  thumbnail.recordTimestamp = thumbnail.mediaModifyDate;
  return thumbnail;
}

// Passes four distinct sizes (64, 128, 256, 384), one per thumbnail table, so each pixmap getter
// can be told apart by its size.
bool addToDb(OrvPhotoOnlineFiles& files, DBOnlineImageInfo info) {
  DBOnlineImageThumbnail mini = onlineThumbnail(info.fullPath, 64);
  DBOnlineImageThumbnail small = onlineThumbnail(info.fullPath, 128);
  DBOnlineImageThumbnail medium = onlineThumbnail(info.fullPath, 256);
  DBOnlineImageThumbnail large = onlineThumbnail(info.fullPath, 384);
  return files.addPhotoOnlineFileToDB(info, mini, small, medium, large);
}

// Counts the rows in the thumbnail database of one size, named "Mini", "Small", "Medium" or
// "Large".
int thumbnailRows(const char* size) {
  return rows(photoDb(QString("OnlineImageThumbnail_%1.db").arg(size)),
              "select id from OnlineImageThumbnail")
      .size();
}

// Reports a cancel on every poll. The load test shows one photo is still added before the load
// stops.
class CancelAtOnce : public CIsLoadCancled {
 public:
  bool isLoadCanceled() override { return true; }
};

}  // namespace

class TestOnlinePhotos : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { getDatabaseService()->Initialize(true); }
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }
  // Runs before each test function. It empties the info table, all four thumbnail tables, the face
  // table and the people table, so that every row count starts at zero.
  void init() {
    clearTables(onlineDb(), {"OnlineImageInfo"});
    for (const char* size : {"Mini", "Small", "Medium", "Large"})
      clearTables(photoDb(QString("OnlineImageThumbnail_%1.db").arg(size)),
                  {"OnlineImageThumbnail"});
    clearTables(photoDb("ImageFaceInfo.db"), {"ImageFaceInfo"});
    clearTables(photoDb("MediaInfo.db"), {"PeopleInfo"});
  }

  void addedPhotoIsStoredListedAndShown() {
    OrvPhotoOnlineFiles files;
    QSignalSpy added(&files, &OrvPhotoOnlineFiles::photoOnlineFileAdded);
    QVERIFY(addToDb(files, onlineRow("/online/a.jpg")));
    QCOMPARE(added.size(), 1);
    QCOMPARE(files.photoOnlineFilesCount(), 1);
    OrvPhotoOnlineFile* file = files.getPhotoOnlineFile(0);
    QVERIFY(file->m_dbOnlineImageInfo.id > 0);
    QCOMPARE(file->getPixmapLarge().size(), QSize(384, 192));
    QCOMPARE(file->getPixmapSmall().size(), QSize(128, 64));
    QCOMPARE(thumbnailRows("Mini"), 1);
    QCOMPARE(scalar(onlineDb(), "select imageId from OnlineImageInfo").toString(),
             QString("img-a.jpg"));
  }

  // The "local file lost" flag survives a load and a full update of the
  // loaded item.
  void localLostSurvivesLoadAndUpdate() {
    // The writer stores the row and a separate reader loads it back, so the reader's values come
    // from the database rather than from the writer's list in memory.
    OrvPhotoOnlineFiles writer;
    DBOnlineImageInfo row = onlineRow("/online/lost.jpg");
    row.fIsLocalLost = true;
    row.category = "trip";
    addToDb(writer, row);
    QCOMPARE(scalar(onlineDb(), "select fIsLocalLost from OnlineImageInfo").toInt(), 1);
    OrvPhotoOnlineFiles reader;
    reader.loadOnlineImageInfoFromDatabase(nullptr);
    QCOMPARE(reader.photoOnlineFilesCount(), 1);
    OrvPhotoOnlineFile* loaded = reader.getPhotoOnlineFile(0);
    QVERIFY(loaded->m_dbOnlineImageInfo.fIsLocalLost);
    QCOMPARE(loaded->m_dbOnlineImageInfo.category, QString("trip"));
    QCOMPARE(loaded->m_dbOnlineImageInfo.mediaModifyDate, row.mediaModifyDate);

    // A changed rating gives the All update something to write. The row must still hold
    // fIsLocalLost afterwards.
    loaded->m_dbOnlineImageInfo.mediaRating = 4;
    QVERIFY(reader.updatePhotoOnlineFileToDB(loaded, OnlinePhotoUpdate::All));
    QCOMPARE(scalar(onlineDb(), "select fIsLocalLost from OnlineImageInfo").toInt(), 1);
  }

  // Each row is compared with a stored trashed row of the same path. Only 250 ms and size 1000,
  // the onlineRow defaults, match it exactly and leave it untouched; a difference of 1 ms or in
  // size rewrites it.
  void changedTrashedRowIsRewrittenWithoutThumbnails_data() {
    QTest::addColumn<int>("msecs");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("same date and size") << 250 << qint64(1000) << false;
    QTest::newRow("milliseconds differ") << 251 << qint64(1000) << true;
    QTest::newRow("size differs") << 250 << qint64(2000) << true;
  }
  void changedTrashedRowIsRewrittenWithoutThumbnails() {
    QFETCH(int, msecs);
    QFETCH(qint64, size);
    QFETCH(bool, rewritten);
    OrvPhotoOnlineFiles writer;
    addToDb(writer, onlineRow("/online/t.jpg"));
    // Trashing the row and renaming it makes a rewrite visible, because the name goes back to
    // "t.jpg".
    rows(onlineDb(), "update OnlineImageInfo set fIsDeleted=1, name='old'");
    // With the Small table emptied, a zero count afterwards shows the rewrite stored no
    // thumbnails.
    clearTables(photoDb("OnlineImageThumbnail_Small.db"), {"OnlineImageThumbnail"});

    OrvPhotoOnlineFiles files;
    QSignalSpy updated(&files, &OrvPhotoOnlineFiles::photoOnlineFileUpdated);
    DBOnlineImageInfo again =
        onlineRow("/online/t.jpg", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, msecs)), size);
    QVERIFY(addToDb(files, again));
    // The trashed path is not listed in any of the three cases.
    QCOMPARE(files.photoOnlineFilesCount(), 0);
    QCOMPARE(thumbnailRows("Small"), 0);
    const Row row = rows(onlineDb(), "select name, fIsDeleted from OnlineImageInfo").first();
    QCOMPARE(row[0].toString(), rewritten ? QString("t.jpg") : QString("old"));
    QCOMPARE(row[1].toInt(), rewritten ? 0 : 1);
    QCOMPARE(updated.size(), rewritten ? 1 : 0);
    if (rewritten) {
      // The update signal carries index -1 and a null item, since nothing in the list changed.
      QCOMPARE(updated[0][0].toInt(), -1);
      QVERIFY(!updated[0][1].value<OrvPhotoOnlineFile*>());
    }
  }

  void latitudeAloneIsBoundAsADouble() {
    OrvPhotoOnlineFiles files;
    addToDb(files, onlineRow("/online/p.jpg"));
    OrvPhotoOnlineFile* file = files.getPhotoOnlineFile(0);
    file->m_dbOnlineImageInfo.latitude = 48.858370123456789;
    file->m_dbOnlineImageInfo.name = "not written";
    // The test name says flag 0x100 writes the latitude alone, so the changed name must not reach
    // the row. The test expects flag 0x10000 to return false.
    QVERIFY(files.updatePhotoOnlineFileToDB(file, 0x100));
    const Row row = rows(onlineDb(), "select latitude, name from OnlineImageInfo").first();
    // An exact comparison of all the digits shows the value was stored as a double.
    QCOMPARE(row[0].toDouble(), 48.858370123456789);
    QCOMPARE(row[1].toString(), QString("p.jpg"));
    QVERIFY(!files.updatePhotoOnlineFileToDB(file, 0x10000));
  }

  void trashAndRestoreTakeTheItemOut() {
    OrvPhotoOnlineFiles files;
    addToDb(files, onlineRow("/online/a.jpg"));
    OrvPhotoOnlineFile* file = files.getPhotoOnlineFile(0);
    QSignalSpy deleted(&files, &OrvPhotoOnlineFiles::photoOnlineFileDeleted);
    QVERIFY(files.sendPhotoOnlineFileToTrashcan(file));
    QCOMPARE(files.photoOnlineFilesCount(), 0);
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(scalar(onlineDb(), "select fIsDeleted from OnlineImageInfo").toInt(), 1);
    // A second collection loads only the trashed rows, so the item restored here comes from the
    // database.
    OrvPhotoOnlineFiles trash;
    trash.loadDeletedOnlineImageInfoFromDatabase();
    QCOMPARE(trash.photoOnlineFilesCount(), 1);
    QVERIFY(trash.restorePhotoOnlineFileToLib(trash.getPhotoOnlineFile(0)));
    QCOMPARE(scalar(onlineDb(), "select fIsDeleted from OnlineImageInfo").toInt(), 0);
  }

  // Removed online photos stay allocated until the collection goes; they
  // let go of their decoded thumbnails (a large one holds megabytes), as
  // local photos do, whichever road takes them out.
  void removedPhotoReleasesThumbnails_data() {
    // The four ways an item can leave the list; each must release the item's pixmaps.
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted from the list") << "list";
    QTest::newRow("sent to the trash") << "trash";
    QTest::newRow("restored from the trash") << "restore";
    QTest::newRow("removed from the library") << "library";
  }

  void removedPhotoReleasesThumbnails() {
    QFETCH(QString, how);
    OrvPhotoOnlineFiles files;
    DBOnlineImageInfo row = onlineRow("/online/r.jpg");
    // Restoring needs a trashed item. A new row added with fIsDeleted set is still listed here, so
    // getPhotoOnlineFile(0) finds it.
    if (how == "restore") row.fIsDeleted = true;
    QVERIFY(addToDb(files, row));
    OrvPhotoOnlineFile* stored = files.getPhotoOnlineFile(0);
    QPixmap shown[] = {stored->getPixmapMini(), stored->getPixmapSmall(), stored->getPixmapMedium(),
                       stored->getPixmapLarge()};
    for (const QPixmap& pixmap : shown) {
      QVERIFY(!pixmap.isNull());
      // A pixmap that is not detached shares its data with another copy, here the one the item
      // keeps.
      QVERIFY(!pixmap.isDetached());  // the item holds it too
    }
    if (how == "list")
      QVERIFY(files.deletePhotoOnlineFile(stored));
    else if (how == "trash")
      QVERIFY(files.sendPhotoOnlineFileToTrashcan(stored));
    else if (how == "restore")
      QVERIFY(files.restorePhotoOnlineFileToLib(stored));
    else
      QVERIFY(files.deletePhotoOnlineFileFromDB(stored));
    QCOMPARE(files.photoOnlineFilesCount(), 0);
    // Each copy is detached once the item has dropped its own reference.
    for (const QPixmap& pixmap : shown) QVERIFY(pixmap.isDetached());
    // The removed item can still be read, because it is not freed until the collection goes.
    QCOMPARE(stored->m_dbOnlineImageInfo.fullPath, QString("/online/r.jpg"));
  }

  void removalDeletesRowAndThumbnails() {
    OrvPhotoOnlineFiles files;
    addToDb(files, onlineRow("/online/a.jpg"));
    addToDb(files, onlineRow("/online/b.jpg"));
    // Only the first of the two photos is removed. Each thumbnail table keeps the other photo's
    // row.
    QVERIFY(files.deletePhotoOnlineFileFromDB(files.getPhotoOnlineFile(0)));
    QCOMPARE(files.photoOnlineFilesCount(), 1);
    QCOMPARE(rows(onlineDb(), "select id from OnlineImageInfo").size(), 1);
    for (const char* size : {"Mini", "Small", "Medium", "Large"}) QCOMPARE(thumbnailRows(size), 1);
  }

  void loadCancelledAtOnceAddsOnePhoto() {
    OrvPhotoOnlineFiles writer;
    for (const char* name : {"/online/1.jpg", "/online/2.jpg", "/online/3.jpg"})
      addToDb(writer, onlineRow(name));
    OrvPhotoOnlineFiles reader;
    CancelAtOnce cancel;
    reader.loadOnlineImageInfoFromDatabase(&cancel);
    // The cancel is checked only after the first photo has been added, so one of the three is
    // loaded.
    QCOMPARE(reader.photoOnlineFilesCount(), 1);
  }

  void tagListIsAlwaysEmpty() {
    OrvPhotoOnlineFiles files;
    DBOnlineImageInfo row = onlineRow("/online/a.jpg");
    row.mediaTag = "sea,sun";
    addToDb(files, row);
    // The collection-wide tag list stays empty, while the item splits its own "sea,sun" into two
    // tags.
    QVERIFY(files.getAllPhotoOnlineFilesTagList().isEmpty());
    QCOMPARE(files.getPhotoOnlineFile(0)->getPhotoOnlineFileTagList(), (QStringList{"sea", "sun"}));
  }

  void lostFileGetsNewThumbnailsAndRow() {
    OrvPhotoOnlineFiles files;
    addToDb(files, onlineRow("/online/a.jpg"));
    OrvPhotoOnlineFile* file = files.getPhotoOnlineFile(0);
    QCOMPARE(file->getPixmapMini().size(), QSize(64, 32));
    // The new sizes (32, 100, 200, 300) differ from the stored ones, so the replacement shows:
    // mini becomes 32x16.
    DBOnlineImageThumbnail mini = onlineThumbnail(file->getFullPath(), 32);
    DBOnlineImageThumbnail small = onlineThumbnail(file->getFullPath(), 100);
    DBOnlineImageThumbnail medium = onlineThumbnail(file->getFullPath(), 200);
    DBOnlineImageThumbnail large = onlineThumbnail(file->getFullPath(), 300);
    file->m_dbOnlineImageInfo.fIsLocalLost = true;
    QVERIFY(files.restoreDBImageInfo4LostOnlineFile(file, mini, small, medium, large));
    QCOMPARE(file->getPixmapMini().size(), QSize(32, 16));
    // The flag set on the item before the call is what the rewritten row holds.
    QCOMPARE(scalar(onlineDb(), "select fIsLocalLost from OnlineImageInfo").toInt(), 1);
  }

  // Regression: people GUIDs were spliced into the statement, so a quote
  // in one broke the lookup.
  void peopleNamesBindTheGuid() {
    OrvPhotoOnlineFiles files;
    addToDb(files, onlineRow("/online/face.jpg"));
    // The GUID contains a single quote, so this lookup only works if it is bound as a value.
    rows(photoDb("ImageFaceInfo.db"),
         "insert into ImageFaceInfo(fullPath, peopleGUID) values(?, ?)",
         {"/online/face.jpg", "{o'brien}"});
    rows(photoDb("MediaInfo.db"), "insert into PeopleInfo(name, peopleGUID) values(?, ?)",
         {"Pat O'Brien", "{o'brien}"});
    // The name is found from the face row's path, through its GUID, to the people row.
    QCOMPARE(files.getPhotoOnlineFile(0)->getPeopleNameList(), QStringList{"Pat O'Brien"});
  }
};

QTEST_MAIN(TestOnlinePhotos)
#include "test_online_photos.moc"
