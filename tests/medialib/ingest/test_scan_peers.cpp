// A scan in one process and the user's edits in another, on one catalogue:
// the edits get through between the scan's batches all along the scan,
// opening the photo side does not wait for the scan, and neither loses a
// row.
//
// The test runs a copy of itself as the scanning process (see main).
#include <KelCore.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

#include "DatabaseService.h"
#include "IngestTestSupport.h"
#include "SearchFolder.h"
#include "db/DbTestSupport.h"
#include "event_wait.h"

namespace {

const char kScanOption[] = "--scan";
const int kPictures = 1500;
const int kPhotoRows = 40;
// The scan commits its rows at least every 64 pictures: at least 23
// times, and the edits are to get through at half of those stages.
const int kScanStagesWithEdits = kPictures / 64 / 2;

QString smallThumbnails() {
  return getDatabaseService()->getImageThumbnailSmallDB()->getDatabasePath();
}

int thumbnailRows() {
  return dbtest::scalar(smallThumbnails(), "select count(*) from ImageThumbnail").toInt();
}

// The child: one scan of the folder, as the background search runs it.
int scan(const QString& folder) {
  Kel0InitCore();
  ingesttest::useBuildProgramFolder();
  getDatabaseService()->Initialize(true);
  SearchFolder().start(folder, false);
  getDatabaseService()->UnInitialize();
  Kel0UninitCore();
  return 0;
}

void addPhotoRows() {
  ImageInfoDB* table = getDatabaseService()->getImageInfoDB();
  for (int i = 1; i <= kPhotoRows; ++i) {
    DBImageInfo row;
    row.fullPath = QStringLiteral("/photos/p%1.jpg").arg(i);
    QVERIFY(table->insertRecord(&row));
  }
}

// Opens the photo side (which makes sure of every table and index) and
// makes a first look-up, as a second program starting up does; the time
// it took.
qint64 openPhotoSide() {
  DatabaseService* service = getDatabaseService();
  QElapsedTimer clock;
  clock.start();
  service->Initialize(true);
  int rows = -1;
  {
    QSqlQuery select(service->getImageInfoDB()->getDatabase());
    if (select.exec("select count(*) from ImageInfo") && select.next())
      rows = select.value(0).toInt();
  }
  const qint64 took = clock.elapsed();
  service->UnInitialize();
  return rows == kPhotoRows ? took : -1;
}

// The files of the photo side's tables.
QStringList photoSideFiles() {
  DatabaseService* service = getDatabaseService();
  return {service->getImageInfoDB()->getDatabasePath(),
          service->getImageThumbnailMiniDB()->getDatabasePath(),
          service->getImageThumbnailSmallDB()->getDatabasePath(),
          service->getImageThumbnailMediumDB()->getDatabasePath(),
          service->getImageThumbnailLargeDB()->getDatabasePath(),
          service->getImageFaceInfoDB()->getDatabasePath()};
}

// Whether the photo side opens while another connection holds the write
// lock of each of its files, its own waits for a lock made longer than the
// holder's: an opening that took a write lock anywhere would end only after
// the holder let go.
bool opensWhileWritesAreHeld() {
  const QStringList files = photoSideFiles();
  std::atomic_int held{0};
  std::atomic_bool opened{false}, released{false};
  std::thread holder([&] {
    {
      QList<QSqlDatabase> connections;
      for (const QString& file : files) {
        connections << QSqlDatabase::addDatabase("QSQLITE", "holder-" + file);
        connections.last().setDatabaseName(file);
        if (connections.last().open() && QSqlQuery(connections.last()).exec("BEGIN IMMEDIATE"))
          ++held;
      }
      QElapsedTimer holding;
      holding.start();
      while (!opened && holding.elapsed() < testsupport::kEventWaitMs) QThread::msleep(10);
      for (QSqlDatabase& connection : connections) connection.close();
    }
    for (const QString& file : files) QSqlDatabase::removeDatabase("holder-" + file);
    released = true;
  });
  while (held < files.size() && !released) QThread::msleep(10);
  const int busyWaitMs = SQLiteDatabase::busyWaitMs();
  SQLiteDatabase::setBusyWaitMs(2 * testsupport::kEventWaitMs);
  const bool allHeld = held == files.size();
  const bool openedWhileHeld = allHeld && openPhotoSide() >= 0 && !released;
  opened = true;
  holder.join();
  SQLiteDatabase::setBusyWaitMs(busyWaitMs);
  return allHeld && openedWhileHeld;
}

// What the user does while the scan runs.
struct Edits {
  int done = 0;
  int failed = 0;
  qint64 longestMs = 0;
  QSet<int> scanStages;     // the scan's committed thumbnails when an edit got through
  QHash<int, int> ratings;  // row id -> the rating last given
};

}  // namespace

