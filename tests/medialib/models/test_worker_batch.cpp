// The batch a worker may wrap around its saves (beginTransaction ..
// endTransaction) on the photo, online photo, album and online album
// collections: the collection's own writes and the tag list work inside
// it, and it is stored whole or not at all.
#include <QtTest>

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "DatabaseService.h"
#include "ModelTestSupport.h"
#include "OrvPhotoAlbums.h"
#include "OrvPhotoFiles.h"
#include "OrvPhotoOnlineAlbums.h"
#include "OrvPhotoOnlineFiles.h"
#include "OrvPhotoOnlineFilesSort.h"
#include "OrvPhotoTags.h"
#include "SaveFaults.h"

using namespace modeltest;

namespace {

const QString kInfoDb = photoDb("ImageInfo.db");
const QString kAlbumDb = photoDb("PhotoAlbumInfo.db");
const QString kOnlineInfoDb = photoDb("OnlineMediaInfo.db");
const QString kOnlineAlbumDb = photoDb("OnlineAlbumInfo.db");
const QStringList kThumbnailFiles = {"ImageThumbnail_Mini.db", "ImageThumbnail_Small.db",
                                     "ImageThumbnail_Medium.db", "ImageThumbnail_Large.db"};
const QStringList kOnlineThumbnailFiles = {
    "OnlineImageThumbnail_Mini.db", "OnlineImageThumbnail_Small.db",
    "OnlineImageThumbnail_Medium.db", "OnlineImageThumbnail_Large.db"};

struct Thumbnails {
  explicit Thumbnails(const QString& path)
    : mini(thumbnailRow(path, 64)),
      small(thumbnailRow(path, 128)),
      medium(thumbnailRow(path, 256)),
      large(thumbnailRow(path, 384)) {}
  DBImageThumbnail mini, small, medium, large;
};

DBOnlineImageThumbnail onlineThumbnail(const QString& path) {
  DBOnlineImageThumbnail thumbnail;
  thumbnail.fullPath = path;
  thumbnail.thumbnail = bmpBytes(64, 32);
  return thumbnail;
}

bool addPhoto(OrvPhotoFiles& files, const QString& path) {
  DBImageInfo info = photoRow(path);
  Thumbnails t(path);
  return files.addPhotoFileToDB(info, t.mini, t.small, t.medium, t.large);
}

// The rows of every thumbnail file (one per photo and size when whole).
int thumbnailRows(const QStringList& files, const char* table) {
  int count = 0;
  for (const QString& file : files)
    count += scalar(photoDb(file), QStringLiteral("select count(*) from %1").arg(table)).toInt();
  return count;
}

// Whether the row keyed by key is stored: -1 not stored, 0 listed, 1 in
// the trash can.
int storedState(const QString& db, const char* table, const char* keyColumn, const QString& key) {
  const QVector<Row> found =
      rows(db, QStringLiteral("select fIsDeleted from %1 where %2=?").arg(table, keyColumn), {key});
  return found.isEmpty() ? -1 : found.first()[0].toInt();
}

// One collection with the writes a worker makes in its batch, each by a
// key of the item: a path for photos, a GUID for albums.
class Collection {
 public:
  virtual ~Collection() = default;
  virtual void beginTransaction() = 0;
  virtual void endTransaction() = 0;
  virtual bool add(const QString& key) = 0;
  virtual bool trash(const QString& key) = 0;
  // Restores the item from a collection of the items in the trash can.
  virtual bool restore(const QString& key) = 0;
  virtual bool erase(const QString& key) = 0;
  virtual int stored(const QString& key) = 0;
  // What is left of an erased item beside its row (thumbnails, members).
  virtual int leftOver(const QString& key) = 0;
};

class Photos : public Collection {
 public:
  void beginTransaction() override { m_files.beginTransaction(); }
  void endTransaction() override { m_files.endTransaction(); }
  bool add(const QString& key) override { return addPhoto(m_files, key); }
  bool trash(const QString& key) override {
    return m_files.sendPhotoFileToTrashcan(m_files.findPhotoFile(key));
  }
  bool restore(const QString& key) override {
    OrvPhotoFiles trashCan;
    trashCan.loadDeletedImageInfoFromDatabase();
    OrvPhotoFile* file = trashCan.findPhotoFile(key);
    return file && trashCan.restorePhotoFileToLib(file);
  }
  bool erase(const QString& key) override {
    return m_files.deletePhotoFileFromDB(m_files.findPhotoFile(key));
  }
  int stored(const QString& key) override {
    return storedState(kInfoDb, "ImageInfo", "fullPath", key);
  }
  int leftOver(const QString& key) override {
    int count = 0;
    for (const QString& file : kThumbnailFiles)
      count += scalar(photoDb(file), "select count(*) from ImageThumbnail where fullPath=?", {key})
                   .toInt();
    return count;
  }

