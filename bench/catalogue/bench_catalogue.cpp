// The catalogue as it grows. Each row runs at two sizes ten times apart and
// prints min and median of the rounds, the ratio against its yardstick
// where it has one, and the growth from the small to the large size (10.0
// is linear; a quadratic path shows as about 100).
//
//   scan: the folder scanner on a folder of new pictures, against a plain
//         Qt loop doing the same thumbnail decodes and inserting the rows
//         in one transaction (goal: within 1.15x). Both databases are made
//         before the round; the scanner's time includes copying what it
//         left in the write-ahead log into the database file.
//   videos: 1,000 (or 100) new videos looked up by path and inserted into a
//         video table of 20,000 (or 2,000) rows, as the scanner does (goal:
//         under 3 s).
//   roll: loadPhotoRoll of 100,000 (or 10,000) photo-roll rows into an empty
//         collection (goal: 100,000 under 2 s, growth at most 12), with
//         the page faults of each load.
//   delete: every tenth of 100,000 (or 10,000) photos deleted from the
//         collection with three views (all, roll, outside the roll)
//         following it (goal: 10% of 100,000 under 2 s, linear); then
//         "delete-views", the three views alone fed the same directly.
//   families: the same delete for every family of views, each collection
//         with its views open and no entry both focused and selected (the
//         usual state), 15 rounds of each size: photo (three photo
//         views), mixed photo (two mixed views), album (two album views),
//         video (two video views), mixed video (two mixed video views),
//         play list (two play-list views). Goal: 10% of 100,000 under 2 s
//         for each, growth at most 12. Each row also gives the time to
//         open the family (load the collection with its views following
//         it) and its growth.
//   unlist: every tenth of 100,000 (or 10,000) photos deleted from the
//         collection alone, no view following (the collection's own share
//         of delete; goal: linear).
//   select: a photo view of 50,000 (or 5,000) entries, all selected,
//         walked by position through getSelectedObject (goal: under
//         0.1 s); times in microseconds.
//
// Runs in a private temporary data folder; never touches the user's own.
#include <KelCore.h>

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "CommonFunc.h"
#include "DatabaseService.h"
#include "OrvPhotoAlbum.h"
#include "OrvPhotoAlbums.h"
#include "OrvPhotoAlbumsSort.h"
#include "OrvPhotoFiles.h"
#include "OrvPhotoFilesSort.h"
#include "OrvPhotoObjectsSort.h"
#include "OrvVideoFile.h"
#include "OrvVideoFiles.h"
#include "OrvVideoFilesSort.h"
#include "OrvVideoObjsSort.h"
#include "OrvVideoPlaylist.h"
#include "OrvVideoPlaylists.h"
#include "OrvVideoPlaylistsSort.h"
#include "SearchFolder.h"
#include "ViewFamilies.h"
#include "imaging/RoruriDuzade.h"

namespace {

const int kRounds = 5;

struct Times {
  qint64 min = 0;
  qint64 median = 0;
};

Times summary(QVector<qint64> values) {
  std::sort(values.begin(), values.end());
  return {values.first(), values[values.size() / 2]};
}

// The process's minor page faults so far. A load fills memory that the
// last round freed; where the allocator gave that back to the system, the
// pages are faulted in again, which on a virtual machine can cost more than
// the load itself (about 12 us a page on the machine these figures were
// taken on), so the loads print their faults beside their times.
long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Runs ours and yardstick (when given) alternately, kRounds times each;
// prepare runs untimed before every round of either. Times in microseconds:
// the deletes take well under a millisecond at the small size.
void measure(const std::function<void()>& prepare, const std::function<void()>& ours,
             const std::function<void()>& yardstick, Times* oursTimes, Times* yardTimes) {
  QVector<qint64> a;
  QVector<qint64> b;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer timer;
    prepare();
    timer.start();
    ours();
    a.append(timer.nsecsElapsed() / 1000);
    if (!yardstick) continue;
    prepare();
    timer.start();
    yardstick();
    b.append(timer.nsecsElapsed() / 1000);
  }
  *oursTimes = summary(a);
  if (yardstick) *yardTimes = summary(b);
}

double millis(qint64 micros) { return double(micros) / 1000.0; }