class TestScanPeers : public QObject {
  Q_OBJECT

 private slots:
  void editsOfAnotherProcessGetThroughDuringAScan();
};

void TestScanPeers::editsOfAnotherProcessGetThroughDuringAScan() {
  Kel0InitCore();
  ingesttest::useBuildProgramFolder();
  DatabaseService* service = getDatabaseService();
  service->Initialize(true);  // the tables exist before the scan begins
  addPhotoRows();
  // The same opening without a scan: how fast this machine is just now.
  const qint64 aloneMs = openPhotoSide();
  QVERIFY(aloneMs >= 0);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  for (int i = 0; i < kPictures; ++i)
    QVERIFY(ingesttest::writePicture(
        dir.filePath(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0'))), 320, 240));

  QProcess scanner;
  scanner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  scanner.start(QCoreApplication::applicationFilePath(), {kScanOption, dir.path()});
  QVERIFY(scanner.waitForStarted());
  QElapsedTimer waited;
  waited.start();
  while (thumbnailRows() == 0 && waited.elapsed() < 60000) QTest::qWait(10);
  QVERIFY2(thumbnailRows() > 0, "the scan wrote nothing");

  // Rating edits, each its own write, for as long as the scan runs, and
  // the photo side opened once in between.
  ImageInfoDB* table = service->getImageInfoDB();
  Edits edits;
  qint64 openingMs = -2;
  QElapsedTimer clock;
  while (scanner.state() != QProcess::NotRunning) {
    if (edits.done == 10) {
      openingMs = openPhotoSide();
      QVERIFY2(scanner.state() != QProcess::NotRunning && thumbnailRows() < kPictures,
               "the opening waited for the end of the scan");
    }
    const int id = 1 + edits.done % kPhotoRows;
    const int rating = 1 + edits.done % 5;
    clock.start();
    const bool done = table->execBound(
        QStringLiteral("update ImageInfo set mediaRating=? where id=?"), {rating, id});
    edits.longestMs = qMax(edits.longestMs, clock.elapsed());
    ++edits.done;
    if (done)
      edits.ratings[id] = rating;
    else
      ++edits.failed;
    const int scanned = thumbnailRows();
    if (done && scanned < kPictures) edits.scanStages.insert(scanned);
    scanner.waitForFinished(15);
  }
  QCOMPARE(scanner.exitCode(), 0);
  qInfo(
      "%d edits during the scan, at %d of its stages, the longest %lld ms; opening took %lld ms "
      "(%lld ms without a scan)",
      edits.done, edits.scanStages.size(), edits.longestMs, openingMs, aloneMs);

  QCOMPARE(thumbnailRows(), kPictures);
  QVERIFY2(edits.done >= 20, qPrintable(QString::number(edits.done)));
  QCOMPARE(edits.failed, 0);
  for (auto it = edits.ratings.cbegin(); it != edits.ratings.cend(); ++it)
    QCOMPARE(dbtest::scalar(table->getDatabasePath(),
                            "select mediaRating from ImageInfo where id=?", {it.key()})
                 .toInt(),
             it.value());
  // An edit waiting for the lock gets it between two of the scan's
  // batches: edits got through at many stages of the scan, however busy
  // the machine is (a busy one only makes the batches shorter). The fault
  // let about 5 edits through a whole scan, each waiting for seconds.
  QVERIFY2(edits.scanStages.size() >= kScanStagesWithEdits,
           qPrintable(
               QString("edits got through at %1 stages of the scan").arg(edits.scanStages.size())));
  QVERIFY(openingMs >= 0);
  // The opening's old wait behind the scan (3-6 s on a quiet machine) came
  // of statements that took the write lock only to find their index there:
  // the opening takes none.
  QVERIFY2(opensWhileWritesAreHeld(), "the opening waited for another connection's write lock");
  service->UnInitialize();
  Kel0UninitCore();
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 3 && qstrcmp(argv[1], kScanOption) == 0) return scan(QString::fromLocal8Bit(argv[2]));
  TestScanPeers test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_scan_peers.moc"