 private:
  OrvPhotoFiles m_files;
};

class OnlinePhotos : public Collection {
 public:
  void beginTransaction() override { m_files.beginTransaction(); }
  void endTransaction() override { m_files.endTransaction(); }
  bool add(const QString& key) override {
    DBOnlineImageInfo info;
    info.fullPath = key;
    info.name = QFileInfo(key).fileName();
    info.mediaModifyDate = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    DBOnlineImageThumbnail t = onlineThumbnail(key);
    return m_files.addPhotoOnlineFileToDB(info, t, t, t, t);
  }
  bool trash(const QString& key) override {
    QString path = key;
    return m_files.sendPhotoOnlineFileToTrashcan(m_files.findPhotoOnlineFile(path));
  }
  bool restore(const QString& key) override {
    OrvPhotoOnlineFiles trashCan;
    trashCan.loadDeletedOnlineImageInfoFromDatabase();
    QString path = key;
    OrvPhotoOnlineFile* file = trashCan.findPhotoOnlineFile(path);
    return file && trashCan.restorePhotoOnlineFileToLib(file);
  }
  bool erase(const QString& key) override {
    QString path = key;
    return m_files.deletePhotoOnlineFileFromDB(m_files.findPhotoOnlineFile(path));
  }
  int stored(const QString& key) override {
    return storedState(kOnlineInfoDb, "OnlineImageInfo", "fullPath", key);
  }
  int leftOver(const QString& key) override {
    int count = 0;
    for (const QString& file : kOnlineThumbnailFiles)
      count +=
          scalar(photoDb(file), "select count(*) from OnlineImageThumbnail where fullPath=?", {key})
              .toInt();
    return count;
  }

 private:
  OrvPhotoOnlineFiles m_files;
};

// Albums of the photos /p/0.jpg .. /p/2.jpg, each with all three.
class Albums : public Collection {
 public:
  Albums() : m_albums(&m_files) {
    for (int i = 0; i < 3; ++i) addPhoto(m_files, QStringLiteral("/p/%1.jpg").arg(i));
  }
  void beginTransaction() override { m_albums.beginTransaction(); }
  void endTransaction() override { m_albums.endTransaction(); }
  bool add(const QString& key) override {
    OrvPhotoAlbum album(&m_files);
    album.m_dbAlbumInfo.albumGUID = key;
    album.m_dbAlbumInfo.name = key;
    for (int i = 0; i < m_files.photoFilesCount(); ++i)
      album.getOrvPhotoFilesSort()->addPhotoFile(-1, m_files.getPhotoFile(i));
    return m_albums.addPhotoAlbumToDB(&album);
  }
  bool trash(const QString& key) override {
    return m_albums.sendPhotoAlbumToTrashcan(find(m_albums, key));
  }
  bool restore(const QString& key) override {
    OrvPhotoAlbums trashCan(&m_files);
    trashCan.loadDeletedAlbumsFromDatabase();
    OrvPhotoAlbum* album = find(trashCan, key);
    return album && trashCan.restorePhotoAlbumToLib(album);
  }
  bool erase(const QString& key) override {
    return m_albums.deletePhotoAlbumFromDB(find(m_albums, key));
  }
  int stored(const QString& key) override {
    return storedState(kAlbumDb, "AlbumInfo", "albumGUID", key);
  }
  int leftOver(const QString& key) override {
    return scalar(kAlbumDb, "select count(*) from AlbumFileList where albumGUID=?", {key}).toInt();
  }