// Times given in microseconds, printed in milliseconds.
void printRow(const char* row, int size, const Times& ours, const Times* yard) {
  std::printf("%-8s n=%-7d ours min %9.3f ms median %9.3f ms", row, size, millis(ours.min),
              millis(ours.median));
  if (yard)
    std::printf(" | yardstick min %9.3f median %9.3f | ratio min %.2f median %.2f",
                millis(yard->min), millis(yard->median),
                double(ours.min) / double(std::max<qint64>(yard->min, 1)),
                double(ours.median) / double(std::max<qint64>(yard->median, 1)));
  std::printf("\n");
  std::fflush(stdout);
}

void printGrowth(const char* row, const Times& small, const Times& large) {
  std::printf("%-12s growth x10 items: %.1f (min) %.1f (median)\n", row,
              double(large.min) / double(std::max<qint64>(small.min, 1)),
              double(large.median) / double(std::max<qint64>(small.median, 1)));
}

void removeDatabase(const QString& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    QFile::remove(path + QLatin1String(suffix));
}

// --- scan ------------------------------------------------------------------

QString makePictures(const QString& root, int count) {
  const QString folder = root + QStringLiteral("/pictures%1").arg(count);
  QDir().mkpath(folder);
  QImage image(1024, 768, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, (x ^ y) & 255));
  for (int i = 0; i < count; ++i)
    image.save(folder + QStringLiteral("/p%1.jpg").arg(i, 5, 10, QLatin1Char('0')), "JPG", 85);
  return folder;
}

QByteArray decodeThumbnail(const QString& path) {
  RoruriDuzade imaging;
  int width = 0;
  int height = 0;
  return imaging.GetThumbnailUseKelLib(win32::wptr(path), 128, 128, &width, &height, true);
}

// The yardstick's database: the scanner's thumbnail table and index, made
// before the round like the library's own, with SQLite's default settings.
void createBaselineDatabase(const QString& database) {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "baseline");
    db.setDatabaseName(database);
    db.open();
    QSqlQuery query(db);
    query.exec(
        "CREATE TABLE [ImageThumbnail] ([id] INTEGER PRIMARY KEY NOT NULL,[fullPath] TEXT "
        "NULL,[mediaModifyDate] TEXT NULL,[thumbnail] BLOB NULL,[recordTimestamp] TEXT NULL)");
    query.exec("CREATE INDEX [IDX_ImageThumbnail_fullPath] ON [ImageThumbnail] ([fullPath] ASC)");
  }
  QSqlDatabase::removeDatabase("baseline");
}

// The plain loop: the same decodes, rows inserted in one transaction.
void baselineScan(const QString& folder, const QString& database) {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "baseline");
    db.setDatabaseName(database);
    db.open();
    QSqlQuery query(db);
    db.transaction();
    query.prepare(
        "INSERT INTO ImageThumbnail(fullPath, mediaModifyDate, thumbnail, recordTimestamp) "
        "VALUES(?, ?, ?, ?)");
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
      query.addBindValue(file.absoluteFilePath());
      query.addBindValue(file.lastModified());
      query.addBindValue(decodeThumbnail(file.absoluteFilePath()));
      query.addBindValue(QDateTime::currentDateTime());
      query.exec();
    }
    db.commit();
  }
  QSqlDatabase::removeDatabase("baseline");
}

// The scan, and the copy into the database file of what it left in the
// write-ahead log: the yardstick's commit puts every row into its file.
void scanAndCheckpoint(const QString& folder) {
  SearchFolder().start(folder, false);
  QSqlQuery(getDatabaseService()->getImageThumbnailSmallDB()->getDatabase())
      .exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

// The picture databases of the library, removed so that every file is new.
void resetPhotoDatabases() {
  DatabaseService* service = getDatabaseService();
  const QDir folder = QFileInfo(service->getImageThumbnailSmallDB()->getDatabasePath()).dir();
  service->UnInitialize();
  for (const QString& file : folder.entryList(QDir::Files)) QFile::remove(folder.filePath(file));
  service->Initialize(true);
}

void scanRow(const QString& root, int count, Times* ours) {
  const QString folder = makePictures(root, count);
  const QString baselineDb = root + QStringLiteral("/baseline.db");
  Times yard;
  measure(
      [&] {
        resetPhotoDatabases();
        removeDatabase(baselineDb);
        createBaselineDatabase(baselineDb);
      },
      [&] { scanAndCheckpoint(folder); }, [&] { baselineScan(folder, baselineDb); }, ours, &yard);
  printRow("scan", count, *ours, &yard);
}

// --- videos ----------------------------------------------------------------

DBVideoInfo videoRow(const QString& path) {
  DBVideoInfo row;
  row.name = QFileInfo(path).fileName();
  row.fullPath = path;
  row.fileSize = 12345678;
  row.format = QStringLiteral("mp4");
  row.modifyDate = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7));
  row.rating = 3;
  row.duration = 60000;
  return row;
}

