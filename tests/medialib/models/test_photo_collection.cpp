// The photo collection: list operations, signals, loads and database writes.
#include <QtTest>

#include <QThread>

#include "DatabaseService.h"
#include "ModelTestSupport.h"
#include "OrvPhotoFiles.h"
#include "OrvPhotoAddresses.h"
#include "OrvPhotoFilesSort.h"
#include "OrvPhotoTags.h"
#include "SaveFaults.h"
#include "Tolvane.h"
#include "event_wait.h"

using namespace modeltest;

namespace {

// Path of the ImageInfo database file; scalar and rows queries through it check what the
// collection wrote, and the TagList and AddrList tables are read through it as well.
const QString kInfoDb = photoDb("ImageInfo.db");

// Cancel hook for loads that answers "canceled" from its rows-th call on: with rows 1 the very
// first call returns true, and loadStopsWhenCanceled still expects one item listed.
class CancelAfter : public CIsLoadCancled {
 public:
  explicit CancelAfter(int rows) : m_left(rows) {}
  // Pre-decrement, so with rows 3 the calls return false, false, true; m_left keeps falling below
  // zero, so every later call stays true.
  bool isLoadCanceled() override { return --m_left <= 0; }

 private:
  int m_left;
};

// Four thumbnail rows for one path, built by thumbnailRow with 64, 128, 256 and 384, in the order
// the collection's write methods take them.
struct Thumbnails {
  explicit Thumbnails(const QString& path)
    : mini(thumbnailRow(path, 64)),
      small(thumbnailRow(path, 128)),
      medium(thumbnailRow(path, 256)),
      large(thumbnailRow(path, 384)) {}
  DBImageThumbnail mini, small, medium, large;
};

// Takes info by value, builds the four thumbnails from its fullPath and returns whatever
// addPhotoFileToDB returns.
bool addToDb(OrvPhotoFiles& files, DBImageInfo info) {
  Thumbnails t(info.fullPath);
  return files.addPhotoFileToDB(info, t.mini, t.small, t.medium, t.large);
}

// Sums the rows for path across the four thumbnail databases, so 4 means one row in each, 0 means
// none, and 3 shows that one table lost its row.
int thumbnailRows(const QString& path) {
  int count = 0;
  for (const char* file : {"ImageThumbnail_Mini.db", "ImageThumbnail_Small.db",
                           "ImageThumbnail_Medium.db", "ImageThumbnail_Large.db"})
    count += scalar(photoDb(file), "select count(*) from ImageThumbnail where fullPath=?", {path})
                 .toInt();
  return count;
}

// The service root's photo models (the tag and address lists among them)
// while it lives.
struct RootModels {
  // Initializes the root service on construction and uninitializes it on destruction; copying is
  // deleted so the pair runs exactly once per instance.
  RootModels() { getTolvane()->Initialize(true); }
  ~RootModels() { getTolvane()->UnInitialize(); }
  RootModels(const RootModels&) = delete;
  RootModels& operator=(const RootModels&) = delete;
};

// In-memory item only, with no database row; its path is built from the id (7 gives "/p/7.jpg"),
// so equal ids also give equal paths.
OrvPhotoFile itemWithId(int id) {
  OrvPhotoFile item;
  item.m_dbImageInfo.id = id;
  item.m_dbImageInfo.fullPath = QStringLiteral("/p/%1.jpg").arg(id);
  return item;
}

}  // namespace

// Each private slot is one test; init runs before every test and empties the photo tables, so no
// test sees rows written by another.
class TestPhotoCollection : public QObject {
  Q_OBJECT

