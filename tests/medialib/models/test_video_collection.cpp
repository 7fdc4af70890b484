// The video collection and its video information service.
#include <QtTest>

#include "thread_priority.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "DatabaseService.h"
#include "ModelTestSupport.h"
#include "OrvVideoFiles.h"
#include "OrvVideoFilesSort.h"
#include "models/VideoInfoReading.h"

using namespace modeltest;

namespace {

// The information service runs at the lowest normal priority: on a busy
// machine it can wait many seconds for a core, so waits for its results
// (by count, ended as soon as they come) are generous.
constexpr int kServiceWaitMs = 120000;

const QString kVideoDb = videoDb("VideoInfo.db");

// What the fake reader does; set by each test. Reads may run on after the
// collection that asked for them is gone, so the hook is copied under a
// lock before each read.
struct FakeReader {
  std::atomic_int calls{0};
  std::atomic_int returned{0};
  std::atomic_bool fail{false};
  std::atomic_bool blockUntilCancel{false};
  std::atomic_bool sawCancel{false};

  void setDuringRead(std::function<void()> hook) {
    QMutexLocker locker(&hookLock);
    duringRead = std::move(hook);
  }

  std::function<void()> hook() {
    QMutexLocker locker(&hookLock);
    return duringRead;
  }

 private:
  QMutex hookLock;
  std::function<void()> duringRead;  // guarded by hookLock
};

FakeReader fake;

// Holds the fake reader inside its read (cancel flag or not) until the test
// opens the gate. The reader shares the gate's state, and the gate opens
// when the test leaves, so a failed check never leaves a read held for ever
// or reading a gate that is gone; a held read gives up on its own after a
// long while all the same.
class ReadGate {
 public:
  ~ReadGate() { open(); }

  std::function<void()> holder() const {
    const std::shared_ptr<State> state = m_state;
    return [state] { state->pass(); };
  }

  bool entered() const { return m_state->entered; }
  void open() { m_state->open(); }

 private:
  struct State {
    std::atomic_bool entered{false};
    std::mutex lock;
    std::condition_variable opened;
    bool isOpen = false;  // guarded by lock

    void pass() {
      entered = true;
      std::unique_lock<std::mutex> held(lock);
      opened.wait_for(held, std::chrono::minutes(5), [this] { return isOpen; });
    }

    void open() {
      std::lock_guard<std::mutex> held(lock);
      isOpen = true;
      opened.notify_all();
    }
  };

  std::shared_ptr<State> m_state = std::make_shared<State>();
};

int fakeRead(const QString& path, int width, int height, const std::atomic_bool* cancel,
             VideoReadResult* out) {
  ++fake.calls;
  struct Returned {
    ~Returned() { ++fake.returned; }
  } returned;
  if (const std::function<void()> hook = fake.hook()) hook();
  if (fake.blockUntilCancel) {
    while (!*cancel) QThread::msleep(5);
    fake.sawCancel = true;
    return -1;
  }
  if (fake.fail) return -1;
  out->width = 640;
  out->height = 480;
  out->duration = 12345;
  out->aspectRatioX = 4;
  out->aspectRatioY = 3;
  out->artist = QFileInfo(path).baseName();
  out->thumbnail = bmpBytes(width, height / 2);
  return 0;
}

DBVideoInfo videoRow(const QString& path, bool withThumbnail = true) {
  DBVideoInfo info;
  info.fullPath = path;
  info.name = QFileInfo(path).fileName();
  info.fileSize = 5000;
  info.modifyDate = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 123));
  if (withThumbnail) info.thumbnail = bmpBytes(16, 16);
  return info;
}

// Indexes of photoFileUpdated, as the test's thread sees them once its
// event loop has run.
class UpdatedIndexes {
 public:
  explicit UpdatedIndexes(OrvVideoFiles& files) {
    QObject::connect(
        &files, &OrvVideoFiles::photoFileUpdated, &m_context,
        [this](int index, OrvVideoFile*) { m_indexes << index; }, Qt::QueuedConnection);
  }

  int count() const { return m_indexes.size(); }
  int at(int i) const { return m_indexes.at(i); }

 private:
  QObject m_context;
  QList<int> m_indexes;
};

OrvVideoFile itemOf(const DBVideoInfo& info) {
  OrvVideoFile item;
  item.m_dbVideoInfo = info;
  return item;
}