// As the scanner: is the path stored, and if not, the insert.
void addVideos(VideoInfoDB* table, const QString& prefix, int count) {
  for (int i = 0; i < count; ++i) {
    DBVideoInfo row = videoRow(prefix + QStringLiteral("/clip%1.mp4").arg(i));
    QSqlQuery query(table->getDatabase());
    query.prepare(QStringLiteral("select modifyDate from VideoInfo where fullPath=?"));
    query.addBindValue(row.fullPath);
    query.exec();
    if (!query.next()) table->insertRecord(&row);
  }
}

void resetVideoTable(int rows) {
  DatabaseService* service = getDatabaseService();
  service->UnInitialize();
  removeDatabase(service->getVideoInfoDB()->getDatabasePath());
  service->Initialize(false);
  VideoInfoDB* table = service->getVideoInfoDB();
  QSqlDatabase db = table->getDatabase();
  db.transaction();
  for (int i = 0; i < rows; ++i) {
    DBVideoInfo row = videoRow(QStringLiteral("/videos/old/clip%1.mp4").arg(i));
    table->insertRecord(&row);
  }
  db.commit();
}

void videoRow(int tableRows, int newVideos, Times* ours) {
  Times none;
  measure([&] { resetVideoTable(tableRows); },
          [&] { addVideos(getDatabaseService()->getVideoInfoDB(), "/videos/new", newVideos); },
          nullptr, ours, &none);
  printRow("videos", newVideos, *ours, nullptr);
}

// --- roll ------------------------------------------------------------------

void fillPhotoRoll(int rows) {
  resetPhotoDatabases();
  ImageInfoDB* table = getDatabaseService()->getImageInfoDB();
  QSqlDatabase db = table->getDatabase();
  db.transaction();
  for (int i = 0; i < rows; ++i) {
    DBImageInfo row;
    row.fullPath = QStringLiteral("/roll/p%1.jpg").arg(i);
    row.name = QFileInfo(row.fullPath).fileName();
    row.fIsPhotoRoll = true;
    row.mediaModifyDate = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7));
    table->insertRecord(&row);
  }
  db.commit();
}

void rollRow(int rows, Times* ours) {
  fillPhotoRoll(rows);
  Times none;
  int loaded = 0;
  QVector<qint64> faults;
  measure([] {},
          [&] {
            const long faultsBefore = minorFaults();
            OrvPhotoFiles files;
            files.loadPhotoRoll();
            loaded = files.photoFilesCount();
            faults.append(minorFaults() - faultsBefore);
          },
          nullptr, ours, &none);
  if (loaded != rows) std::printf("roll: loaded %d of %d\n", loaded, rows);
  const Times faultTimes = summary(faults);
  std::printf("%-8s n=%-7d page faults of the load min %lld median %lld\n", "roll", rows,
              static_cast<long long>(faultTimes.min), static_cast<long long>(faultTimes.median));
  printRow("roll", rows, *ours, nullptr);
}

// --- delete ----------------------------------------------------------------

struct Library {
  OrvPhotoFiles files;
  OrvPhotoFilesSort views[3] = {OrvPhotoFilesSort(0), OrvPhotoFilesSort(1), OrvPhotoFilesSort(2)};
};

std::unique_ptr<Library> openLibrary(int count) {
  auto library = std::make_unique<Library>();
  for (OrvPhotoFilesSort& view : library->views) {
    QObject::connect(&library->files, &OrvPhotoFiles::photoFileAdded, &view,
                     &OrvPhotoFilesSort::addPhotoFile, Qt::DirectConnection);
    QObject::connect(&library->files, &OrvPhotoFiles::photoFileDeleted, &view,
                     &OrvPhotoFilesSort::deletePhotoFile, Qt::DirectConnection);
  }
  for (int i = 0; i < count; ++i) {
    OrvPhotoFile item;
    item.m_dbImageInfo.id = i + 1;
    item.m_dbImageInfo.fIsPhotoRoll = i % 2 == 0;
    library->files.addPhotoFile(&item);
  }
  return library;
}