 private:
  static OrvPhotoAlbum* find(OrvPhotoAlbums& albums, const QString& guid) {
    for (int i = 0; i < albums.photoAlbumsCount(); ++i) {
      if (albums.getAlbum(i)->m_dbAlbumInfo.albumGUID == guid) return albums.getAlbum(i);
    }
    return nullptr;
  }

  OrvPhotoFiles m_files;
  OrvPhotoAlbums m_albums;
};

// Online albums of the online photos /o/0.jpg .. /o/2.jpg, each with all
// three.
class OnlineAlbums : public Collection {
 public:
  OnlineAlbums() : m_albums(&m_files) {
    OnlinePhotos writer;
    for (int i = 0; i < 3; ++i) writer.add(QStringLiteral("/o/%1.jpg").arg(i));
    m_files.loadOnlineImageInfoFromDatabase(nullptr);
  }
  void beginTransaction() override { m_albums.beginTransaction(); }
  void endTransaction() override { m_albums.endTransaction(); }
  bool add(const QString& key) override {
    OrvPhotoOnlineAlbum album(&m_files);
    album.m_dbOnlineAlbumInfo.albumGUID = key;
    album.m_dbOnlineAlbumInfo.name = key;
    album.m_dbOnlineAlbumInfo.albumId = "remote-" + key;
    for (int i = 0; i < m_files.photoOnlineFilesCount(); ++i)
      album.getOrvPhotoOnlineFilesSort()->addPhotoOnlineFile(-1, m_files.getPhotoOnlineFile(i));
    return m_albums.addPhotoOnlineAlbumToDB(&album);
  }
  bool trash(const QString& key) override {
    return m_albums.sendPhotoOnlineAlbumToTrashcan(find(m_albums, key));
  }
  bool restore(const QString& key) override {
    OrvPhotoOnlineAlbums trashCan(&m_files);
    trashCan.loadDeletedOnlineAlbumsFromDatabase();
    OrvPhotoOnlineAlbum* album = find(trashCan, key);
    return album && trashCan.restorePhotoOnlineAlbumToLib(album);
  }
  bool erase(const QString& key) override {
    return m_albums.deletePhotoOnlineAlbumFromDB(find(m_albums, key));
  }
  int stored(const QString& key) override {
    return storedState(kOnlineAlbumDb, "OnlineAlbumInfo", "albumGUID", key);
  }
  int leftOver(const QString& key) override {
    return scalar(kOnlineAlbumDb, "select count(*) from OnlineAlbumFileList where albumGUID=?",
                  {key})
        .toInt();
  }

 private:
  static OrvPhotoOnlineAlbum* find(OrvPhotoOnlineAlbums& albums, const QString& guid) {
    for (int i = 0; i < albums.photoOnlineAlbumsCount(); ++i) {
      if (albums.getOnlineAlbum(i)->m_dbOnlineAlbumInfo.albumGUID == guid)
        return albums.getOnlineAlbum(i);
    }
    return nullptr;
  }