Row rowOf(const QString& path, const QString& columns) {
  const QVector<Row> all = rows(
      kVideoDb, QStringLiteral("select %1 from VideoInfo where fullPath=?").arg(columns), {path});
  return all.isEmpty() ? Row() : all.first();
}

}  // namespace

class TestVideoCollection : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    getDatabaseService()->Initialize(false);
    setVideoInfoReader(fakeRead);
  }

  void cleanupTestCase() {
    setVideoInfoReader(VideoInfoReader());
    getDatabaseService()->UnInitialize();
  }

  void init() {
    clearTables(kVideoDb, {"VideoInfo"});
    fake.calls = 0;
    fake.returned = 0;
    fake.fail = false;
    fake.blockUntilCancel = false;
    fake.sawCancel = false;
    fake.setDuringRead(nullptr);
  }

  void videoItemThumbnails() {
    OrvVideoFile item = itemOf(videoRow("/v/a.avi"));
    QCOMPARE(item.getPixmapSmall().width(), 16);
    QVERIFY(item.getPixmapMini().isNull());
    QVERIFY(item.getPixmapLarge().isNull());
    item.m_dbVideoInfo.thumbnail = QByteArray("not a picture");
    QVERIFY(item.getPixmapSmall().isNull());
    item.m_infoDone = false;
    OrvVideoFile copy;
    copy = item;
    QVERIFY(!copy.m_infoDone);
  }

  void addSetsFileExistsAndPending_data() {
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("pending");
    QTest::newRow("with thumbnail") << true << false << false;
    QTest::newRow("without thumbnail") << false << false << true;
    QTest::newRow("deleted without thumbnail") << false << true << false;
  }

  void addSetsFileExistsAndPending() {
    QFETCH(bool, thumbnail);
    QFETCH(bool, deleted);
    QFETCH(bool, pending);
    fake.blockUntilCancel = true;  // keeps a started service busy
    QTemporaryDir folder;
    const QString existing = folder.filePath("here.avi");
    QFile(existing).open(QIODevice::WriteOnly);
    OrvVideoFiles files;
    QSignalSpy added(&files, &OrvVideoFiles::photoFileAdded);
    DBVideoInfo info = videoRow(existing, thumbnail);
    info.fIsDeleted = deleted;
    OrvVideoFile item = itemOf(info);
    QVERIFY(files.addPhotoFile(&item));
    OrvVideoFile missing = itemOf(videoRow("/nowhere/x.avi"));
    QVERIFY(files.addPhotoFile(&missing));
    QCOMPARE(added.count(), 2);
    QVERIFY(files.getPhotoFile(0)->m_fileExists);
    QVERIFY(!files.getPhotoFile(1)->m_fileExists);
    QCOMPARE(files.getPhotoFile(0)->m_infoDone, !pending);
    if (pending)
      QTRY_COMPARE_WITH_TIMEOUT(fake.calls.load(), 1, kServiceWaitMs);
    else
      QCOMPARE(fake.calls.load(), 0);
  }

  void findSkipsMarkedRanges() {
    OrvVideoFiles files;
    DBVideoInfo range = videoRow("/v/a.avi");
    range.markIn = 0;
    range.markOut = 100;
    range.id = 1;
    DBVideoInfo whole = videoRow("/v/a.avi");
    whole.id = 2;
    OrvVideoFile a = itemOf(range), b = itemOf(whole);
    files.addPhotoFile(&a);
    QVERIFY(!files.findPhotoFile(range.fullPath));
    files.addPhotoFile(&b);
    QCOMPARE(files.getPhotoFileIndex(range.fullPath), 1);
    QCOMPARE(files.findPhotoFile(range.fullPath)->m_dbVideoInfo.id, 2);
  }

  void updateAndDeleteOfUnknownIdEmitNothing() {
    OrvVideoFiles files;
    OrvVideoFile held = itemOf(videoRow("/v/a.avi"));
    held.m_dbVideoInfo.id = 1;
    files.addPhotoFile(&held);
    QSignalSpy updated(&files, &OrvVideoFiles::photoFileUpdated);
    QSignalSpy deleted(&files, &OrvVideoFiles::photoFileDeleted);
    OrvVideoFile stranger = itemOf(videoRow("/v/b.avi"));
    stranger.m_dbVideoInfo.id = 2;
    QVERIFY(files.updatePhotoFile(&stranger));
    QVERIFY(!files.deletePhotoFile(&stranger));
    QCOMPARE(updated.count() + deleted.count(), 0);
    QVERIFY(files.deletePhotoFile(&held));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(files.photoFilesCount(), 0);
  }

  void loads() {
    OrvVideoFiles writer;
    DBVideoInfo live = videoRow("/v/live.avi"), roll = videoRow("/v/roll.avi"),
                gone = videoRow("/v/gone.avi");
    roll.fIsCaptured = true;
    gone.fIsDeleted = true;
    QVERIFY(writer.addPhotoFileToDB(live));
    QVERIFY(writer.addPhotoFileToDB(roll));
    QVERIFY(writer.addPhotoFileToDB(gone));

    OrvVideoFiles library;
    library.loadImageInfoFromDatabase();
    QCOMPARE(library.photoFilesCount(), 2);
    const DBVideoInfo& first = library.getPhotoFile(0)->m_dbVideoInfo;
    QCOMPARE(first.modifyDate, live.modifyDate);
    QCOMPARE(first.thumbnail, live.thumbnail);
    QCOMPARE(first.markIn, -1);
    library.loadVideoRoll();
    QCOMPARE(library.photoFilesCount(), 2);
    library.loadImageInfoFromDatabase();
    QCOMPARE(library.photoFilesCount(), 4);

    OrvVideoFiles rollOnly;
    rollOnly.loadVideoRoll();
    QCOMPARE(rollOnly.photoFilesCount(), 1);
    QVERIFY(rollOnly.getPhotoFile(0)->m_dbVideoInfo.fIsCaptured);

    OrvVideoFiles trash;
    trash.loadTrashCan();
    trash.loadTrashCan();
    QCOMPARE(trash.photoFilesCount(), 1);
    QVERIFY(trash.getPhotoFile(0)->m_dbVideoInfo.fIsDeleted);
  }

  void addToDbUpserts() {
    OrvVideoFiles files;
    DBVideoInfo info = videoRow("/v/u.avi");
    QVERIFY(files.addPhotoFileToDB(info));
    QVERIFY(info.id > 0);
    QCOMPARE(files.photoFilesCount(), 1);

    QSignalSpy added(&files, &OrvVideoFiles::photoFileAdded);
    QSignalSpy updated(&files, &OrvVideoFiles::photoFileUpdated);
    DBVideoInfo same = videoRow("/v/u.avi");
    same.name = "ignored";
    QVERIFY(files.addPhotoFileToDB(same));
    QCOMPARE(added.count() + updated.count(), 0);

    DBVideoInfo bigger = videoRow("/v/u.avi");
    bigger.fileSize = 9000;
    QVERIFY(files.addPhotoFileToDB(bigger));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(rowOf("/v/u.avi", "fileSize")[0].toLongLong(), 9000);

    rows(kVideoDb, "update VideoInfo set fIsDeleted=1");
    OrvVideoFiles other;
    QVERIFY(other.addPhotoFileToDB(bigger));
    QCOMPARE(rowOf("/v/u.avi", "fIsDeleted")[0].toInt(), 0);
    QCOMPARE(other.photoFilesCount(), 1);
  }

  // A changed file (here a new size) brings its file and media facts; what
  // the user gave the video stays, in the row and in the listed item. Both
  // the library's add and the add-video worker's save.
  void changedFileKeepsUserColumns_data() {
    QTest::addColumn<bool>("workerSave");
    QTest::newRow("add") << false;
    QTest::newRow("worker save") << true;
  }

  void changedFileKeepsUserColumns() {
    QFETCH(bool, workerSave);
    OrvVideoFiles files;
    DBVideoInfo info = videoRow("/v/user.avi");
    QVERIFY(files.addPhotoFileToDB(info));
    OrvVideoFile edited = *files.getPhotoFile(0);
    DBVideoInfo& user = edited.m_dbVideoInfo;
    user.name = "Beach";
    user.rating = 5;
    user.description = "our day";
    user.mostPlayed = 7;
    user.originalPath = "/originals/user.avi";
    QVERIFY(files.updatePhotoFileToDB(&edited, VideoUpdate::All));

    DBVideoInfo changed = videoRow("/v/user.avi");
    changed.fileSize = 9000;
    changed.duration = 777;
    if (workerSave)
      QVERIFY(files._savePhotoFileToDB(changed));
    else
      QVERIFY(files.addPhotoFileToDB(changed));

    const Row stored = rowOf(
        "/v/user.avi", "name, rating, description, mostPlayed, originalPath, fileSize, duration");
    const Row expected = {"Beach", 5, "our day", 7, "/originals/user.avi", 9000, 777};
    QCOMPARE(stored.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
      QCOMPARE(stored[i].toString(), expected[i].toString());
    const DBVideoInfo& listed = files.getPhotoFile(0)->m_dbVideoInfo;
    QCOMPARE(listed.name, QString("Beach"));
    QCOMPARE(listed.rating, 5);
    QCOMPARE(listed.description, QString("our day"));
    QCOMPARE(listed.fileSize, 9000);
  }

  // Rows keep the local wall clock without an offset: after a change of the
  // process's time zone the same file (same instant) must not look changed.
  void timeZoneChangeLeavesUnchangedVideoAlone() {
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1767323045123, Qt::UTC);
    OrvVideoFiles files;
    DBVideoInfo info = videoRow("/v/zone.avi");
    {
      TimeZoneScope utc("UTC");
      info.modifyDate = modified.toLocalTime();
      QVERIFY(files.addPhotoFileToDB(info));
    }
    rows(kVideoDb, "update VideoInfo set rating=5");
    TimeZoneScope tokyo("Asia/Tokyo");
    QSignalSpy updated(&files, &OrvVideoFiles::photoFileUpdated);
    DBVideoInfo again = videoRow("/v/zone.avi");
    again.modifyDate = modified.toLocalTime();
    QVERIFY(files.addPhotoFileToDB(again));
    QVERIFY(files._savePhotoFileToDB(again));
    QCOMPARE(updated.count(), 0);
    QCOMPARE(rowOf("/v/zone.avi", "rating")[0].toInt(), 5);
    // A real change is still seen under the new zone.
    again.modifyDate = modified.addMSecs(1).toLocalTime();
    QVERIFY(files.addPhotoFileToDB(again));
    QCOMPARE(updated.count(), 1);
  }

  // Updates wrote whole seconds while the upserts compared milliseconds, so
  // a rewritten row looked changed at every later scan.
  void datesKeepMilliseconds() {
    OrvVideoFiles files;
    DBVideoInfo info = videoRow("/v/ms.avi");
    QVERIFY(files.addPhotoFileToDB(info));
    OrvVideoFile item = itemOf(info);
    item.m_dbVideoInfo.modifyDate = info.modifyDate.addMSecs(456);
    QVERIFY(files.updatePhotoFileToDB(&item, VideoUpdate::All));
    QSignalSpy updated(&files, &OrvVideoFiles::photoFileUpdated);
    DBVideoInfo again = item.m_dbVideoInfo;
    QVERIFY(files.addPhotoFileToDB(again));
    QCOMPARE(updated.count(), 0);
    QVERIFY(files._savePhotoFileToDB(again));
    QCOMPARE(updated.count(), 0);
  }

  void updateWritesMaskedColumnsOnly() {
    OrvVideoFiles files;
    DBVideoInfo info = videoRow("/v/m.avi");
    info.resolutionX = 320;
    QVERIFY(files.addPhotoFileToDB(info));
    OrvVideoFile item = *files.getPhotoFile(0);
    QVERIFY(!files.updatePhotoFileToDB(&item, 0));
    item.m_dbVideoInfo.resolutionX = 1920;
    item.m_dbVideoInfo.duration = 777;
    item.m_dbVideoInfo.artist = "someone";
    item.m_dbVideoInfo.fullPath = "/v/elsewhere.avi";
    QVERIFY(files.updatePhotoFileToDB(&item, VideoUpdate::All));
    const Row row = rowOf("/v/m.avi", "resolutionX, duration, artist");
    QCOMPARE(row[0].toInt(), 320);
    QCOMPARE(row[1].toInt(), 777);
    QCOMPARE(row[2].toString(), QString("someone"));
    QCOMPARE(files.getPhotoFile(0)->m_dbVideoInfo.resolutionX, 1920);
  }

  void trashRestoreAndEmpty() {
    OrvVideoFiles library;
    DBVideoInfo info = videoRow("/v/t.avi");
    QVERIFY(library.addPhotoFileToDB(info));
    QVERIFY(library.sendPhotoFileToTrashcan(library.getPhotoFile(0)));
    QCOMPARE(rowOf("/v/t.avi", "fIsDeleted")[0].toInt(), 1);
    QCOMPARE(library.photoFilesCount(), 0);

    OrvVideoFiles trash;
    trash.loadTrashCan();
    OrvVideoFile* trashed = trash.getPhotoFile(0);
    QVERIFY(trash.RestorePhotoFileFromTrashcan(trashed));
    QVERIFY(!trashed->m_dbVideoInfo.fIsDeleted);
    QCOMPARE(trash.photoFilesCount(), 0);
    // Restoring a live row runs but changes nothing; the item still leaves.
    OrvVideoFiles again;
    again.addPhotoFile(trashed);
    QVERIFY(again.RestorePhotoFileFromTrashcan(again.getPhotoFile(0)));
    QCOMPARE(again.photoFilesCount(), 0);

    OrvVideoFiles live;
    live.loadImageInfoFromDatabase();
    QVERIFY(live.EmptyPhotoFile(live.getPhotoFile(0), false));
    QVERIFY(!rowOf("/v/t.avi", "id").value(0).isValid());
    QVERIFY(!live.EmptyPhotoFile(nullptr, false));
  }

  // A video that leaves the collection stays allocated, as views may still
  // read it, but lets go of its thumbnail bytes (a scan's are about 36 KB):
  // its row keeps them.
  void deletedVideoDropsItsThumbnail_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("unlisted") << "unlisted";
    QTest::newRow("sent to the trash can") << "trash";
    QTest::newRow("erased") << "erased";
  }

  void deletedVideoDropsItsThumbnail() {
    QFETCH(QString, road);
    const int kVideos = 20;
    const int kThumbnailBytes = 36918;
    OrvVideoFiles library;
    for (int i = 0; i < kVideos; ++i) {
      DBVideoInfo info = videoRow(QStringLiteral("/v/%1.avi").arg(i));
      info.thumbnail = QByteArray(kThumbnailBytes, char('a' + i));
      QVERIFY(library.addPhotoFileToDB(info));
    }
    QVector<OrvVideoFile*> stored;
    for (int i = 0; i < kVideos; ++i) stored << library.getPhotoFile(i);
    for (OrvVideoFile* item : qAsConst(stored)) {
      QCOMPARE(item->m_dbVideoInfo.thumbnail.size(), kThumbnailBytes);
      if (road == "unlisted") QVERIFY(library.deletePhotoFile(item));
      if (road == "trash") QVERIFY(library.sendPhotoFileToTrashcan(item));
      if (road == "erased") QVERIFY(library.EmptyPhotoFile(item, false));
    }
    QCOMPARE(library.photoFilesCount(), 0);
    for (OrvVideoFile* item : qAsConst(stored)) {
      QVERIFY(item->m_dbVideoInfo.id > 0);
      QVERIFY(item->m_dbVideoInfo.thumbnail.isEmpty());
    }
    if (road != "trash") return;
    OrvVideoFiles trash;
    trash.loadTrashCan();
    QCOMPARE(trash.photoFilesCount(), kVideos);
    QCOMPARE(trash.getPhotoFile(0)->m_dbVideoInfo.thumbnail.size(), kThumbnailBytes);
  }

  // The host moves a video to the trash with sendPhotoFileToTrashcan() and
  // then the trash collection's addPhotoFile() of the very same item, and
  // back the same way. The copy that arrives has the thumbnail its row
  // holds, and nothing is decoded for it (the files here do not exist).
  void movedVideoKeepsStoredThumbnail_data() {
    QTest::addColumn<bool>("restore");
    QTest::newRow("to the trash") << false;
    QTest::newRow("to the trash and back") << true;
  }

  void movedVideoKeepsStoredThumbnail() {
    QFETCH(bool, restore);
    const int kVideos = 4;
    OrvVideoFiles library;
    QVector<QByteArray> thumbnails;
    for (int i = 0; i < kVideos; ++i) {
      DBVideoInfo info = videoRow(QStringLiteral("/v/moved%1.avi").arg(i));
      info.thumbnail = bmpBytes(16 + i, 16);
      thumbnails << info.thumbnail;
      QVERIFY(library.addPhotoFileToDB(info));
    }
    QVector<OrvVideoFile*> listed;
    for (int i = 0; i < kVideos; ++i) listed << library.getPhotoFile(i);
    OrvVideoFiles trash;
    for (OrvVideoFile* item : qAsConst(listed)) {
      QVERIFY(library.sendPhotoFileToTrashcan(item));
      QVERIFY(trash.addPhotoFile(item));
    }
    OrvVideoFiles back;
    if (restore) {
      listed.clear();
      for (int i = 0; i < kVideos; ++i) listed << trash.getPhotoFile(i);
      for (OrvVideoFile* item : qAsConst(listed)) {
        QVERIFY(trash.RestorePhotoFileFromTrashcan(item));
        QVERIFY(back.addPhotoFile(item));
      }
    }
    OrvVideoFiles& arrived = restore ? back : trash;
    QCOMPARE(arrived.photoFilesCount(), kVideos);
    for (int i = 0; i < kVideos; ++i) {
      OrvVideoFile* item = arrived.getPhotoFile(i);
      QCOMPARE(item->m_dbVideoInfo.thumbnail, thumbnails[i]);
      QVERIFY2(item->m_infoDone, "the video waits for a decode of its file");
      QCOMPARE(item->m_dbVideoInfo.fIsDeleted, !restore);
    }
    QCOMPARE(fake.calls.load(), 0);
  }

  void serviceCompletesPendingVideosInOrder() {
    OrvVideoFiles files;
    UpdatedIndexes updated(files);
    for (const char* path : {"/v/1.avi", "/v/2.avi", "/v/3.avi"}) {
      DBVideoInfo info = videoRow(path, false);
      QVERIFY(files.addPhotoFileToDB(info));
    }
    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 3, kServiceWaitMs);
    for (int i = 0; i < 3; ++i) QCOMPARE(updated.at(i), i);
    OrvVideoFile* first = files.getPhotoFile(0);
    QVERIFY(first->m_infoDone);
    QCOMPARE(first->m_dbVideoInfo.resolutionX, 640);
    QCOMPARE(first->getPixmapSmall().width(), 256);
    const Row row = rowOf("/v/1.avi", "duration, artist, length(thumbnail)");
    QCOMPARE(row[0].toInt(), 12345);
    QCOMPARE(row[1].toString(), QString("1"));
    QVERIFY(row[2].toInt() > 0);
    QCOMPARE(fake.calls.load(), 3);
  }

  // The service and its reads ran at the idle policy, which a machine kept
  // busy starves: a video's thumbnail and information never came. They run
  // at the lowest normal priority, below the user's work but not starved.
  void serviceAndItsReadsRunAtBackgroundPriority() {
    std::mutex lock;
    testsupport::Scheduling reader;          // guarded by lock
    QList<testsupport::Scheduling> service;  // guarded by lock
    fake.setDuringRead([&] {
      std::lock_guard<std::mutex> held(lock);
      reader = testsupport::currentScheduling();
      // The service's thread, waiting for this read, and the read's own,
      // which takes the name of the thread that made it.
      service = testsupport::schedulingOfThreadsNamed("VideoBackground");
    });
    OrvVideoFiles files;
    UpdatedIndexes updated(files);
    DBVideoInfo info = videoRow("/v/p.avi", false);
    QVERIFY(files.addPhotoFileToDB(info));
    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, kServiceWaitMs);
    std::lock_guard<std::mutex> held(lock);
    QCOMPARE(reader, testsupport::kBackgroundScheduling);
    QCOMPARE(service.size(), 2);
    for (const testsupport::Scheduling& thread : service)
      QCOMPARE(thread, testsupport::kBackgroundScheduling);
  }

  // The service wrote back the copy it took when its read began, with every
  // column, and put that copy in place of the stored item: edits made during
  // the read were lost and trashed videos came back to life.
  void changesDuringReadSurvive_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("rating");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("infoWritten");
    QTest::newRow("rating and description edited") << "edit" << 5 << "new" << false << true;
    QTest::newRow("flagged deleted in place") << "flag" << 3 << "old" << true << false;
    QTest::newRow("sent to the trash") << "trash" << 3 << "old" << true << false;
  }

  void changesDuringReadSurvive() {
    QFETCH(QString, change);
    QFETCH(int, rating);
    QFETCH(QString, description);
    QFETCH(bool, deleted);
    QFETCH(bool, infoWritten);
    ReadGate gate;
    fake.setDuringRead(gate.holder());
    OrvVideoFiles files;
    DBVideoInfo info = videoRow("/v/edited.avi", false);
    info.rating = 3;
    info.description = "old";
    QVERIFY(files.addPhotoFileToDB(info));
    QTRY_VERIFY_WITH_TIMEOUT(gate.entered(), kServiceWaitMs);

    OrvVideoFile* stored = files.getPhotoFile(0);
    OrvVideoFile edited = *stored;
    if (change == "edit") {
      edited.m_dbVideoInfo.rating = 5;
      edited.m_dbVideoInfo.description = "new";
      QVERIFY(files.updatePhotoFileToDB(&edited, VideoUpdate::Rating | VideoUpdate::Description));
    } else if (change == "flag") {
      edited.m_dbVideoInfo.fIsDeleted = true;
      QVERIFY(files.updatePhotoFileToDB(&edited, VideoUpdate::IsDeleted));
    } else {
      QVERIFY(files.sendPhotoFileToTrashcan(stored));
    }
    gate.open();
    // The service works in list order: once a later video is done, so is
    // the edited one.
    DBVideoInfo later = videoRow("/v/later.avi", false);
    QVERIFY(files.addPhotoFileToDB(later));
    QTRY_VERIFY_WITH_TIMEOUT(files.findPhotoFile(later.fullPath)->m_infoDone, kServiceWaitMs);

    const Row row = rowOf(info.fullPath, "rating, description, fIsDeleted, thumbnail, duration");
    QCOMPARE(row[0].toInt(), rating);
    QCOMPARE(row[1].toString(), description);
    QCOMPARE(row[2].toInt() != 0, deleted);
    QCOMPARE(!row[3].isNull(), infoWritten);
    QCOMPARE(row[4].toInt() == 12345, infoWritten);
    OrvVideoFile* listed = files.findPhotoFile(info.fullPath);
    QCOMPARE(!listed, change == "trash");
    if (listed) {
      const DBVideoInfo& memory = listed->m_dbVideoInfo;
      QVERIFY(listed->m_infoDone);
      QCOMPARE(memory.rating, rating);
      QCOMPARE(memory.description, description);
      QCOMPARE(memory.fIsDeleted, deleted);
      QCOMPARE(memory.resolutionX == 640, infoWritten);
      QCOMPARE(!memory.thumbnail.isNull(), infoWritten);
    }
  }

  // The service put its results into the stored items on its own thread
  // while the host's view sorted and read them on the host's thread.
  void serviceResultsReachItemsOnCollectionThread() {
    OrvVideoFiles files;
    OrvVideoFilesSort view(nullptr, 11);
    connect(&files, &OrvVideoFiles::photoFileAdded, &view, &OrvVideoFilesSort::addPhotoFile);
    connect(&files, &OrvVideoFiles::photoFileUpdated, &view, &OrvVideoFilesSort::updatePhotoFile);
    std::atomic_int elsewhere{0};
    QThread* const host = QThread::currentThread();
    connect(&files, &OrvVideoFiles::photoFileUpdated, [&elsewhere, host](int, OrvVideoFile*) {
      if (QThread::currentThread() != host) ++elsewhere;
    });
    QSignalSpy viewUpdated(&view, &OrvVideoFilesSort::photoFileUpdated);
    const int count = 20;
    for (int i = 0; i < count; ++i) {
      DBVideoInfo info =
          videoRow(QStringLiteral("/v/race%1.avi").arg(i, 2, 10, QLatin1Char('0')), false);
      QVERIFY(files.addPhotoFileToDB(info));
    }
    QElapsedTimer timer;
    timer.start();
    int key = 3;  // artist, then duration, in turn
    while (viewUpdated.count() < count && timer.elapsed() < kServiceWaitMs) {
      view.sortBy(key, Qt::AscendingOrder, false);
      key = key == 3 ? 5 : 3;
      QTest::qWait(2);  // the service runs at background priority: leave it the processor
    }
    QCOMPARE(viewUpdated.count(), count);
    QCOMPARE(elsewhere.load(), 0);
    view.sortBy(3, Qt::DescendingOrder, false);
    QCOMPARE(view.getOrvPhotoFile(0)->m_dbVideoInfo.artist, QString("race19"));
  }

  // The service's write left out resolution and aspect ratio, so they were
  // never stored.
  void serviceWritesResolutionAndAspect() {
    OrvVideoFiles files;
    UpdatedIndexes updated(files);
    DBVideoInfo info = videoRow("/v/r.avi", false);
    QVERIFY(files.addPhotoFileToDB(info));
    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, kServiceWaitMs);
    const Row row = rowOf("/v/r.avi", "resolutionX, resolutionY, aspectRatioX, aspectRatioY");
    QCOMPARE(row[0].toInt(), 640);
    QCOMPARE(row[1].toInt(), 480);
    QCOMPARE(row[2].toInt(), 4);
    QCOMPARE(row[3].toInt(), 3);
  }

  void unreadableVideoIsDoneInMemoryOnly() {
    fake.fail = true;
    OrvVideoFiles files;
    UpdatedIndexes updated(files);
    DBVideoInfo info = videoRow("/v/bad.avi", false);
    QVERIFY(files.addPhotoFileToDB(info));
    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, kServiceWaitMs);
    QVERIFY(files.getPhotoFile(0)->m_infoDone);
    QVERIFY(rowOf("/v/bad.avi", "thumbnail")[0].isNull());
    QTest::qWait(50);
    QCOMPARE(fake.calls.load(), 1);
  }

  // A failed database write left the video pending, and the service read
  // the same video again in a tight loop.
  void failedWriteIsNotRetriedInALoop() {
    fake.setDuringRead([] { rows(kVideoDb, "alter table VideoInfo rename to VideoInfoAway"); });
    OrvVideoFiles files;
    UpdatedIndexes updated(files);
    DBVideoInfo info = videoRow("/v/locked.avi", false);
    QVERIFY(files.addPhotoFileToDB(info));
    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, kServiceWaitMs);
    QTest::qWait(50);
    rows(kVideoDb, "alter table VideoInfoAway rename to VideoInfo");
    QCOMPARE(fake.calls.load(), 1);
    QVERIFY(files.getPhotoFile(0)->m_infoDone);
    QVERIFY(rowOf("/v/locked.avi", "thumbnail")[0].isNull());
  }

  // Stopping killed the thread after 500 ms, possibly inside the decoder or
  // the database. The read is now cancelled and returns by itself.
  void stopCancelsRunningRead() {
    fake.blockUntilCancel = true;
    {
      OrvVideoFiles files;
      OrvVideoFile item = itemOf(videoRow("/v/slow.avi", false));
      item.m_dbVideoInfo.id = 1;
      files.addPhotoFile(&item);
      QTRY_COMPARE_WITH_TIMEOUT(fake.calls.load(), 1, kServiceWaitMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(fake.sawCancel, kServiceWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(fake.returned.load(), 1, kServiceWaitMs);
  }

  // A read that ignores its cancel flag (a hung mount) was ended by killing
  // its thread, wherever it was; a forced unwind could abort the process.
  // The collection now goes without it, and the read returns later on its
  // own, into nothing of the collection's.
  void stuckReadOutlivesTheCollection() {
    ReadGate gate;
    fake.setDuringRead(gate.holder());
    {
      OrvVideoFiles files;
      UpdatedIndexes updated(files);
      DBVideoInfo info = videoRow("/v/hung.avi", false);
      QVERIFY(files.addPhotoFileToDB(info));
      QTRY_VERIFY_WITH_TIMEOUT(gate.entered(), kServiceWaitMs);
    }
    QCOMPARE(fake.returned.load(), 0);
    gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(fake.returned.load(), 1, kServiceWaitMs);
    QCOMPARE(fake.calls.load(), 1);
    // The video stays pending: nothing of the abandoned read was stored.
    QVERIFY(rowOf("/v/hung.avi", "thumbnail")[0].isNull());
  }

  void collectionWithThumbnailsNeverReads() {
    OrvVideoFiles files;
    DBVideoInfo info = videoRow("/v/done.avi");
    QVERIFY(files.addPhotoFileToDB(info));
    files.loadImageInfoFromDatabase();
    QTest::qWait(20);
    QCOMPARE(fake.calls.load(), 0);
  }
};

QTEST_MAIN(TestVideoCollection)
#include "test_video_collection.moc"