void deleteRow(int count, Times* ours) {
  std::unique_ptr<Library> library;
  Times none;
  measure([&] { library = openLibrary(count); },
          [&] {
            OrvPhotoFile key;
            for (int id = 1; id <= count; id += 10) {
              key.m_dbImageInfo.id = id;
              library->files.deletePhotoFile(&key);
            }
            // The first read by index after the deletions.
            for (OrvPhotoFilesSort& view : library->views) view.getOrvPhotoFile(0);
          },
          nullptr, ours, &none);
  if (library->views[0].photoFilesCount() != count - count / 10)
    std::printf("delete: %d left of %d\n", library->views[0].photoFilesCount(), count);
  printRow("delete", count, *ours, nullptr);
}

// The views' part alone: three views fed the same adds and deletes
// directly, as the collection's signals would.
void deleteViewsRow(int count, Times* ours) {
  std::vector<OrvPhotoFile> items;
  std::unique_ptr<Library> library;
  Times none;
  measure(
      [&] {
        items.assign(size_t(count), OrvPhotoFile());
        library = std::make_unique<Library>();
        for (int i = 0; i < count; ++i) {
          items[size_t(i)].m_dbImageInfo.id = i + 1;
          items[size_t(i)].m_dbImageInfo.fIsPhotoRoll = i % 2 == 0;
          for (OrvPhotoFilesSort& view : library->views) view.addPhotoFile(i, &items[size_t(i)]);
        }
      },
      [&] {
        for (int i = 0; i < count; i += 10) {
          for (OrvPhotoFilesSort& view : library->views) view.deletePhotoFile(&items[size_t(i)]);
        }
        for (OrvPhotoFilesSort& view : library->views) view.getOrvPhotoFile(0);
      },
      nullptr, ours, &none);
  if (library->views[0].photoFilesCount() != count - count / 10)
    std::printf("delete-views: %d left of %d\n", library->views[0].photoFilesCount(), count);
  printRow("delete-views", count, *ours, nullptr);
}

void unlistRow(int count, Times* ours) {
  std::unique_ptr<OrvPhotoFiles> files;
  Times none;
  measure(
      [&] {
        files = std::make_unique<OrvPhotoFiles>();
        OrvPhotoFile item;
        for (int id = 1; id <= count; ++id) {
          item.m_dbImageInfo.id = id;
          files->addPhotoFile(&item);
        }
      },
      [&] {
        OrvPhotoFile key;
        for (int id = 1; id <= count; id += 10) {
          key.m_dbImageInfo.id = id;
          files->deletePhotoFile(&key);
        }
        files->getPhotoFile(0);  // closes the holes the deletes left
      },
      nullptr, ours, &none);
  if (files->photoFilesCount() != count - count / 10)
    std::printf("unlist: %d left of %d\n", files->photoFilesCount(), count);
  printRow("unlist", count, *ours, nullptr);
}

// --- families --------------------------------------------------------------

qint64 cpuMicros() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// One family of views: a collection of count items with its views
// connected, and the delete of every tenth item through the collection.
struct Family {
  virtual ~Family() = default;
  // Lets the last family go and opens one of count items; returns the
  // microseconds spent loading it (letting the last one go not counted).
  virtual qint64 open(int count) = 0;
  virtual void deleteTenth(int count) = 0;
  // Entries left in the family's first view; reading it by index is the
  // first read after the deletions.
  virtual int left() = 0;
};

struct PhotoFamily : Family {
  std::unique_ptr<Library> library;
  qint64 open(int count) override {
    // Loaded while the last family is still there, so that each round's
    // items lie in order in fresh memory (as in a program that loads its
    // library once) rather than in the holes the last family left.
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Library> loaded = openLibrary(count);
    const qint64 micros = timer.nsecsElapsed() / 1000;
    library = std::move(loaded);
    return micros;
  }
  void deleteTenth(int count) override {
    OrvPhotoFile key;
    for (int id = 1; id <= count; id += 10) {
      key.m_dbImageInfo.id = id;
      library->files.deletePhotoFile(&key);
    }
  }
  int left() override {
    for (OrvPhotoFilesSort& view : library->views) view.getOrvPhotoFile(0);
    return library->views[0].photoFilesCount();
  }
};

using viewfamilies::AlbumNames;
using viewfamilies::FileNames;
using viewfamilies::idOf;
using viewfamilies::ObjectNames;