  OrvPhotoOnlineFiles m_files;
  OrvPhotoOnlineAlbums m_albums;
};

std::unique_ptr<Collection> collectionNamed(const QString& name) {
  if (name == "photos") return std::make_unique<Photos>();
  if (name == "online photos") return std::make_unique<OnlinePhotos>();
  if (name == "albums") return std::make_unique<Albums>();
  return std::make_unique<OnlineAlbums>();
}

// A worker's batch on a collection while it lives, or until end().
class Batch {
 public:
  explicit Batch(Collection& collection) : m_collection(collection) {
    m_collection.beginTransaction();
  }
  ~Batch() { end(); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  void end() {
    if (m_open) m_collection.endTransaction();
    m_open = false;
  }

 private:
  Collection& m_collection;
  bool m_open = true;
};

int tagCount(const QString& tag) {
  return scalar(kInfoDb, "select count from TagList where tag=?", {tag}).toInt();
}

// More than SQLite's page cache holds: its pages go to the log while the
// statement runs, where a full disk refuses them.
QString commentTooBigForTheCache() { return QString(4 << 20, QLatin1Char('c')); }

// Waits, for at most a minute, until done() answers true.
bool waitUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(60000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(2);
  }
  return true;
}

// A worker's photo adds in one batch on a thread of its own with its own
// connections: each add's path and whether it was reported stored.
struct WorkerAdds {
  QStringList paths;
  QVector<bool> reported;
  // The paths reported stored that have no row.
  QStringList lost() const {
    QStringList missing;
    for (int i = 0; i < paths.size(); ++i) {
      if (reported[i] && storedState(kInfoDb, "ImageInfo", "fullPath", paths[i]) != 0)
        missing << paths[i];
    }
    return missing;
  }
  int reportedCount() const { return int(std::count(reported.begin(), reported.end(), true)); }
};

}  // namespace