 private slots:
  // The database service lives for the whole run; cleanupTestCase releases it after the last test.
  void initTestCase() { getDatabaseService()->Initialize(true); }
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }
  void init() { clearPhotoTables(); }

  // With one item only index 0 is valid; both -1 and 1 are expected to return null rather than
  // touch memory.
  void indexesOutOfRangeGiveNull() {
    OrvPhotoFiles files;
    OrvPhotoFile item = itemWithId(1);
    files.addPhotoFile(&item);
    QVERIFY(!files.getPhotoFile(-1));
    QVERIFY(!files.getPhotoFile(1));
    QVERIFY(files.getPhotoFile(0));
  }

  // Adding the same object twice lists two copies, and each signal carries the new index and the
  // stored pointer. The stored copy is not the passed object and has no people names, although the
  // source had "stale". Path and id look-ups return the first copy.
  void addStoresCopiesWithoutCaches() {
    OrvPhotoFiles files;
    QSignalSpy added(&files, &OrvPhotoFiles::photoFileAdded);
    OrvPhotoFile item = itemWithId(7);
    item.getPeopleNameList() << QStringLiteral("stale");
    QVERIFY(files.addPhotoFile(&item));
    QVERIFY(files.addPhotoFile(&item));
    QCOMPARE(added.count(), 2);
    QCOMPARE(added[0][0].toInt(), 0);
    QCOMPARE(added[1][0].toInt(), 1);
    OrvPhotoFile* first = added[0][1].value<OrvPhotoFile*>();
    QVERIFY(first != &item);
    QCOMPARE(first, files.getPhotoFile(0));
    QCOMPARE(first->m_dbImageInfo.id, 7);
    QVERIFY(first->getPeopleNameList().isEmpty());
    QCOMPARE(files.findPhotoFile(item.m_dbImageInfo.fullPath), first);
    QCOMPARE(files.getPhotoFileIndex(item.m_dbImageInfo.fullPath), 0);
    QCOMPARE(files.findPhotoFileByID(7), first);
    QVERIFY(!files.findPhotoFileByID(8));
  }

  // For an item that is not listed, update still returns true and signals index -1 with a null
  // item. Delete also returns true, signals with the passed pointer and leaves the count at 1.
  void updateAndDeleteOfUnknownItemsStillSignal() {
    OrvPhotoFiles files;
    OrvPhotoFile held = itemWithId(1);
    files.addPhotoFile(&held);
    QSignalSpy updated(&files, &OrvPhotoFiles::photoFileUpdated);
    QSignalSpy deleted(&files, &OrvPhotoFiles::photoFileDeleted);
    OrvPhotoFile stranger = itemWithId(2);
    QVERIFY(files.updatePhotoFile(&stranger));
    QVERIFY(files.deletePhotoFile(&stranger));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated[0][0].toInt(), -1);
    QVERIFY(!updated[0][1].value<OrvPhotoFile*>());
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted[0][0].value<OrvPhotoFile*>(), &stranger);
    QCOMPARE(files.photoFilesCount(), 1);
  }

  // Items sharing an id: look-ups, updates and deletions by id take the
  // first listed one, and the next one after it is removed.
  void idLookupsFollowListOrder() {
    OrvPhotoFiles files;
    // Names record the count before each add: ids 5, 6, 5, 7 get names "0" to "3". Deleting key 5
    // drops "0", which leaves 6, 5("2"), 7, so the update lands on index 1. A second delete leaves
    // 6, 7; deleting 6 moves 7 to index 0.
    for (int id : {5, 6, 5, 7}) {
      OrvPhotoFile item = itemWithId(id);
      item.m_dbImageInfo.name = QString::number(files.photoFilesCount());
      files.addPhotoFile(&item);
    }
    QCOMPARE(files.findPhotoFileByID(5), files.getPhotoFile(0));
    OrvPhotoFile key = itemWithId(5);
    QVERIFY(files.deletePhotoFile(&key));
    QCOMPARE(files.photoFilesCount(), 3);
    QCOMPARE(files.findPhotoFileByID(5)->m_dbImageInfo.name, QStringLiteral("2"));
    QSignalSpy updated(&files, &OrvPhotoFiles::photoFileUpdated);
    key.m_dbImageInfo.name = QStringLiteral("renamed");
    files.updatePhotoFile(&key);
    QCOMPARE(updated[0][0].toInt(), 1);
    QCOMPARE(files.getPhotoFile(1)->m_dbImageInfo.name, QStringLiteral("renamed"));
    QVERIFY(files.deletePhotoFile(&key));
    QVERIFY(!files.findPhotoFileByID(5));
    QCOMPARE(files.findPhotoFileByID(7), files.getPhotoFile(1));
    OrvPhotoFile six = itemWithId(6);
    files.deletePhotoFile(&six);
    QCOMPARE(files.findPhotoFileByID(7), files.getPhotoFile(0));
  }

  // Removals leave holes that later reads close: after each step of a mixed
  // run of deletes, adds, updates and reads the list must match a plain
  // vector that does the same the obvious way.
  void mixedChangesMatchPlainList() {
    // expected mirrors the list with plain QVector operations; after every step its size must
    // equal the collection's count.
    OrvPhotoFiles files;
    QVector<int> expected;  // ids in list order
    QSignalSpy added(&files, &OrvPhotoFiles::photoFileAdded);
    QSignalSpy updated(&files, &OrvPhotoFiles::photoFileUpdated);
    auto add = [&](int id) {
      OrvPhotoFile item = itemWithId(id);
      files.addPhotoFile(&item);
      expected << id;
      QCOMPARE(added.last()[0].toInt(), expected.size() - 1);
    };
    // Ids 0 to 249, then 0 to 49 once more, 300 items in all.
    for (int id = 0; id < 300; ++id) add(id % 250);  // ids 0 to 49 listed twice
    for (int step = 0; step < 400; ++step) {
      // Ids run up to 259, and 250 to 259 are never added by the loop above, so some deletes and
      // updates meet no listed item; step 7 gives 259, for example.
      const int id = (step * 37) % 260;
      OrvPhotoFile key = itemWithId(id);
      // Update case: indexOf gives -1 for an absent id, which matches the -1 signal for unknown
      // items. For a duplicated id it gives the first occurrence, which matches the first-listed
      // rule.
      if (step % 7 == 3) {
        files.updatePhotoFile(&key);
        QCOMPARE(updated.last()[0].toInt(), expected.indexOf(id));
      } else if (step % 11 == 5) {
        add(id);
      } else {
        // removeOne drops the first occurrence, the same item a delete by id removes from the
        // collection.
        files.deletePhotoFile(&key);
        expected.removeOne(id);
      }
      QCOMPARE(files.photoFilesCount(), expected.size());
      // Every fifth step compares one position: at = step mod size. qMax keeps the modulo off zero
      // when the list is empty, and value(at, -1) then gives -1, which matches a null
      // getPhotoFile.
      if (step % 5 == 0) {
        const int at = step % qMax(1, expected.size());
        QCOMPARE(files.getPhotoFile(at) ? files.getPhotoFile(at)->m_dbImageInfo.id : -1,
                 expected.value(at, -1));
      }
    }
    // The final comparison reads the whole list through copyBuffer, holding the buffer lock around
    // it as copyBufferTakesSnapshot does.
    files.lockBuffer();
    QVector<OrvPhotoFile*> listed;
    files.copyBuffer(listed);
    files.unlockBuffer();
    QCOMPARE(listed.size(), expected.size());
    for (int i = 0; i < listed.size(); ++i) QCOMPARE(listed[i]->m_dbImageInfo.id, expected[i]);
  }

  // The pointer taken from getPhotoFile can still be read after deletePhotoFile unlists the item;
  // the count drops to 0 while the id stays 3.
  void removedItemStaysReadable() {
    OrvPhotoFiles files;
    OrvPhotoFile item = itemWithId(3);
    files.addPhotoFile(&item);
    OrvPhotoFile* stored = files.getPhotoFile(0);
    QVERIFY(files.deletePhotoFile(stored));
    QCOMPARE(files.photoFilesCount(), 0);
    QCOMPARE(stored->m_dbImageInfo.id, 3);
  }

  // copyBuffer is expected to fill both a QVector and a QList with the stored pointers, in list
  // order, so vector[1] is the item at index 1.
  void copyBufferTakesSnapshot() {
    OrvPhotoFiles files;
    OrvPhotoFile a = itemWithId(1), b = itemWithId(2);
    files.addPhotoFile(&a);
    files.addPhotoFile(&b);
    QVector<OrvPhotoFile*> vector;
    QList<OrvPhotoFile*> list;
    files.lockBuffer();
    files.copyBuffer(vector);
    files.copyBuffer(list);
    files.unlockBuffer();
    QCOMPARE(vector.size(), 2);
    QCOMPARE(list.size(), 2);
    QCOMPARE(vector[1], files.getPhotoFile(1));
  }

  void queuedSignalsReachViewOnAnotherThread() {
    OrvPhotoFiles files;
    // The view is moved to the worker before the connections are made, so the queued
    // photoFileAdded runs its addPhotoFile slot on the worker thread.
    OrvPhotoFilesSort view(0);
    QThread worker;
    view.moveToThread(&worker);
    connect(&files, &OrvPhotoFiles::photoFileAdded, &view, &OrvPhotoFilesSort::addPhotoFile,
            Qt::QueuedConnection);
    // The view emits on the worker: count on this thread.
    int viewAdded = 0;
    // context lives on the test thread, so the view's queued signal runs the counter lambda only
    // when QTRY spins this thread's event loop.
    QObject context;
    connect(
        &view, &OrvPhotoFilesSort::photoFileAdded, &context,
        [&viewAdded](OrvPhotoFile*) { ++viewAdded; }, Qt::QueuedConnection);
    worker.start();
    OrvPhotoFile item = itemWithId(5);
    files.addPhotoFile(&item);
    QTRY_COMPARE_WITH_TIMEOUT(viewAdded, 1, testsupport::kEventWaitMs);
    // The worker is stopped and joined before the view is read, so no slot is still running on it
    // during the last comparison.
    worker.quit();
    worker.wait();
    // The view is expected to hold the same pointer the collection stores, not a copy.
    QCOMPARE(view.getOrvPhotoFile(0), files.getPhotoFile(0));
  }

  // One add writes the row and signals once; the id the database assigns (greater than 0) is
  // copied into the listed item, and each of the four thumbnail tables gets one row.
  void addToDbInsertsRowAndThumbnails() {
    OrvPhotoFiles files;
    QSignalSpy added(&files, &OrvPhotoFiles::photoFileAdded);
    QVERIFY(addToDb(files, photoRow("/p/new.jpg")));
    QCOMPARE(added.count(), 1);
    const int id = scalar(kInfoDb, "select id from ImageInfo where fullPath='/p/new.jpg'").toInt();
    QVERIFY(id > 0);
    QCOMPARE(files.getPhotoFile(0)->m_dbImageInfo.id, id);
    QCOMPARE(thumbnailRows("/p/new.jpg"), 4);
  }

  // The modify date moves 400 ms within the same second and the name changes, yet no add or update
  // signal follows and the row keeps "same.jpg": neither difference counts as a change of the
  // file.
  void addToDbOfUnchangedFileWritesNothing() {
    OrvPhotoFiles files;
    QVERIFY(addToDb(files, photoRow("/p/same.jpg")));
    QSignalSpy added(&files, &OrvPhotoFiles::photoFileAdded);
    QSignalSpy updated(&files, &OrvPhotoFiles::photoFileUpdated);
    DBImageInfo again = photoRow("/p/same.jpg");
    again.mediaModifyDate = again.mediaModifyDate.addMSecs(400);  // same second
    again.name = QStringLiteral("renamed");
    QVERIFY(addToDb(files, again));
    QCOMPARE(added.count() + updated.count(), 0);
    QCOMPARE(scalar(kInfoDb, "select name from ImageInfo").toString(), QString("same.jpg"));
  }

  // A new size of 2000 counts as a change: the single row is rewritten in place (count stays 1),
  // and both the listed item at index 0 and the row take 2000, with one update signal.
  void addToDbOfChangedFileRewritesRow() {
    OrvPhotoFiles files;
    QVERIFY(addToDb(files, photoRow("/p/c.jpg")));
    QSignalSpy updated(&files, &OrvPhotoFiles::photoFileUpdated);
    QVERIFY(addToDb(files, photoRow("/p/c.jpg", QDateTime(), 2000)));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated[0][0].toInt(), 0);
    QCOMPARE(files.getPhotoFile(0)->m_dbImageInfo.fileSize, 2000);
    QCOMPARE(scalar(kInfoDb, "select fileSize from ImageInfo").toLongLong(), 2000);
    QCOMPARE(scalar(kInfoDb, "select count(*) from ImageInfo").toInt(), 1);
  }

  // A changed file (here a new size) brings its content facts; what the
  // user gave the photo stays, in the row and in the listed item. Both the
  // library's add and the add-to-library worker's save.
  void changedFileKeepsUserColumns_data() {
    QTest::addColumn<bool>("workerSave");
    QTest::newRow("add") << false;
    QTest::newRow("worker save") << true;
  }

  // workerSave picks the worker's _savePhotoFileToDB over addPhotoFileToDB; both must give the
  // same row and the same listed item.
  void changedFileKeepsUserColumns() {
    QFETCH(bool, workerSave);
    OrvPhotoFiles files;
    QVERIFY(addToDb(files, photoRow("/p/u.jpg")));
    OrvPhotoFile edited = *files.getPhotoFile(0);
    DBImageInfo& user = edited.m_dbImageInfo;
    user.name = "Beach";
    user.mediaRating = 5;
    user.mediaTag = "sea";
    user.mediaComment = "our day";
    user.address = "Harbour 1";
    user.originalPath = "/originals/u.jpg";
    // The user's values go in first through the All mask, so the row holds them before the changed
    // file arrives.
    QVERIFY(files.updatePhotoFileToDB(&edited, PhotoUpdate::All));

    // Size 2000 and orientation 6 are the new content facts that must replace the stored ones.
    DBImageInfo changed = photoRow("/p/u.jpg", QDateTime(), 2000);
    changed.orientation = 6;
    Thumbnails t(changed.fullPath);
    if (workerSave)
      QVERIFY(files._savePhotoFileToDB(changed, t.mini, t.small, t.medium, t.large));
    else
      QVERIFY(files.addPhotoFileToDB(changed, t.mini, t.small, t.medium, t.large));

    // value(0) gives an empty Row when no row exists, which the size comparison then catches; the
    // columns are compared as strings, so numbers and text are checked the same way.
    const Row stored = rows(kInfoDb,
                            "select name, mediaRating, mediaTag, mediaComment, address, "
                            "originalPath, fileSize, orientation from ImageInfo")
                           .value(0);
    const Row expected = {"Beach", 5, "sea", "our day", "Harbour 1", "/originals/u.jpg", 2000, 6};
    QCOMPARE(stored.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
      QCOMPARE(stored[i].toString(), expected[i].toString());
    // The listed item from the first addToDb must also keep the user's values and take the new
    // facts, in the worker-save case as well.
    const DBImageInfo& listed = files.getPhotoFile(0)->m_dbImageInfo;
    QCOMPARE(listed.name, QString("Beach"));
    QCOMPARE(listed.mediaRating, 5);
    QCOMPARE(listed.mediaTag, QString("sea"));
    QCOMPARE(listed.fileSize, 2000);
    QCOMPARE(listed.orientation, 6);
  }

  // Rows keep the local wall clock without an offset: after a change of the
  // process's time zone the same file (same instant) must not look changed.
  void timeZoneChangeLeavesUnchangedPhotoAlone() {
    // One fixed UTC instant; each photoRow call takes its local time under whichever zone is in
    // scope at that moment.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1767323045, Qt::UTC);
    OrvPhotoFiles files;
    {
      // The zone holds only inside these braces; the first write stores the wall clock as seen in
      // UTC.
      TimeZoneScope utc("UTC");
      QVERIFY(addToDb(files, photoRow("/p/z.jpg", modified.toLocalTime())));
    }
    // Rating 5 is written straight to the row and must still be there after the two saves below.
    rows(kInfoDb, "update ImageInfo set mediaRating=5");
    // Under Tokyo the same instant has a different wall clock (12:00 UTC reads 21:00), so
    // comparing stored wall clocks as plain text would see a change.
    TimeZoneScope tokyo("Asia/Tokyo");
    QSignalSpy updated(&files, &OrvPhotoFiles::photoFileUpdated);
    QVERIFY(addToDb(files, photoRow("/p/z.jpg", modified.toLocalTime())));
    DBImageInfo again = photoRow("/p/z.jpg", modified.toLocalTime());
    Thumbnails t(again.fullPath);
    QVERIFY(files._savePhotoFileToDB(again, t.mini, t.small, t.medium, t.large));
    // Neither the add nor the worker save may signal an update for the same instant.
    QCOMPARE(updated.count(), 0);
    QCOMPARE(scalar(kInfoDb, "select mediaRating from ImageInfo").toInt(), 5);
    // A real change is still seen under the new zone.
    QVERIFY(addToDb(files, photoRow("/p/z.jpg", modified.addSecs(60).toLocalTime())));
    QCOMPARE(updated.count(), 1);
  }

  // The photo is written, then marked deleted and its mini thumbnail dropped; a second collection
  // then adds it again with size 5555.
  void addToDbBringsBackTrashedPhoto() {
    OrvPhotoFiles trash;
    QVERIFY(addToDb(trash, photoRow("/p/t.jpg")));
    rows(kInfoDb, "update ImageInfo set fIsDeleted=1");
    clearTables(photoDb("ImageThumbnail_Mini.db"), {"ImageThumbnail"});
    OrvPhotoFiles library;
    DBImageInfo info = photoRow("/p/t.jpg", QDateTime(), 5555);
    QVERIFY(addToDb(library, info));
    // The add brings the row back: the flag clears, the size stays 1000 from the first write
    // rather than 5555, the mini thumbnail is not rewritten (3 rows), and the item is listed.
    QCOMPARE(scalar(kInfoDb, "select fIsDeleted from ImageInfo").toInt(), 0);
    QCOMPARE(scalar(kInfoDb, "select fileSize from ImageInfo").toInt(), 1000);
    QCOMPARE(thumbnailRows("/p/t.jpg"), 3);
    QCOMPARE(library.photoFilesCount(), 1);
  }

  // The worker save writes the row and four thumbnails but lists nothing; a second save with size
  // 9 is a change and signals index -1, because no item is listed.
  void saveToDbForWorkerDoesNotList() {
    OrvPhotoFiles files;
    DBImageInfo info = photoRow("/p/w.jpg");
    Thumbnails t(info.fullPath);
    QVERIFY(files._savePhotoFileToDB(info, t.mini, t.small, t.medium, t.large));
    QCOMPARE(files.photoFilesCount(), 0);
    QCOMPARE(thumbnailRows("/p/w.jpg"), 4);
    QSignalSpy updated(&files, &OrvPhotoFiles::photoFileUpdated);
    info = photoRow("/p/w.jpg", QDateTime(), 9);
    QVERIFY(files._savePhotoFileToDB(info, t.mini, t.small, t.medium, t.large));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated[0][0].toInt(), -1);
  }

  // Each row pairs one mask bit with the column it must write and the value expected there; the
  // All row is checked on originalPath.
  void updateWritesChosenColumns_data() {
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("name") << quint32(PhotoUpdate::Name) << "name" << QVariant("new name");
    QTest::newRow("rating") << quint32(PhotoUpdate::MediaRating) << "mediaRating" << QVariant(5);
    QTest::newRow("tag") << quint32(PhotoUpdate::MediaTag) << "mediaTag" << QVariant("x,y");
    QTest::newRow("address") << quint32(PhotoUpdate::Address) << "address" << QVariant("Oslo");
    QTest::newRow("lost") << quint32(PhotoUpdate::IsLocalLost) << "fIsLocalLost" << QVariant(1);
    QTest::newRow("all") << quint32(PhotoUpdate::All) << "originalPath" << QVariant("/o.jpg");
  }

  void updateWritesChosenColumns() {
    QFETCH(quint32, mask);
    QFETCH(QString, column);
    QFETCH(QVariant, expected);
    OrvPhotoFiles files;
    QVERIFY(addToDb(files, photoRow("/p/u.jpg")));
    OrvPhotoFile changed = *files.getPhotoFile(0);
    changed.m_dbImageInfo.name = "new name";
    changed.m_dbImageInfo.mediaRating = 5;
    changed.m_dbImageInfo.mediaTag = "x,y";
    changed.m_dbImageInfo.address = "Oslo";
    changed.m_dbImageInfo.fIsLocalLost = true;
    changed.m_dbImageInfo.originalPath = "/o.jpg";
    // fullPath is changed in the item, yet the row's path must stay "/p/u.jpg" under every mask.
    changed.m_dbImageInfo.fullPath = "/elsewhere.jpg";  // never written
    QVERIFY(files.updatePhotoFileToDB(&changed, mask));
    QCOMPARE(scalar(kInfoDb, QString("select %1 from ImageInfo").arg(column)).toString(),
             expected.toString());
    QCOMPARE(scalar(kInfoDb, "select fullPath from ImageInfo").toString(), QString("/p/u.jpg"));
    // The listed item's name is "new name" under every mask, so the in-memory item takes the
    // passed values beyond the masked columns.
    QCOMPARE(files.getPhotoFile(0)->m_dbImageInfo.name, QString("new name"));
  }

  // A mask with none of the known update bits makes updatePhotoFileToDB return false.
  void updateWithoutKnownBitFails() {
    OrvPhotoFiles files;
    QVERIFY(addToDb(files, photoRow("/p/u.jpg")));
    QVERIFY(!files.updatePhotoFileToDB(files.getPhotoFile(0), 0x10000));
  }

  // Positions were written with six significant digits (47.60621 -> 47.6062).
  void positionsKeepFullPrecision() {
    OrvPhotoFiles files;
    QVERIFY(addToDb(files, photoRow("/p/g.jpg")));
    OrvPhotoFile item = *files.getPhotoFile(0);
    item.m_dbImageInfo.latitude = 47.60621;
    item.m_dbImageInfo.longitude = -122.3320708;
    item.m_dbImageInfo.altitude = 56.789012;
    QVERIFY(files.updatePhotoFileToDB(
        &item, PhotoUpdate::Latitude | PhotoUpdate::Longitude | PhotoUpdate::Altitude));
    // The doubles are compared exactly, so any rounding on the way into the row fails the test.
    const Row row = rows(kInfoDb, "select latitude, longitude, altitude from ImageInfo").first();
    QCOMPARE(row[0].toDouble(), 47.60621);
    QCOMPARE(row[1].toDouble(), -122.3320708);
    QCOMPARE(row[2].toDouble(), 56.789012);
  }

  // Of three rows, /p/3.jpg is marked deleted and /p/2.jpg belongs to the photo roll.
  void loadsByVariant() {
    OrvPhotoFiles writer;
    for (const char* path : {"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"})
      QVERIFY(addToDb(writer, photoRow(path)));
    rows(kInfoDb, "update ImageInfo set fIsDeleted=1 where fullPath='/p/3.jpg'");
    rows(kInfoDb, "update ImageInfo set fIsPhotoRoll=1 where fullPath='/p/2.jpg'");

    OrvPhotoFiles library;
    // A plain load skips the deleted row but keeps the roll row (2 items), and the modify date
    // comes back exactly as written.
    library.loadImageInfoFromDatabase(nullptr);
    QCOMPARE(library.photoFilesCount(), 2);
    QCOMPARE(library.getPhotoFile(0)->m_dbImageInfo.mediaModifyDate,
             photoRow("/p/1.jpg").mediaModifyDate);
    // A second load appends to the list rather than replacing it: 2 + 2 = 4.
    library.loadImageInfoFromDatabase(nullptr);
    QCOMPARE(library.photoFilesCount(), 4);

    OrvPhotoFiles trash;
    trash.loadDeletedImageInfoFromDatabase();
    QCOMPARE(trash.photoFilesCount(), 1);
    QVERIFY(trash.getPhotoFile(0)->m_dbImageInfo.fIsDeleted);

    OrvPhotoFiles roll;
    // Loading the roll twice still gives one item, so a repeated roll load does not list the same
    // row again.
    roll.loadPhotoRoll();
    roll.loadPhotoRoll();
    QCOMPARE(roll.photoFilesCount(), 1);
    QCOMPARE(roll.getPhotoFile(0)->m_dbImageInfo.fullPath, QString("/p/2.jpg"));
  }

  // Three rows exist, but a cancel hook that answers true at its first call leaves exactly one
  // item listed.
  void loadStopsWhenCanceled() {
    OrvPhotoFiles writer;
    for (const char* path : {"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"})
      QVERIFY(addToDb(writer, photoRow(path)));
    OrvPhotoFiles files;
    CancelAfter atOnce(1);
    files.loadImageInfoFromDatabase(&atOnce);
    QCOMPARE(files.photoFilesCount(), 1);
  }

  void trashMovesUnlistTheItem() {
    OrvPhotoFiles library;
    QVERIFY(addToDb(library, photoRow("/p/t.jpg")));
    QSignalSpy deleted(&library, &OrvPhotoFiles::photoFileDeleted);
    // Moving to the trash sets fIsDeleted, unlists the item and signals one delete.
    QVERIFY(library.sendPhotoFileToTrashcan(library.getPhotoFile(0)));
    QCOMPARE(scalar(kInfoDb, "select fIsDeleted from ImageInfo").toInt(), 1);
    QCOMPARE(library.photoFilesCount(), 0);
    QCOMPARE(deleted.count(), 1);

    OrvPhotoFiles trash;
    trash.loadDeletedImageInfoFromDatabase();
    // Restoring from a trash collection clears the flag and removes the item from that collection.
    QVERIFY(trash.restorePhotoFileToLib(trash.getPhotoFile(0)));
    QCOMPARE(scalar(kInfoDb, "select fIsDeleted from ImageInfo").toInt(), 0);
    QCOMPARE(trash.photoFilesCount(), 0);
  }

  void deleteFromDbRemovesRowThumbnailsAndItem() {
    OrvPhotoFiles files;
    QVERIFY(addToDb(files, photoRow("/p/d.jpg")));
    // The row is removed beforehand; deleting from the database must still succeed, drop the four
    // thumbnails, unlist the item and signal once.
    rows(kInfoDb, "delete from ImageInfo");  // the row is gone already
    QSignalSpy deleted(&files, &OrvPhotoFiles::photoFileDeleted);
    QVERIFY(files.deletePhotoFileFromDB(files.getPhotoFile(0)));
    QCOMPARE(thumbnailRows("/p/d.jpg"), 0);
    QCOMPARE(files.photoFilesCount(), 0);
    QCOMPARE(deleted.count(), 1);
  }

  // A photo's delete wrote its row, its tags and its address in statements
  // of their own: with the catalogue's lock taken by another program at the
  // tag update, the delete reported success and left tags and an address
  // that no photo had, with counts that never reached 0. The three go in
  // one transaction that holds the catalogue's write lock from its first
  // statement: another writer that tries for the lock at the tag or the
  // address update no longer gets it, so the delete is whole; one that took
  // the lock as the delete began leaves it with nothing written, and
  // deleting again finishes it.
  void regression_photoDeleteIsWholeWithAnotherWriterAtAnyStep_data() {
    // statement is where the other writer acts; taken says whether it is expected to win the lock
    // there.
    QTest::addColumn<QByteArray>("statement");
    QTest::addColumn<bool>("taken");
    QTest::newRow("lock taken as the delete begins") << QByteArray("BEGIN") << true;
    QTest::newRow("lock tried at the tag update") << QByteArray("update TagList") << false;
    QTest::newRow("lock tried at the address update") << QByteArray("update AddrList") << false;
  }

  void regression_photoDeleteIsWholeWithAnotherWriterAtAnyStep() {
    QFETCH(QByteArray, statement);
    QFETCH(bool, taken);
    // The ShortBusyWait and the lock fault stay in scope only inside this test.
    savefaults::ShortBusyWait shortWait(1000);
    RootModels root;
    OrvPhotoTags* tags = getTolvane()->getOrvPhotoTags();
    OrvPhotoAddresses* addresses = getTolvane()->getOrvPhotoAddresses();
    OrvPhotoFiles files;
    for (const char* path : {"/p/one.jpg", "/p/two.jpg"}) {
      DBImageInfo info = photoRow(path);
      info.mediaTag = QStringLiteral("sea,sun");
      info.address = QStringLiteral("Harbour");
      QVERIFY(addToDb(files, info));
      for (QString tag : {QStringLiteral("sea"), QStringLiteral("sun")}) tags->addPhotoTagToDB(tag);
      DBAddressInfo place;
      place.addr = info.address;
      addresses->addPhotoAddressToDB(place);
    }
    const auto counts = [] {
      return QList<int>{scalar(kInfoDb, "select count from TagList where tag='sea'").toInt(),
                        scalar(kInfoDb, "select count from TagList where tag='sun'").toInt(),
                        scalar(kInfoDb, "select count from AddrList where addr='Harbour'").toInt(),
                        scalar(kInfoDb, "select count(*) from ImageInfo").toInt()};
    };
    QCOMPARE(counts(), (QList<int>{2, 2, 2, 2}));

    DatabaseService* service = getDatabaseService();
    bool deleted = false;
    {
      // Built on the three connections the delete uses, the ImageInfo file and the chosen
      // statement; ready() must be true before the delete starts.
      savefaults::LockTakenAtWrite lock(
          {service->getImageInfoDB(), service->getTagListDB(), service->getAddrListDB()}, kInfoDb,
          statement);
      QVERIFY(lock.ready());
      deleted = files.deletePhotoFileFromDB(files.getPhotoFile(0));
      QCOMPARE(lock.taken(), taken);
    }
    // The delete reports success exactly when the other writer did not get the lock.
    QCOMPARE(deleted, !taken);
    if (deleted) {
      // A whole delete lowers all four counts by one and removes the first photo's thumbnails.
      QCOMPARE(counts(), (QList<int>{1, 1, 1, 1}));
      QCOMPARE(thumbnailRows("/p/one.jpg"), 0);
    } else {
      // A lost race writes nothing: counts, thumbnails and the listed items stay as they were, and
      // a second delete then finishes it.
      QCOMPARE(counts(), (QList<int>{2, 2, 2, 2}));
      QCOMPARE(thumbnailRows("/p/one.jpg"), 4);
      QCOMPARE(files.photoFilesCount(), 2);
      QVERIFY(files.deletePhotoFileFromDB(files.getPhotoFile(0)));
      QCOMPARE(counts(), (QList<int>{1, 1, 1, 1}));
    }
    // Deleting the last photo brings both counts to 0, and the TagList and AddrList rows are
    // removed entirely.
    QVERIFY(files.deletePhotoFileFromDB(files.getPhotoFile(0)));
    QCOMPARE(scalar(kInfoDb, "select count(*) from TagList").toInt(), 0);
    QCOMPARE(scalar(kInfoDb, "select count(*) from AddrList").toInt(), 0);
    QCOMPARE(files.photoFilesCount(), 0);
  }

  void saveModifiedPhotoMovesPath_data() {
    QTest::addColumn<bool>("backToOriginal");
    QTest::addColumn<int>("edited");
    QTest::addColumn<QString>("originalPath");
    // An edited copy sets fIsEdited and keeps the old path as originalPath; going back to the
    // original clears both.
    QTest::newRow("edited copy") << false << 1 << "/p/m.jpg";
    QTest::newRow("back to original") << true << 0 << "";
  }

  void saveModifiedPhotoMovesPath() {
    QFETCH(bool, backToOriginal);
    QFETCH(int, edited);
    QFETCH(QString, originalPath);
    OrvPhotoFiles files;
    QVERIFY(addToDb(files, photoRow("/p/m.jpg")));
    OrvPhotoFile* item = files.getPhotoFile(0);
    QString newPath = "/p/Modified/m.jpg";
    Thumbnails t(newPath);
    // The row and the listed item both move to the new path, and thumbnails are written under that
    // path.
    QVERIFY(
        files.saveModifiedPhoto(item, newPath, backToOriginal, t.mini, t.small, t.medium, t.large));
    QCOMPARE(scalar(kInfoDb, "select fullPath from ImageInfo").toString(), newPath);
    QCOMPARE(scalar(kInfoDb, "select fIsEdited from ImageInfo").toInt(), edited);
    QCOMPARE(item->m_dbImageInfo.fullPath, newPath);
    QCOMPARE(item->m_dbImageInfo.originalPath, originalPath);
    QCOMPARE(thumbnailRows(newPath), 4);
  }

  void lostFileRestoredRewritesRow() {
    OrvPhotoFiles files;
    QVERIFY(addToDb(files, photoRow("/p/l.jpg")));
    // The row is marked lost directly while the listed item is cleared in memory; the restore must
    // take the flag from the item.
    rows(kInfoDb, "update ImageInfo set fIsLocalLost=1");
    OrvPhotoFile* item = files.getPhotoFile(0);
    item->m_dbImageInfo.fIsLocalLost = false;
    Thumbnails t("/p/l.jpg");
    QVERIFY(files.restoreDBImageInfo4LostImageFile(item, t.mini, t.small, t.medium, t.large));
    QCOMPARE(scalar(kInfoDb, "select fIsLocalLost from ImageInfo").toInt(), 0);
    QCOMPARE(thumbnailRows("/p/l.jpg"), 4);  // upserted, not doubled
  }

  // Rows written inside the transaction reach the file only when it ends,
  // and the connection writes without syncing in between.
  void bulkWritingInTransaction() {
    OrvPhotoFiles files;
    QSqlDatabase own = getDatabaseService()->getImageInfoDB()->getDatabase();
    const auto synchronous = [&own] {
      QSqlQuery query(own);
      return query.exec("PRAGMA synchronous") && query.next() ? query.value(0).toInt() : -1;
    };
    // 0 after synchronousOff and 2 after synchronousOn, read back on the same connection.
    files.synchronousOff();
    QCOMPARE(synchronous(), 0);
    files.beginTransaction();
    QVERIFY(addToDb(files, photoRow("/p/b1.jpg")));
    QVERIFY(addToDb(files, photoRow("/p/b2.jpg")));
    // A count taken through kInfoDb sees no rows until endTransaction.
    QCOMPARE(scalar(kInfoDb, "select count(*) from ImageInfo").toInt(), 0);
    files.endTransaction();
    files.synchronousOn();
    QCOMPARE(synchronous(), 2);
    QCOMPARE(scalar(kInfoDb, "select count(*) from ImageInfo").toInt(), 2);
  }

  // Removed photos stay allocated until the collection goes, and they kept
  // their decoded thumbnails all that time.
  void removedPhotoReleasesThumbnails_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted from the list") << "list";
    QTest::newRow("sent to the trash") << "trash";
    QTest::newRow("deleted from the library") << "library";
  }

  void removedPhotoReleasesThumbnails() {
    QFETCH(QString, how);
    OrvPhotoFiles files;
    QVERIFY(addToDb(files, photoRow("/p/r.jpg")));
    OrvPhotoFile* stored = files.getPhotoFile(0);
    // Sharing the pixmap with the item means it is not detached; once the item lets go, this copy
    // is the only holder left.
    const QPixmap shown = stored->getPixmapLarge();
    QVERIFY(!shown.isNull());
    QVERIFY(!shown.isDetached());  // the item holds it too
    // The three removal paths: unlisting only, moving to the trash, and deleting from the
    // database.
    if (how == "list")
      QVERIFY(files.deletePhotoFile(stored));
    else if (how == "trash")
      QVERIFY(files.sendPhotoFileToTrashcan(stored));
    else
      QVERIFY(files.deletePhotoFileFromDB(stored));
    QCOMPARE(files.photoFilesCount(), 0);
    // After the removal the item no longer shares the pixmap, yet the item itself can still be
    // read.
    QVERIFY(shown.isDetached());
    QCOMPARE(stored->m_dbImageInfo.fullPath, QString("/p/r.jpg"));
  }
};

// QTEST_MAIN supplies main and the application object whose event loop the queued-signal test and
// the pixmap test rely on.
QTEST_MAIN(TestPhotoCollection)
#include "test_photo_collection.moc"