// Open: the collection (items) with its two views and newItem() making a
// blank item for it; Names: how they name their members.
template <class Open, class Names>
struct ViewsFamily : Family {
  std::unique_ptr<Open> open_;
  qint64 open(int count) override {
    open_.reset();
    QElapsedTimer timer;
    timer.start();
    open_ = std::make_unique<Open>();
    for (auto& view : open_->views) Names::wire(open_->items, view);
    auto item = open_->newItem();
    for (int i = 0; i < count; ++i) {
      idOf(item) = i + 1;
      Names::add(open_->items, item);
    }
    return timer.nsecsElapsed() / 1000;
  }
  void deleteTenth(int count) override {
    auto key = open_->newItem();
    for (int id = 1; id <= count; id += 10) {
      idOf(key) = id;
      Names::remove(open_->items, key);
    }
  }
  int left() override {
    for (auto& view : open_->views) Names::readFirst(view);
    return Names::count(open_->views[0]);
  }
};

struct MixedPhotoOpen {
  OrvPhotoFiles items;
  OrvPhotoObjectsSort views[2];
  OrvPhotoFile newItem() { return OrvPhotoFile(); }
};
using MixedPhotoFamily = ViewsFamily<MixedPhotoOpen, ObjectNames>;

struct AlbumOpen {
  OrvPhotoFiles files;
  OrvPhotoAlbums items{&files};
  OrvPhotoAlbumsSort views[2];
  OrvPhotoAlbum newItem() { return OrvPhotoAlbum(&files); }
};
using AlbumFamily = ViewsFamily<AlbumOpen, AlbumNames>;

// A video whose information was read already, as in a loaded library: the
// information service has nothing to do during the measurement.
OrvVideoFile readVideo() {
  OrvVideoFile item;
  item.m_dbVideoInfo.thumbnail = QByteArray("BM", 2);
  return item;
}

struct VideoOpen {
  OrvVideoFiles items;
  // All videos, and those not deleted.
  OrvVideoFilesSort views[2] = {OrvVideoFilesSort(nullptr, 0xF),
                                OrvVideoFilesSort(nullptr, 0x1 | 0x2 | 0x8)};
  OrvVideoFile newItem() { return readVideo(); }
};
using VideoFamily = ViewsFamily<VideoOpen, FileNames>;

struct MixedVideoOpen {
  OrvVideoFiles items;
  OrvVideoObjsSort views[2] = {OrvVideoObjsSort(nullptr, 0), OrvVideoObjsSort(nullptr, 1)};
  OrvVideoFile newItem() { return readVideo(); }
};
using MixedVideoFamily = ViewsFamily<MixedVideoOpen, FileNames>;

struct PlaylistOpen {
  OrvVideoFiles files;
  OrvVideoPlaylists items{&files};
  OrvVideoPlaylistsSort views[2];
  OrvVideoPlaylist newItem() { return OrvVideoPlaylist(&files); }
};
using PlaylistFamily = ViewsFamily<PlaylistOpen, AlbumNames>;

// The delete of every tenth item at 10,000 items takes a tenth of a
// millisecond, where five rounds leave the figures to the scheduler.
const int kFamilyRounds = 15;

// kFamilyRounds deletes of every tenth item, each on a freshly opened
// family, with the first read by index after them; wall and CPU times in
// microseconds. open: the wall time of loading the family, each round.
void familyRow(const char* name, Family& family, int count, Times* wall, Times* open) {
  QVector<qint64> walls;
  QVector<qint64> cpus;
  QVector<qint64> opens;
  QVector<qint64> openFaults;
  for (int round = 0; round < kFamilyRounds; ++round) {
    const long faultsBefore = minorFaults();
    opens.append(family.open(count));
    openFaults.append(minorFaults() - faultsBefore);
    QElapsedTimer timer;
    const qint64 cpuBefore = cpuMicros();
    timer.start();
    family.deleteTenth(count);
    const int left = family.left();
    walls.append(timer.nsecsElapsed() / 1000);
    cpus.append(cpuMicros() - cpuBefore);
    if (left != count - count / 10) std::printf("%s: %d left of %d\n", name, left, count);
  }
  *wall = summary(walls);
  *open = summary(opens);
  const Times cpu = summary(cpus);
  const Times faults = summary(openFaults);
  std::printf(
      "%-12s n=%-7d delete 10%%: wall min %8lld us median %8lld us | cpu min %8lld us "
      "median %8lld us | open min %8lld us median %8lld us, page faults min %lld median %lld\n",
      name, count, static_cast<long long>(wall->min), static_cast<long long>(wall->median),
      static_cast<long long>(cpu.min), static_cast<long long>(cpu.median),
      static_cast<long long>(open->min), static_cast<long long>(open->median),
      static_cast<long long>(faults.min), static_cast<long long>(faults.median));
  std::fflush(stdout);
}