class TestWorkerBatch : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { getDatabaseService()->Initialize(true); }
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }
  void init() {
    clearPhotoTables();
    clearTables(kAlbumDb, {"AlbumInfo", "AlbumFileList"});
    clearTables(kOnlineInfoDb, {"OnlineImageInfo"});
    for (const QString& file : kOnlineThumbnailFiles)
      clearTables(photoDb(file), {"OnlineImageThumbnail"});
    clearTables(kOnlineAlbumDb, {"OnlineAlbumInfo", "OnlineAlbumFileList"});
  }

  void ownWritesAndATagAddInsideEachCollectionsBatch_data() {
    QTest::addColumn<QString>("collection");
    for (const char* name : {"photos", "online photos", "albums", "online albums"})
      QTest::newRow(name) << name;
  }

  // Inside a batch the first of a file's connections to write locked out
  // the others: the trash move and the delete of an album, and a tag add
  // in the photo batch, each waited the whole wait and failed (the tag add
  // still reported success). Every table of a file now works on the
  // batch's connection.
  void ownWritesAndATagAddInsideEachCollectionsBatch() {
    QFETCH(QString, collection);
    savefaults::ShortBusyWait shortWait(1000);
    std::unique_ptr<Collection> items = collectionNamed(collection);
    OrvPhotoTags tags;
    QString tag = QStringLiteral("sea");
    {
      Batch batch(*items);
      QVERIFY(items->add("a"));
      QVERIFY(items->add("b"));
      QVERIFY(items->add("c"));
      QVERIFY(items->trash("a"));
      QVERIFY(items->restore("a"));
      QVERIFY(items->trash("c"));
      QVERIFY(items->erase("b"));
      QVERIFY(tags.addPhotoTagToDB(tag));
      QVERIFY(tags.addPhotoTagToDB(tag));
    }
    QCOMPARE(items->stored("a"), 0);
    QCOMPARE(items->stored("b"), -1);
    QCOMPARE(items->stored("c"), 1);
    QVERIFY(items->leftOver("a") > 0);
    QCOMPARE(items->leftOver("b"), 0);
    QCOMPARE(tagCount(tag), 2);
  }

  // A tag add that another writer kept out waited, logged the refusal and
  // reported success with no row stored.
  void regression_refusedTagAddReportsFailure_data() {
    QTest::addColumn<QString>("tag");
    QTest::newRow("new tag") << "new";
    QTest::newRow("tag stored before") << "known";
  }

  void regression_refusedTagAddReportsFailure() {
    QFETCH(QString, tag);
    OrvPhotoTags tags;
    QString known = QStringLiteral("known");
    QVERIFY(tags.addPhotoTagToDB(known));
    savefaults::ShortBusyWait shortWait(1000);
    {
      savefaults::LockTakenAtWrite lock({getDatabaseService()->getTagListDB()}, kInfoDb, 1);
      QVERIFY(lock.ready());
      QVERIFY(!tags.addPhotoTagToDB(tag));
      QVERIFY(lock.taken());
    }
    QCOMPARE(tagCount(tag), tag == known ? 1 : 0);
    QVERIFY(tags.addPhotoTagToDB(tag));
    QCOMPARE(tagCount(tag), tag == known ? 2 : 1);
  }

  // In the photo batch a rating was reported saved, then a large comment
  // failed on a full disk and SQLite rolled the batch back, then another
  // rating was reported saved: the first was lost and the last stored on
  // its own. Once SQLite rolled the batch back, its later writes fail and
  // say so, and nothing of it is stored.
  void regression_plainWriteFailingInsideTheBatchLosesItWhole() {
    Photos photos;
    QVERIFY(photos.add("/p/r.jpg"));
    OrvPhotoFiles files;
    files.loadImageInfoFromDatabase(nullptr);
    OrvPhotoFile* item = files.getPhotoFile(0);
    QVERIFY(item);
    const int ratingBefore = item->m_dbImageInfo.mediaRating;
    std::unique_ptr<Batch> batch;
    {
      savefaults::DiskFullAfter full(kInfoDb, savefaults::DiskFullAfter::logBytes(kInfoDb, 0));
      QVERIFY(full.ready());
      batch = std::make_unique<Batch>(photos);
      item->m_dbImageInfo.mediaRating = 5;
      QVERIFY(files.updatePhotoFileToDB(item, PhotoUpdate::MediaRating));
      item->m_dbImageInfo.mediaComment = commentTooBigForTheCache();
      QTest::ignoreMessage(
          QtWarningMsg, QRegularExpression("SQLite rolled back the whole batch on .*ImageInfo.db"));
      QVERIFY(!files.updatePhotoFileToDB(item, PhotoUpdate::MediaComment));
    }
    item->m_dbImageInfo.mediaRating = 1;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SQL not run: update ImageInfo set "
                                                          "mediaRating=1 .*SQLite rolled back"));
    QVERIFY(!files.updatePhotoFileToDB(item, PhotoUpdate::MediaRating));
    batch->end();
    QCOMPARE(scalar(kInfoDb, "select mediaRating from ImageInfo").toInt(), ratingBefore);
    QCOMPARE(scalar(kInfoDb, "select mediaComment from ImageInfo").toString(), QString());

    QVERIFY(files.updatePhotoFileToDB(item, PhotoUpdate::MediaRating));
    QCOMPARE(scalar(kInfoDb, "select mediaRating from ImageInfo").toInt(), 1);
  }

  // Deletes in a photo batch that SQLite then rolled back brought their
  // photos back without thumbnails: the thumbnails went as each delete's
  // savepoint was released, and the thumbnail files' batches committed on
  // their own. They now go only once the batch committed.
  void regression_deletesOfABatchRolledBackKeepTheirThumbnails() {
    const int kPhotos = 60;
    const int kDeleted = 40;
    OrvPhotoFiles files;
    for (int i = 0; i < kPhotos; ++i) QVERIFY(addPhoto(files, QStringLiteral("/p/%1.jpg").arg(i)));
    QCOMPARE(thumbnailRows(kThumbnailFiles, "ImageThumbnail"), 4 * kPhotos);
    OrvPhotoFile* last = files.getPhotoFile(kPhotos - 1);
    std::unique_ptr<Batch> batch;
    Photos photos;
    {
      savefaults::DiskFullAfter full(kInfoDb, savefaults::DiskFullAfter::logBytes(kInfoDb, 0));
      QVERIFY(full.ready());
      batch = std::make_unique<Batch>(photos);
      for (int i = 0; i < kDeleted; ++i)
        QVERIFY(files.deletePhotoFileFromDB(files.getPhotoFile(0)));
      last->m_dbImageInfo.mediaComment = commentTooBigForTheCache();
      QVERIFY(!files.updatePhotoFileToDB(last, PhotoUpdate::MediaComment));
    }
    batch->end();
    OrvPhotoFiles reloaded;
    reloaded.loadImageInfoFromDatabase(nullptr);
    QCOMPARE(reloaded.photoFilesCount(), kPhotos);
    QCOMPARE(thumbnailRows(kThumbnailFiles, "ImageThumbnail"), 4 * kPhotos);

    // Committed, the deletes take their thumbnails along.
    {
      Batch committed(photos);
      for (int i = 0; i < kDeleted; ++i)
        QVERIFY(reloaded.deletePhotoFileFromDB(reloaded.getPhotoFile(0)));
      QCOMPARE(thumbnailRows(kThumbnailFiles, "ImageThumbnail"), 4 * kPhotos);
    }
    QCOMPARE(scalar(kInfoDb, "select count(*) from ImageInfo").toInt(), kPhotos - kDeleted);
    QCOMPARE(thumbnailRows(kThumbnailFiles, "ImageThumbnail"), 4 * (kPhotos - kDeleted));
  }

  // A photo deleted and added again in one batch keeps the thumbnails it
  // was added with.
  void photoDeletedAndAddedAgainInABatchKeepsItsThumbnails() {
    Photos photos;
    QVERIFY(photos.add("/p/again.jpg"));
    {
      Batch batch(photos);
      QVERIFY(photos.erase("/p/again.jpg"));
      QVERIFY(photos.add("/p/again.jpg"));
    }
    QCOMPARE(photos.stored("/p/again.jpg"), 0);
    QCOMPARE(photos.leftOver("/p/again.jpg"), 4);
  }

  // A worker that never ended its batch left the thread's batch record
  // behind: a later batch that SQLite rolled back stayed marked after its
  // end, and an add outside any batch was refused ("SQLite rolled back the
  // batch") until a new batch began. Closing the thread's connections ends
  // its part in the batch, rolled back.
  void regression_batchNeverEndedThenALostOne() {
    OrvPhotoFiles files;
    for (int i = 0; i < 3; ++i) QVERIFY(addPhoto(files, QStringLiteral("/p/%1.jpg").arg(i)));
    bool neverEndedAdded = false, fullDiskReady = false, lostAdded = true, laterAdded = false;
    QThread* worker = QThread::create([&] {
      OrvPhotoAlbums albums(&files);
      const auto album = [&files](const char* guid) {
        auto made = std::make_unique<OrvPhotoAlbum>(&files);
        made->m_dbAlbumInfo.albumGUID = QString::fromLatin1(guid);
        for (int i = 0; i < files.photoFilesCount(); ++i)
          made->getOrvPhotoFilesSort()->addPhotoFile(-1, files.getPhotoFile(i));
        return made;
      };
      albums.threadOpenConnection();
      albums.beginTransaction();
      neverEndedAdded = albums.addPhotoAlbumToDB(album("never ended").get());
      albums.threadCloseConnection();

      albums.threadOpenConnection();
      {
        savefaults::DiskFullAfter full(kAlbumDb, savefaults::DiskFullAfter::logBytes(kAlbumDb, 0));
        fullDiskReady = full.ready();
        albums.beginTransaction();
        auto big = album("lost");
        big->m_dbAlbumInfo.thumbnail = QByteArray(8 << 20, 'x');
        lostAdded = albums.addPhotoAlbumToDB(big.get());
      }
      albums.endTransaction();
      laterAdded = albums.addPhotoAlbumToDB(album("later").get());
      albums.threadCloseConnection();
    });
    worker->start();
    QVERIFY(worker->wait(120000));
    delete worker;
    QVERIFY(neverEndedAdded);
    QVERIFY(fullDiskReady);
    QVERIFY(!lostAdded);
    QVERIFY(laterAdded);
    QCOMPARE(storedState(kAlbumDb, "AlbumInfo", "albumGUID", "never ended"), -1);
    QCOMPARE(storedState(kAlbumDb, "AlbumInfo", "albumGUID", "lost"), -1);
    QCOMPARE(storedState(kAlbumDb, "AlbumInfo", "albumGUID", "later"), 0);
    QCOMPARE(scalar(kAlbumDb, "select count(*) from AlbumFileList").toInt(), 3);
  }

  // A worker's batch began deferred: after its first write it held
  // SQLite's write lock but not the process's write turn, so the main
  // thread's delete took the turn and polled for the lock for the whole
  // wait, and the worker's next write waited for the turn: every delete
  // failed after the wait, and an add refused meanwhile was reported
  // stored. The batch now holds both from its begin to its end; the main
  // thread's writes wait for its end and then succeed.
  void regression_anotherThreadsWritesWaitForTheBatchAndBothSucceed() {
    savefaults::ShortBusyWait longWait(10000);
    OrvPhotoFiles files;
    for (const char* path : {"/p/kept.jpg", "/p/gone0.jpg", "/p/gone1.jpg"})
      QVERIFY(addPhoto(files, path));
    std::atomic_bool batchWriting{false}, mainWriting{false};
    WorkerAdds adds;
    QThread* worker = QThread::create([&] {
      OrvPhotoFiles mine;
      mine.threadOpenConnection();
      mine.beginTransaction();
      // After the main thread began its writes, a few more adds, a while
      // apart, keep the batch open across them.
      for (int i = 0, after = 0; after < 10 && i < 10000; ++i) {
        adds.paths << QStringLiteral("/w/%1.jpg").arg(i);
        adds.reported << addPhoto(mine, adds.paths.last());
        batchWriting = true;
        if (mainWriting) {
          ++after;
          QThread::msleep(20);
        }
      }
      mine.endTransaction();
      mine.threadCloseConnection();
    });
    worker->start();
    const bool batchBegan = waitUntil([&] { return bool(batchWriting); });
    mainWriting = true;
    const bool deleted0 = files.deletePhotoFileFromDB(files.findPhotoFile("/p/gone0.jpg"));
    OrvPhotoFile* kept = files.findPhotoFile("/p/kept.jpg");
    kept->m_dbImageInfo.mediaRating = 4;
    const bool rated = files.updatePhotoFileToDB(kept, PhotoUpdate::MediaRating);
    const bool deleted1 = files.deletePhotoFileFromDB(files.findPhotoFile("/p/gone1.jpg"));
    QVERIFY(worker->wait(120000));
    delete worker;

    QVERIFY(batchBegan);
    QVERIFY(deleted0);
    QVERIFY(rated);
    QVERIFY(deleted1);
    QCOMPARE(adds.lost(), QStringList());
    QCOMPARE(adds.reportedCount(), adds.paths.size());
    QCOMPARE(storedState(kInfoDb, "ImageInfo", "fullPath", "/p/gone0.jpg"), -1);
    QCOMPARE(storedState(kInfoDb, "ImageInfo", "fullPath", "/p/gone1.jpg"), -1);
    QCOMPARE(scalar(kInfoDb, "select mediaRating from ImageInfo where fullPath=?", {"/p/kept.jpg"})
                 .toInt(),
             4);
    QCOMPARE(thumbnailRows(kThumbnailFiles, "ImageThumbnail"), 4 * (adds.paths.size() + 1));
  }

  // A batch that began deferred took its snapshot at its first read (an
  // add looks its path up first); when another connection committed before
  // the batch's first write, every later write of it was refused after the
  // wait, the batch stayed open, unmarked, and the adds reported success
  // with nothing stored. A batch now holds the write lock from its begin:
  // the other connection's write is kept out until it ends, and the adds
  // are stored.
  void regression_batchThatReadsFirstKeepsEveryWrite() {
    savefaults::ShortBusyWait shortWait(500);
    OrvPhotoFiles files;
    QVERIFY(addPhoto(files, "/p/known.jpg"));
    std::atomic_bool read{false}, otherWrote{false};
    WorkerAdds adds;
    QThread* worker = QThread::create([&] {
      OrvPhotoFiles mine;
      mine.threadOpenConnection();
      mine.beginTransaction();
      addPhoto(mine, "/p/known.jpg");  // unchanged: read only
      read = true;
      if (waitUntil([&] { return bool(otherWrote); })) {
        for (int i = 0; i < 5; ++i) {
          adds.paths << QStringLiteral("/w/%1.jpg").arg(i);
          adds.reported << addPhoto(mine, adds.paths.last());
        }
      }
      mine.endTransaction();
      mine.threadCloseConnection();
    });
    worker->start();
    const bool workerRead = waitUntil([&] { return bool(read); });
    {
      // Another program's connection, which does not wait for a lock,
      // changes the row (the photo's rating was 3).
      QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "another program");
      other.setDatabaseName(kInfoDb);
      other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
      if (other.open())
        QSqlQuery(other).exec("update ImageInfo set mediaRating=5 where fullPath='/p/known.jpg'");
      other.close();
    }
    QSqlDatabase::removeDatabase("another program");
    otherWrote = true;
    QVERIFY(worker->wait(120000));
    delete worker;
    QVERIFY(workerRead);
    QCOMPARE(adds.paths.size(), 5);
    QCOMPARE(adds.lost(), QStringList());
    QCOMPARE(adds.reportedCount(), 5);
  }

  // An add inside a batch whose insert another connection kept out for the
  // whole wait reported success with no row stored. The batch now cannot
  // begin while another connection holds the file: it is lost, its adds
  // report failure, nothing of it is stored, and later adds work again.
  void regression_addsOfABatchRefusedAtItsBeginReportFailure() {
    savefaults::ShortBusyWait shortWait(300);
    Photos photos;
    std::unique_ptr<Batch> batch;
    {
      QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "another program");
      other.setDatabaseName(kInfoDb);
      QVERIFY(other.open());
      QVERIFY(QSqlQuery(other).exec("BEGIN IMMEDIATE"));
      QTest::ignoreMessage(QtWarningMsg, QRegularExpression("batch refused on ImageInfo"));
      QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SQLite rolled back the whole batch"));
      batch = std::make_unique<Batch>(photos);
      QSqlQuery(other).exec("ROLLBACK");
      other.close();
    }
    QSqlDatabase::removeDatabase("another program");
    for (int i = 0; i < kThumbnailFiles.size(); ++i)
      QTest::ignoreMessage(QtWarningMsg,
                           QRegularExpression("SQL not run: INSERT INTO ImageThumbnail"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SQL not run: INSERT INTO ImageInfo"));
    QVERIFY(!photos.add("/p/refused.jpg"));
    for (int i = 0; i < 1 + kThumbnailFiles.size(); ++i)
      QTest::ignoreMessage(QtWarningMsg, QRegularExpression("commit on .* SQLite rolled back"));
    batch.reset();
    QCOMPARE(photos.stored("/p/refused.jpg"), -1);
    QCOMPARE(photos.leftOver("/p/refused.jpg"), 0);
    QVERIFY(photos.add("/p/later.jpg"));
    QCOMPARE(photos.stored("/p/later.jpg"), 0);
  }
};

QTEST_MAIN(TestWorkerBatch)
#include "test_worker_batch.moc"
