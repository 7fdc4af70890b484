// The add-to-library worker, per photo: AddFileToPhotoLibrary on new
// 2592x1944 JPEGs (its own thread, the EXIF read, four thumbnail decodes,
// the ImageInfo row and four thumbnail rows in five database files),
// against a yardstick that does the same EXIF read and the same four
// decodes on a thread of the same priority and inserts the same rows in
// one process, on connections it keeps for the whole round. Rounds
// alternate; every round of either starts from empty databases, so every
// add inserts. Prints min and median per photo, wall and CPU, and the
// ratio (goal: within 1.3x of the yardstick in both settings).
//
// Two settings: "open", the program's case, where the library holds its own
// connections to the photo databases while the worker adds; "alone", where
// the worker's connections are the only ones, so that each of its closes
// ends a database's last connection (which checkpoints its log).
//
//   bench_library_add [photos] [open|alone]     (default 20, both)
//
// Runs in a private temporary data folder; never touches the user's own.
#include <KelCore.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "AddFileToPhotoLibrary.h"
#include "CommonFunc.h"
#include "DatabaseService.h"
#include "DBImageInfo.h"
#include "DBImageThumbnail.h"
#include "ImageInfoDB.h"
#include "ImageThumbnailDB.h"
#include "core/BackgroundPriority.h"
#include "imaging/RoruriDuzade.h"
#include "ingest/PhotoExif.h"

namespace {

const int kRounds = 5;

QStringList makePhotos(const QString& root, int count) {
  QImage image(2592, 1944, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, (x ^ y) & 255));
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    const QString path = root + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    image.save(path, "JPG", 90);
    paths << path;
  }
  return paths;
}

// The decodes the worker does for one photo, on a thread of its priority.
class DecodeOnly : public QThread {
 public:
  explicit DecodeOnly(const QString& path) : m_path(path) {}
  QByteArray thumbnails[4];
  QHash<int, QString> texts;

 protected:
  void run() override {
    enterBackgroundPriority();  // as the library's worker runs
    texts = photoexif::displayTexts(m_path, {11703, 11705, 11020, 11523});
    int i = 0;
    for (int box : {64, 128, 256, 384}) {
      RoruriDuzade imaging;
      int width = 0;
      int height = 0;
      thumbnails[i++] =
          imaging.GetThumbnailUseKelLib(win32::wptr(m_path), box, box, &width, &height, true);
    }
  }

 private:
  QString m_path;
};

// The rows the worker writes for one photo, inserted on this thread's
// connections.
void insertRows(const QString& path, const DecodeOnly& decoded) {
  DatabaseService* service = getDatabaseService();
  const QFileInfo file(path);
  DBImageInfo row;
  row.name = file.completeBaseName();
  row.fullPath = path;
  row.originalPath = path;
  row.fileSize = file.size();
  row.mediaModifyDate = file.lastModified();
  row.exifDate = decoded.texts.value(11020);
  row.fIsPhotoRoll = true;
  service->getImageInfoDB()->insertRecord(&row);
  ImageThumbnailDB* tables[] = {
      service->getImageThumbnailMiniDB(), service->getImageThumbnailSmallDB(),
      service->getImageThumbnailMediumDB(), service->getImageThumbnailLargeDB()};
  for (int i = 0; i < 4; ++i) {
    DBImageThumbnail thumbnail;
    thumbnail.fullPath = path;
    thumbnail.mediaModifyDate = row.mediaModifyDate;
    thumbnail.thumbnail = decoded.thumbnails[i];
    thumbnail.recordTimestamp = QDateTime::currentDateTime();
    tables[i]->insertRecord(&thumbnail);
  }
}

qint64 cpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void addAll(const QStringList& paths) {
  for (const QString& path : paths) {
    AddFileToPhotoLibrary worker;
    worker.Start(path);
    worker.Stop();
  }
}

// The yardstick: the same decodes and inserts, connections kept.
void decodeAndInsertAll(const QStringList& paths) {
  getDatabaseService()->Initialize(true);
  for (const QString& path : paths) {
    DecodeOnly worker(path);
    worker.start();
    worker.wait();
    insertRows(path, worker);
  }
  getDatabaseService()->UnInitialize();
}

void emptyPhotoDatabases(bool libraryOpen) {
  DatabaseService* service = getDatabaseService();
  if (libraryOpen) service->UnInitialize();
  QDir folder(GetOrvPhotoDataPath());
  for (const QString& file : folder.entryList(QDir::Files)) folder.remove(file);
  if (libraryOpen) service->Initialize(true);
}

struct Times {
  double min = 0;
  double median = 0;
};

Times perPhoto(QVector<qint64> totals, int photos) {
  std::sort(totals.begin(), totals.end());
  return {double(totals.first()) / photos, double(totals[totals.size() / 2]) / photos};
}

void addRow(const QStringList& paths, bool libraryOpen) {
  if (libraryOpen) getDatabaseService()->Initialize(true);
  QVector<qint64> ours, oursCpu;
  QVector<qint64> yard, yardCpu;
  for (int round = 0; round < kRounds; ++round) {
    emptyPhotoDatabases(libraryOpen);
    QElapsedTimer timer;
    qint64 cpu = cpuMs();
    timer.start();
    addAll(paths);
    ours << timer.elapsed();
    oursCpu << cpuMs() - cpu;
    emptyPhotoDatabases(libraryOpen);
    cpu = cpuMs();
    timer.start();
    decodeAndInsertAll(paths);
    yard << timer.elapsed();
    yardCpu << cpuMs() - cpu;
  }
  if (libraryOpen) getDatabaseService()->UnInitialize();
  const int count = paths.size();
  const Times a = perPhoto(ours, count);
  const Times b = perPhoto(yard, count);
  const Times ac = perPhoto(oursCpu, count);
  const Times bc = perPhoto(yardCpu, count);
  std::printf("library add (%s), %d photos of 2592x1944, %d rounds, per photo:\n",
              libraryOpen ? "library open" : "worker alone", count, kRounds);
  std::printf("  ours      min %6.1f ms median %6.1f ms | cpu min %6.1f median %6.1f\n", a.min,
              a.median, ac.min, ac.median);
  std::printf(
      "  yardstick min %6.1f ms median %6.1f ms | cpu min %6.1f median %6.1f "
      "(same decodes and inserts, one process)\n",
      b.min, b.median, bc.min, bc.median);
  std::printf("  ratio min %.2f median %.2f, database share %.1f ms per photo\n", a.min / b.min,
              a.median / b.median, a.median - b.median);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  qputenv("ZELO_PROGRAM_PATH", ZELO_BIN_DIR "/ZeloCamera");
  QCoreApplication app(argc, argv);
  Kel0InitCore();
  const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
  const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  const QStringList paths = makePhotos(home.path(), count);
  if (only.isEmpty() || only == QLatin1String("open")) addRow(paths, true);
  if (only.isEmpty() || only == QLatin1String("alone")) addRow(paths, false);
  Kel0UninitCore();
  return 0;
}