// only: the families to run (all when empty).
void familyRows(const QStringList& only) {
  struct Named {
    const char* name;
    std::unique_ptr<Family> family;
  };
  Named families[] = {{"photo", std::make_unique<PhotoFamily>()},
                      {"mixed-photo", std::make_unique<MixedPhotoFamily>()},
                      {"album", std::make_unique<AlbumFamily>()},
                      {"video", std::make_unique<VideoFamily>()},
                      {"mixed-video", std::make_unique<MixedVideoFamily>()},
                      {"play-list", std::make_unique<PlaylistFamily>()}};
  for (Named& named : families) {
    if (!only.isEmpty() && !only.contains(QLatin1String(named.name))) continue;
    Times small, large, smallOpen, largeOpen;
    familyRow(named.name, *named.family, 10000, &small, &smallOpen);
    familyRow(named.name, *named.family, 100000, &large, &largeOpen);
    printGrowth(named.name, small, large);
    printGrowth((named.name + QByteArray(" open")).constData(), smallOpen, largeOpen);
    named.family->open(0);
  }
}

// --- select ----------------------------------------------------------------

// kRounds walks over a view of count selected entries, in microseconds.
Times selectWalk(int count) {
  std::vector<OrvPhotoFile> items(count);
  OrvPhotoFilesSort view(0);
  for (int i = 0; i < count; ++i) {
    items[i].m_dbImageInfo.id = i + 1;
    view.addPhotoFile(-1, &items[i]);
    view.getOrvViewPhotoFile(i)->setSelected(true);
  }
  QVector<qint64> micros;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    qint64 sum = 0;
    const int selected = view.getSelectedObjectCount();
    for (int n = 0; n < selected; ++n)
      sum += static_cast<OrvPhotoFile*>(view.getSelectedObject(n))->m_dbImageInfo.id;
    micros.append(timer.nsecsElapsed() / 1000);
    if (sum != qint64(count) * (count + 1) / 2) std::printf("select: wrong walk\n");
  }
  return summary(micros);
}

void selectRow(int count, Times* ours) {
  *ours = selectWalk(count);
  std::printf("%-8s n=%-7d ours min %8lld us median %8lld us\n", "select", count,
              static_cast<long long>(ours->min), static_cast<long long>(ours->median));
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  qputenv("ZELO_PROGRAM_PATH", ZELO_BIN_DIR "/ZeloCamera");
  // The video collection's items carry pixmaps, which need a GUI application
  // (its information service copies them on its own thread).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  Kel0InitCore();
  const QStringList rows = app.arguments().mid(1);
  const auto wanted = [&](const char* row) {
    return rows.isEmpty() || rows.contains(QLatin1String(row));
  };
  // One side of the library open at a time: each row reopens it.
  if (wanted("scan")) {
    getDatabaseService()->Initialize(true);
    Times small, large;
    scanRow(home.path(), 50, &small);
    scanRow(home.path(), 500, &large);
    printGrowth("scan", small, large);
    getDatabaseService()->UnInitialize();
  }
  if (wanted("videos")) {
    getDatabaseService()->Initialize(false);
    Times small, large;
    videoRow(2000, 100, &small);
    videoRow(20000, 1000, &large);
    printGrowth("videos", small, large);
    getDatabaseService()->UnInitialize();
  }
  if (wanted("roll")) {
    getDatabaseService()->Initialize(true);
    Times small, large;
    rollRow(10000, &small);
    rollRow(100000, &large);
    printGrowth("roll", small, large);
    getDatabaseService()->UnInitialize();
  }
  if (wanted("delete")) {
    Times small, large;
    deleteRow(10000, &small);
    deleteRow(100000, &large);
    printGrowth("delete", small, large);
    deleteViewsRow(10000, &small);
    deleteViewsRow(100000, &large);
    printGrowth("delete-views", small, large);
  }
  if (wanted("families")) {
    // "families album video" runs only those families.
    const QStringList only = rows.mid(rows.indexOf(QStringLiteral("families")) + 1);
    familyRows(only);
  }
  if (wanted("unlist")) {
    Times small, large;
    unlistRow(10000, &small);
    unlistRow(100000, &large);
    printGrowth("unlist", small, large);
  }
  if (wanted("select")) {
    Times small, large;
    selectRow(5000, &small);
    selectRow(50000, &large);
    printGrowth("select", small, large);
  }
  Kel0UninitCore();
  return 0;
}
