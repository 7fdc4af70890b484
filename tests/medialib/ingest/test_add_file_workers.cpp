// The add-to-library workers: photo rows with EXIF values and four
// thumbnails, video rows from caller information or from the file, the
// thumbnail fit, repeated adds and refused second starts.
#include <KelCore.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "AddFileToPhotoLibrary.h"
#include "AddFileToVideoLibrary.h"
#include "DatabaseService.h"
#include "IngestTestSupport.h"
#include "VideoFixture.h"
#include "SearchFolder.h"
#include "db/DbTestSupport.h"
#include "ingest/PhotoExif.h"

namespace {

HGLOBAL makeDib(int width, int height) {
  const int stride = ((width * 24 + 31) / 32) * 4;
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + stride * height);
  BYTE* bytes = static_cast<BYTE*>(GlobalLock(dib));
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = stride * height;
  std::memcpy(bytes, &header, sizeof header);
  std::memset(bytes + 40, 0x80, stride * height);
  GlobalUnlock(dib);
  return dib;
}

QVector<dbtest::Row> photoRows(const QString& path) {
  return dbtest::rows(getDatabaseService()->getImageInfoDB()->getDatabasePath(),
                      "select id, name, mediaRating, fIsPhotoRoll, latitude, longitude, exifDate, "
                      "mediaComment, mediaModifyDate from ImageInfo where fullPath=?",
                      {path});
}

QVector<dbtest::Row> videoRows(const QString& path) {
  return dbtest::rows(getDatabaseService()->getVideoInfoDB()->getDatabasePath(),
                      "select id, name, format, rating, fIsCaptured, resolutionX, resolutionY, "
                      "aspectRatioX, aspectRatioY, duration, thumbnail from VideoInfo "
                      "where fullPath=?",
                      {path});
}

QString photoInfo() { return getDatabaseService()->getImageInfoDB()->getDatabasePath(); }

QString videoInfo() { return getDatabaseService()->getVideoInfoDB()->getDatabasePath(); }

const char* const kPhotoUserColumns =
    "select mediaRating, mediaTag, address, fIsDeleted, fIsEdited, name from ImageInfo "
    "where fullPath=?";
const dbtest::Row kPhotoUserValues = {5, "sea,boat", "Harbour Road 1", 1, 1, "My boat"};

const char* const kVideoUserColumns =
    "select rating, description, mostPlayed, fIsDeleted, fIsEdited, originalPath from VideoInfo "
    "where fullPath=?";
const dbtest::Row kVideoUserValues = {5, "first steps", 7, 1, 1, "/originals/steps.mp4"};

// The stored user columns of path compared with what a user set.
bool keepsUserValues(const QString& database, const char* sql, const QString& path,
                     const dbtest::Row& expected) {
  const dbtest::Row stored = dbtest::rows(database, sql, {path}).value(0);
  for (int i = 0; i < expected.size(); ++i) {
    if (stored.value(i).toString() != expected[i].toString()) {
      qWarning() << "column" << i << "is" << stored.value(i) << "not" << expected[i];
      return false;
    }
  }
  return true;
}

QSize bmpSize(const QVariant& bytes) {
  QImage image;
  if (!image.loadFromData(bytes.toByteArray(), "BMP")) return QSize();
  return image.size();
}

// JPEG files of a width x height picture, each padded after its end to
// the size of the largest, so that they differ by their picture alone.
QVector<QByteArray> sameSizeJpegs(const QVector<QSize>& sizes) {
  QVector<QByteArray> files;
  for (const QSize& size : sizes) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(200, 120, 40));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    files << buffer.data();
  }
  int largest = 0;
  for (const QByteArray& file : qAsConst(files)) largest = qMax(largest, file.size());
  for (QByteArray& file : files) file.append(QByteArray(largest - file.size(), '\0'));
  return files;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The four thumbnail databases, Mini to Large.
QStringList thumbnailDatabases() {
  DatabaseService* service = getDatabaseService();
  return {service->getImageThumbnailMiniDB()->getDatabasePath(),
          service->getImageThumbnailSmallDB()->getDatabasePath(),
          service->getImageThumbnailMediumDB()->getDatabasePath(),
          service->getImageThumbnailLargeDB()->getDatabasePath()};
}

// The picture sizes of the four thumbnail rows of path, Mini to Large.
QVector<QSize> thumbnailSizes(const QString& path) {
  QVector<QSize> sizes;
  for (const QString& database : thumbnailDatabases())
    sizes << bmpSize(
        dbtest::scalar(database, "select thumbnail from ImageThumbnail where fullPath=?", {path}));
  return sizes;
}

const char kAloneOption[] = "--add-two-alone";

// The inode of the file at path, 0 when there is none.
quint64 inodeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

// Child: adds two photos of folder with no other connection to the
// catalogue open, and prints the inode of the photo table's write-ahead
// log after each add.
int addTwoAlone(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Kel0InitCore();
  const QString folder = QString::fromLocal8Bit(argv[2]);
  const QString log = getDatabaseService()->getImageInfoDB()->getDatabasePath() + "-wal";
  QStringList inodes;
  for (const char* name : {"first.jpg", "second.jpg"}) {
    AddFileToPhotoLibrary worker;
    if (!ingesttest::runToEnd(worker, folder + QLatin1Char('/') + QLatin1String(name))) return 2;
    inodes << QString::number(inodeOf(log));
  }
  std::printf("%s\n", qPrintable(inodes.join(' ')));
  Kel0UninitCore();
  return 0;
}

const char kReplaceOption[] = "--add-across-replace";

std::atomic<int> g_foreignThreadWarnings{0};
QtMessageHandler g_previousHandler = nullptr;

void countForeignThreadWarnings(QtMsgType type, const QMessageLogContext& context,
                                const QString& message) {
  if (message.contains(QLatin1String("does not belong to the calling thread")))
    ++g_foreignThreadWarnings;
  g_previousHandler(type, context, message);
}

// Descriptors of this process open on database files that were deleted.
int openDeletedDatabases() {
  int open = 0;
  const QDir descriptors(QStringLiteral("/proc/self/fd"));
  for (const QFileInfo& link : descriptors.entryInfoList(QDir::Files | QDir::System)) {
    const QString target = link.symLinkTarget();
    if (target.contains(QLatin1String(".db")) && target.endsWith(QLatin1String(" (deleted)")))
      ++open;
  }
  return open;
}

// Child: adds a photo, deletes the photo catalogue's files (as a restored
// backup replaces them), adds another; prints the warnings about a
// connection looked up from a thread not its own, the descriptors left
// open on the deleted files and the photo rows of the new catalogue.
int addAcrossReplace(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  g_previousHandler = qInstallMessageHandler(countForeignThreadWarnings);
  Kel0InitCore();
  const QString folder = QString::fromLocal8Bit(argv[2]);
  const QString database = getDatabaseService()->getImageInfoDB()->getDatabasePath();
  AddFileToPhotoLibrary first;
  if (!ingesttest::runToEnd(first, folder + QStringLiteral("/first.jpg"))) return 2;
  QDir catalogue = QFileInfo(database).absoluteDir();
  for (const QString& file : catalogue.entryList(QDir::Files)) catalogue.remove(file);
  AddFileToPhotoLibrary second;
  if (!ingesttest::runToEnd(second, folder + QStringLiteral("/second.jpg"))) return 2;
  const int rows = dbtest::scalar(database, "select count(*) from ImageInfo").toInt();
  std::printf("%d %d %d\n", g_foreignThreadWarnings.load(), openDeletedDatabases(), rows);
  Kel0UninitCore();
  return 0;
}

// Runs this program as the child that option names, with home as its data
// folder and first.jpg and second.jpg written there; the words it printed,
// or none when it could not run to a clean end (said in a warning).
QList<QByteArray> runTwoPhotoChild(const char* option, const QTemporaryDir& home) {
  if (!home.isValid() || !ingesttest::writePicture(home.filePath("first.jpg"), 640, 480) ||
      !ingesttest::writePicture(home.filePath("second.jpg"), 640, 480)) {
    qWarning("no pictures for the child");
    return {};
  }
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_DATA_HOME", home.path());
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), {QLatin1String(option), home.path()});
  // Two adds, each bounded by kWorkerWaitMs in the child.
  if (!child.waitForFinished(int(3 * ingesttest::kWorkerWaitMs)) || child.exitCode() != 0) {
    qWarning("the child %s did not end cleanly", option);
    return {};
  }
  return child.readAllStandardOutput().trimmed().split(' ');
}

}  // namespace

class TestAddFileWorkers : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void photoWithoutExif();
  void photoWithGpsExif();
  void unreadableCoordinateIsNoPosition_data();
  void unreadableCoordinateIsNoPosition();
  void photoAddedAgainIsRewrittenOnlyWhenChanged();
  void changedPhotoKeepsUserColumnsAndGetsNewThumbnails();
  void photoRowWaitsForItsThumbnails();
  void photoUnreadableAtAddIsCompletedOnceReadable();
  void photoReplacedWholeQuarterHoursLaterIsTakenAsNew_data();
  void photoReplacedWholeQuarterHoursLaterIsTakenAsNew();
  void dmsToDecimal_data();
  void dmsToDecimal();
  void videoWithCallerInformation_data();
  void videoWithCallerInformation();
  void videoWithoutInformationOrLibrary();
  void videoReadFromFileKeepsSizeAndAspect();
  void videoAddedTwiceKeepsOneRow();
  void videoAddedAgainKeepsUserColumns();
  void secondStartWhileRunningIsRefused();
  void workersRunAtBackgroundPriority();
  void namedPipeIsRefusedByBothWorkers();
  void workerAloneKeepsTheLogBetweenAdds();
  void replacedCatalogueIsReopenedFromTheWorker();

 private:
  QTemporaryDir m_dir;
};

void TestAddFileWorkers::initTestCase() {
  QVERIFY(m_dir.isValid());
  Kel0InitCore();
  // Database files and tables for the locking test below.
  getDatabaseService()->Initialize(true);
  getDatabaseService()->Initialize(false);
}

void TestAddFileWorkers::cleanupTestCase() {
  getDatabaseService()->UnInitialize();
  getDatabaseService()->UnInitialize();
  Kel0UninitCore();
}

void TestAddFileWorkers::photoWithoutExif() {
  const QString path = m_dir.filePath("holiday.shot.jpg");
  QVERIFY(ingesttest::writePicture(path, 800, 600));
  AddFileToPhotoLibrary worker;
  QVERIFY(worker.Start(path));
  QVERIFY(worker.wait(ingesttest::kWorkerWaitMs));
  const QVector<dbtest::Row> rows = photoRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][1].toString(), QStringLiteral("holiday.shot"));
  QCOMPARE(rows[0][2].toInt(), 3);
  QCOMPARE(rows[0][3].toInt(), 1);
  QCOMPARE(rows[0][4].toDouble(), 10000.0);
  QCOMPARE(rows[0][5].toDouble(), 10000.0);

  DatabaseService* service = getDatabaseService();
  const QPair<SQLiteDatabase*, QSize> thumbnails[] = {
      {service->getImageThumbnailMiniDB(), QSize(64, 48)},
      {service->getImageThumbnailSmallDB(), QSize(128, 96)},
      {service->getImageThumbnailMediumDB(), QSize(256, 192)},
      {service->getImageThumbnailLargeDB(), QSize(384, 288)}};
  for (const auto& table : thumbnails) {
    const QVector<dbtest::Row> stored =
        dbtest::rows(table.first->getDatabasePath(),
                     "select thumbnail from ImageThumbnail where fullPath=?", {path});
    QCOMPARE(stored.size(), 1);
    QCOMPARE(bmpSize(stored[0][0]), table.second);
  }
}

void TestAddFileWorkers::photoWithGpsExif() {
  const QString path = m_dir.filePath("gps.jpg");
  QVERIFY(ingesttest::writeGpsPhoto(path));
  AddFileToPhotoLibrary worker;
  QVERIFY(worker.Start(path));
  QVERIFY(worker.wait(ingesttest::kWorkerWaitMs));
  const QVector<dbtest::Row> rows = photoRows(path);
  QCOMPARE(rows.size(), 1);
  QVERIFY(qAbs(rows[0][4].toDouble() - 47.6025) < 1e-6);
  QVERIFY(qAbs(rows[0][5].toDouble() - -(122 + 19 / 60.0 + 55 / 3600.0)) < 1e-6);
  QVERIFY2(rows[0][6].toString().contains("2026"), qPrintable(rows[0][6].toString()));
  QVERIFY2(rows[0][7].toString().contains("harbour"), qPrintable(rows[0][7].toString()));
}

// A zero denominator anywhere in a coordinate leaves that coordinate
// unset (no position), never 0 degrees; the other one is still read.
void TestAddFileWorkers::unreadableCoordinateIsNoPosition_data() {
  QTest::addColumn<QString>("latitude");
  QTest::addColumn<QString>("longitude");
  QTest::addColumn<double>("expectedLatitude");
  QTest::addColumn<double>("expectedLongitude");
  const double west = -(122 + 19 / 60.0 + 55 / 3600.0);
  QTest::newRow("degrees over 0") << "47/0 36/1 9/1"
                                  << "122/1 19/1 55/1" << 10000.0 << west;
  QTest::newRow("minutes over 0") << "47/1 36/0 9/1"
                                  << "122/1 19/1 55/1" << 10000.0 << west;
  QTest::newRow("seconds over 0") << "47/1 36/1 9/0"
                                  << "122/1 19/1 55/1" << 10000.0 << west;
  QTest::newRow("all zero over 0") << "0/0 0/0 0/0"
                                   << "122/1 19/1 55/1" << 10000.0 << west;
  QTest::newRow("longitude over 0") << "47/1 36/1 9/1"
                                    << "122/0 19/0 55/0" << 47.6025 << 10000.0;
}

void TestAddFileWorkers::unreadableCoordinateIsNoPosition() {
  QFETCH(QString, latitude);
  QFETCH(QString, longitude);
  QFETCH(double, expectedLatitude);
  QFETCH(double, expectedLongitude);
  const QString path =
      m_dir.filePath(QStringLiteral("broken-gps-%1.jpg").arg(QTest::currentDataTag()));
  QVERIFY(ingesttest::writeGpsPhotoAt(path, qPrintable(latitude), qPrintable(longitude)));
  AddFileToPhotoLibrary worker;
  QVERIFY(worker.Start(path));
  QVERIFY(worker.wait(ingesttest::kWorkerWaitMs));
  const QVector<dbtest::Row> rows = photoRows(path);
  QCOMPARE(rows.size(), 1);
  QVERIFY2(qAbs(rows[0][4].toDouble() - expectedLatitude) < 1e-6,
           qPrintable(rows[0][4].toString()));
  QVERIFY2(qAbs(rows[0][5].toDouble() - expectedLongitude) < 1e-6,
           qPrintable(rows[0][5].toString()));
  // The scanner's reading of the same photo: no text for a broken coordinate.
  QString latitudeText = "unset";
  QString longitudeText = "unset";
  QString altitudeText;
  photoexif::loadGpsTexts(path, latitudeText, longitudeText, altitudeText);
  QCOMPARE(latitudeText == "unset", expectedLatitude == 10000.0);
  QCOMPARE(longitudeText == "unset", expectedLongitude == 10000.0);
}

void TestAddFileWorkers::photoAddedAgainIsRewrittenOnlyWhenChanged() {
  const QString path = m_dir.filePath("again.jpg");
  QVERIFY(ingesttest::writePicture(path, 100, 100));
  AddFileToPhotoLibrary worker;
  QVERIFY(worker.Start(path));
  QVERIFY(worker.wait(ingesttest::kWorkerWaitMs));
  const int id = photoRows(path).value(0).value(0).toInt();
  QVERIFY(id > 0);
  QVERIFY(worker.Start(path));
  QVERIFY(worker.wait(ingesttest::kWorkerWaitMs));
  QCOMPARE(photoRows(path).size(), 1);

  QVERIFY(ingesttest::touch(path, 30));
  QVERIFY(worker.Start(path));
  QVERIFY(worker.wait(ingesttest::kWorkerWaitMs));
  const QVector<dbtest::Row> rows = photoRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][0].toInt(), id);
  QCOMPARE(rows[0][8].toDateTime(), QFileInfo(path).lastModified());
}

// A changed photo (turned to portrait) keeps what the user gave it and gets
// thumbnails of the new picture.
void TestAddFileWorkers::changedPhotoKeepsUserColumnsAndGetsNewThumbnails() {
  const QString path = m_dir.filePath("turned.jpg");
  QVERIFY(ingesttest::writePicture(path, 400, 300));
  AddFileToPhotoLibrary worker;
  QVERIFY(ingesttest::runToEnd(worker, path));
  dbtest::rows(photoInfo(),
               "update ImageInfo set mediaRating=5, mediaTag='sea,boat', "
               "address='Harbour Road 1', fIsDeleted=1, fIsEdited=1, name='My boat' "
               "where fullPath=?",
               {path});

  QVERIFY(ingesttest::writePicture(path, 300, 400));
  QVERIFY(ingesttest::touch(path, 30));
  QVERIFY(ingesttest::runToEnd(worker, path));
  QVERIFY(keepsUserValues(photoInfo(), kPhotoUserColumns, path, kPhotoUserValues));
  QCOMPARE(photoRows(path).value(0).value(8).toDateTime(), QFileInfo(path).lastModified());
  const QString large = getDatabaseService()->getImageThumbnailLargeDB()->getDatabasePath();
  QCOMPARE(bmpSize(dbtest::scalar(large, "select thumbnail from ImageThumbnail where fullPath=?",
                                  {path})),
           QSize(288, 384));
}

// A photo whose thumbnails cannot be stored (a full disk) gets no row; the
// next add stores both. A row whose thumbnail went missing gets it back.
void TestAddFileWorkers::photoRowWaitsForItsThumbnails() {
  const QString path = m_dir.filePath("diskfull.jpg");
  QVERIFY(ingesttest::writePicture(path, 800, 400));
  const QString large = getDatabaseService()->getImageThumbnailLargeDB()->getDatabasePath();
  dbtest::rows(large,
               "CREATE TRIGGER diskFull BEFORE INSERT ON ImageThumbnail "
               "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
  AddFileToPhotoLibrary worker;
  QVERIFY(ingesttest::runToEnd(worker, path));
  dbtest::rows(large, "DROP TRIGGER diskFull");
  QVERIFY(photoRows(path).isEmpty());

  QVERIFY(ingesttest::runToEnd(worker, path));
  QCOMPARE(photoRows(path).size(), 1);
  const char* const thumbnailOf = "select thumbnail from ImageThumbnail where fullPath=?";
  QCOMPARE(bmpSize(dbtest::scalar(large, thumbnailOf, {path})), QSize(384, 192));

  const QString medium = getDatabaseService()->getImageThumbnailMediumDB()->getDatabasePath();
  dbtest::rows(medium, "delete from ImageThumbnail where fullPath=?", {path});
  QVERIFY(ingesttest::runToEnd(worker, path));
  QCOMPARE(bmpSize(dbtest::scalar(medium, thumbnailOf, {path})), QSize(256, 128));
}

// A photo that cannot be read when it is added (mode 000) gets its row and
// four rows without a picture. Making it readable leaves its time as it
// was; the next add makes the four thumbnails and reads its EXIF facts.
// A picture replaced by another of the same size whose time lies whole
// quarter hours from the old one's looks like the old one under a change
// of time zone. The add takes it for the new picture all the same: all
// four thumbnails and the row's date, also when the folder scan made the
// new small thumbnail first.
void TestAddFileWorkers::photoReplacedWholeQuarterHoursLaterIsTakenAsNew_data() {
  QTest::addColumn<int>("shiftSeconds");
  QTest::addColumn<bool>("scannedFirst");
  QTest::newRow("an hour later") << 3600 << false;
  QTest::newRow("a quarter hour earlier") << -900 << false;
  QTest::newRow("an hour later, scanned first") << 3600 << true;
}

void TestAddFileWorkers::photoReplacedWholeQuarterHoursLaterIsTakenAsNew() {
  QFETCH(int, shiftSeconds);
  QFETCH(bool, scannedFirst);
  const QString dir = m_dir.filePath(QStringLiteral("replaced-%1").arg(QTest::currentDataTag()));
  QVERIFY(QDir().mkpath(dir));
  const QString path = dir + "/replaced.jpg";
  const QVector<QByteArray> pictures = sameSizeJpegs({QSize(400, 300), QSize(300, 400)});
  QVERIFY(writeFile(path, pictures[0]));
  AddFileToPhotoLibrary worker;
  QVERIFY(ingesttest::runToEnd(worker, path));
  QCOMPARE(thumbnailSizes(path),
           (QVector<QSize>{QSize(64, 48), QSize(128, 96), QSize(256, 192), QSize(384, 288)}));
  const QDateTime first = QFileInfo(path).lastModified();
  // The thumbnails were made a minute before the file is replaced: the
  // file system's clock may lag the process's by a tick.
  for (const QString& database : thumbnailDatabases())
    dbtest::rows(database, "update ImageThumbnail set recordTimestamp=? where fullPath=?",
                 {QDateTime::currentDateTime().addSecs(-60), path});

  QVERIFY(writeFile(path, pictures[1]));
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(first.addSecs(shiftSeconds), QFileDevice::FileModificationTime));
  }
  QCOMPARE(QFileInfo(path).size(), qint64(pictures[0].size()));
  if (scannedFirst) {
    SearchFolder search;
    QVERIFY(search.start(dir, false));
    QCOMPARE(thumbnailSizes(path).value(1), QSize(96, 128));
  }
  QVERIFY(ingesttest::runToEnd(worker, path));
  QCOMPARE(thumbnailSizes(path),
           (QVector<QSize>{QSize(48, 64), QSize(96, 128), QSize(192, 256), QSize(288, 384)}));
  const QVector<dbtest::Row> rows = photoRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][8].toDateTime(), QFileInfo(path).lastModified());
}

void TestAddFileWorkers::photoUnreadableAtAddIsCompletedOnceReadable() {
  const QString path = m_dir.filePath("locked.jpg");
  QVERIFY(ingesttest::writeGpsPhoto(path));
  QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
  DatabaseService* service = getDatabaseService();
  SQLiteDatabase* const tables[] = {
      service->getImageThumbnailMiniDB(), service->getImageThumbnailSmallDB(),
      service->getImageThumbnailMediumDB(), service->getImageThumbnailLargeDB()};
  const char* const thumbnailOf = "select thumbnail from ImageThumbnail where fullPath=?";
  AddFileToPhotoLibrary worker;
  {
    ingesttest::FileModesHold modes;
    QVERIFY(modes.held());
    QVERIFY(!QFile(path).open(QIODevice::ReadOnly));
    QVERIFY(ingesttest::runToEnd(worker, path));
  }
  QCOMPARE(photoRows(path).size(), 1);
  QCOMPARE(photoRows(path)[0][4].toDouble(), 10000.0);
  for (SQLiteDatabase* table : tables) {
    const QVector<dbtest::Row> stored = dbtest::rows(table->getDatabasePath(), thumbnailOf, {path});
    QCOMPARE(stored.size(), 1);
    QVERIFY(stored[0][0].toByteArray().isEmpty());
  }

  const QDateTime modified = QFileInfo(path).lastModified();
  QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  QCOMPARE(QFileInfo(path).lastModified(), modified);
  QVERIFY(ingesttest::runToEnd(worker, path));
  const QVector<dbtest::Row> rows = photoRows(path);
  QCOMPARE(rows.size(), 1);
  QVERIFY(qAbs(rows[0][4].toDouble() - 47.6025) < 1e-6);
  for (SQLiteDatabase* table : tables)
    QVERIFY(!bmpSize(dbtest::scalar(table->getDatabasePath(), thumbnailOf, {path})).isEmpty());
}

void TestAddFileWorkers::dmsToDecimal_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("value");
  const QString degree = QString(QChar(0x00B0));
  QTest::newRow("north") << "47" + degree + "36'9.00\" N" << 47.6025;
  QTest::newRow("west") << "47" + degree + "36'9.00\" W" << -47.6025;
  QTest::newRow("minutes only, south") << "10" + degree + "30' S" << -10.5;
  QTest::newRow("minutes only, east") << "10" + degree + "30' E" << 10.5;
  QTest::newRow("two numbers") << "10" + degree + "30'" << 0.0;
  QTest::newRow("empty") << "" << 0.0;
  QTest::newRow("unparsable parts") << "a b c" << 0.0;
  QTest::newRow("lower-case reference is not a direction") << "1 0 0 s" << 1.0;
}

void TestAddFileWorkers::dmsToDecimal() {
  QFETCH(QString, text);
  QFETCH(double, value);
  QVERIFY2(qAbs(photoexif::dmsToDecimal(text) - value) < 1e-6,
           qPrintable(QString::number(photoexif::dmsToDecimal(text), 'g', 10)));
}

void TestAddFileWorkers::videoWithCallerInformation_data() {
  QTest::addColumn<int>("resolutionX");
  QTest::addColumn<int>("resolutionY");
  QTest::addColumn<int>("aspectX");
  QTest::addColumn<int>("aspectY");
  QTest::addColumn<QSize>("thumbnail");
  QTest::newRow("16:9") << 1920 << 1080 << 16 << 9 << QSize(256, 144);
  QTest::newRow("no aspect, portrait frame") << 480 << 640 << 0 << 0 << QSize(192, 256);
  QTest::newRow("square") << 500 << 500 << 1 << 1 << QSize(256, 256);
  // Nothing to fit by: the caller's picture is skipped instead of dividing
  // by zero.
  QTest::newRow("fit with zero aspect and resolution") << 0 << 0 << 0 << 0 << QSize();
  QTest::newRow("negative aspect") << 640 << 480 << -4 << 3 << QSize();
}

void TestAddFileWorkers::videoWithCallerInformation() {
  QFETCH(int, resolutionX);
  QFETCH(int, resolutionY);
  QFETCH(int, aspectX);
  QFETCH(int, aspectY);
  QFETCH(QSize, thumbnail);
  QVERIFY(ingesttest::useProgramFolder(m_dir.filePath("nolib"), QString()));
  const QString path = m_dir.filePath(QStringLiteral("caller_%1.mp4").arg(QTest::currentDataTag()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("not really a video");
  file.close();

  MyAddVideoInfo info{resolutionX, resolutionY, aspectX, aspectY, 4321, makeDib(64, 36)};
  AddFileToVideoLibrary worker;
  QVERIFY(worker.Start(path, &info));
  GlobalFree(info.thumbnailDib);  // the worker holds its own copy
  QVERIFY(worker.wait(ingesttest::kWorkerWaitMs));

  const QVector<dbtest::Row> rows = videoRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][5].toInt(), resolutionX);
  QCOMPARE(rows[0][6].toInt(), resolutionY);
  QCOMPARE(rows[0][7].toInt(), aspectX);
  QCOMPARE(rows[0][8].toInt(), aspectY);
  QCOMPARE(rows[0][9].toInt(), 4321);
  QCOMPARE(bmpSize(rows[0][10]), thumbnail);
  worker.ReleaseVideoInfo();
}

void TestAddFileWorkers::videoWithoutInformationOrLibrary() {
  QVERIFY(ingesttest::useProgramFolder(m_dir.filePath("nolib"), QString()));
  const QString path = m_dir.filePath("plain.mp4");
  QVERIFY(videofixture::write(path));
  AddFileToVideoLibrary worker;
  QVERIFY(worker.Start(path, nullptr));
  QVERIFY(worker.wait(ingesttest::kWorkerWaitMs));
  const QVector<dbtest::Row> rows = videoRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][1].toString(), QStringLiteral("plain"));
  QCOMPARE(rows[0][2].toString(), QStringLiteral("mp4"));
  QCOMPARE(rows[0][3].toInt(), 3);
  QCOMPARE(rows[0][4].toInt(), 1);
  QCOMPARE(rows[0][5].toInt(), 0);
  QVERIFY(rows[0][10].toByteArray().isEmpty());
}

// The full write after the read also keeps the frame size and aspect ratio.
void TestAddFileWorkers::videoReadFromFileKeepsSizeAndAspect() {
  ingesttest::useBuildProgramFolder();
  const QString path = m_dir.filePath("wide.mp4");
  videofixture::VideoParams params;
  params.width = 640;
  params.height = 360;
  QVERIFY(videofixture::write(path, params));
  AddFileToVideoLibrary worker;
  QVERIFY(worker.Start(path, nullptr));
  QVERIFY(worker.wait(ingesttest::kWorkerWaitMs));
  const QVector<dbtest::Row> rows = videoRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][5].toInt(), 640);
  QCOMPARE(rows[0][6].toInt(), 360);
  QCOMPARE(rows[0][7].toInt(), 16);
  QCOMPARE(rows[0][8].toInt(), 9);
  QVERIFY(qAbs(rows[0][9].toInt() - 1000) <= 150);
  QCOMPARE(bmpSize(rows[0][10]), QSize(256, 144));
}

void TestAddFileWorkers::videoAddedTwiceKeepsOneRow() {
  ingesttest::useBuildProgramFolder();
  const QString path = m_dir.filePath("twice.mp4");
  QVERIFY(videofixture::write(path));
  AddFileToVideoLibrary worker;
  QVERIFY(worker.Start(path, nullptr));
  QVERIFY(worker.wait(ingesttest::kWorkerWaitMs));
  const int id = videoRows(path).value(0).value(0).toInt();
  QVERIFY(id > 0);
  QVERIFY(worker.Start(path, nullptr));
  QVERIFY(worker.wait(ingesttest::kWorkerWaitMs));
  const QVector<dbtest::Row> rows = videoRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][0].toInt(), id);
}

// Adding a video again, unchanged or changed, keeps what the user gave it.
void TestAddFileWorkers::videoAddedAgainKeepsUserColumns() {
  ingesttest::useBuildProgramFolder();
  const QString path = m_dir.filePath("steps.mp4");
  QVERIFY(videofixture::write(path));
  AddFileToVideoLibrary worker;
  QVERIFY(ingesttest::runToEnd(worker, path, nullptr));
  dbtest::rows(videoInfo(),
               "update VideoInfo set rating=5, description='first steps', mostPlayed=7, "
               "fIsDeleted=1, fIsEdited=1, originalPath='/originals/steps.mp4' where fullPath=?",
               {path});

  QVERIFY(ingesttest::runToEnd(worker, path, nullptr));
  QVERIFY(keepsUserValues(videoInfo(), kVideoUserColumns, path, kVideoUserValues));

  QVERIFY(ingesttest::rewriteLarger(path));
  QVERIFY(ingesttest::runToEnd(worker, path, nullptr));
  QVERIFY(keepsUserValues(videoInfo(), kVideoUserColumns, path, kVideoUserValues));
  QCOMPARE(videoRows(path).value(0).value(5).toInt(), 640);
}

// While a worker waits on the locked database, a second Start must neither
// replace its path nor free the information copy it is using.
// The workers ran at the idle policy, which a machine kept busy on every
// core starves: an add waited minutes, or for ever. They run at the lowest
// normal priority, below the user's work but never starved.
void TestAddFileWorkers::workersRunAtBackgroundPriority() {
  const QString photo = m_dir.filePath("priority.jpg");
  const QString video = m_dir.filePath("priority.mp4");
  QVERIFY(ingesttest::writePicture(photo, 64, 48));
  QVERIFY(videofixture::write(video));
  AddFileToPhotoLibrary photoWorker;
  QCOMPARE(ingesttest::schedulingOfRun(photoWorker, photo), testsupport::kBackgroundScheduling);
  AddFileToVideoLibrary videoWorker;
  QCOMPARE(ingesttest::schedulingOfRun(videoWorker, video, static_cast<MyAddVideoInfo*>(nullptr)),
           testsupport::kBackgroundScheduling);
}

void TestAddFileWorkers::secondStartWhileRunningIsRefused() {
  QVERIFY(ingesttest::useProgramFolder(m_dir.filePath("nolib"), QString()));
  const QString first = m_dir.filePath("first.mp4");
  const QString second = m_dir.filePath("second.mp4");
  for (const QString& path : {first, second}) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  QSqlDatabase blocker = QSqlDatabase::addDatabase("QSQLITE", "blocker");
  blocker.setDatabaseName(getDatabaseService()->getVideoInfoDB()->getDatabasePath());
  QVERIFY(blocker.open());
  QSqlQuery lock(blocker);
  QVERIFY(lock.exec("BEGIN EXCLUSIVE"));

  MyAddVideoInfo firstInfo{1920, 1080, 16, 9, 1000, makeDib(64, 36)};
  MyAddVideoInfo secondInfo{480, 640, 0, 0, 2000, makeDib(36, 64)};
  AddFileToVideoLibrary worker;
  QVERIFY(worker.Start(first, &firstInfo));
  QTest::qWait(300);
  QVERIFY(worker.isRunning());
  QVERIFY(!worker.Start(second, &secondInfo));
  QVERIFY(lock.exec("COMMIT"));
  QVERIFY(worker.wait(ingesttest::kWorkerWaitMs));
  QVERIFY(worker.Stop());
  lock = QSqlQuery();
  blocker.close();
  blocker = QSqlDatabase();
  QSqlDatabase::removeDatabase("blocker");

  const QVector<dbtest::Row> rows = videoRows(first);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(bmpSize(rows[0][10]), QSize(256, 144));
  QVERIFY(videoRows(second).isEmpty());
  GlobalFree(firstInfo.thumbnailDib);
  GlobalFree(secondInfo.thumbnailDib);
}

// A named pipe would keep either worker waiting in its open for good, and
// Stop with it; both refuse it and write nothing.
void TestAddFileWorkers::namedPipeIsRefusedByBothWorkers() {
  const unsigned long kPipeWaitMs = 120000;
  ingesttest::useBuildProgramFolder();
  const QString photo = m_dir.filePath("pipe.jpg");
  const QString video = m_dir.filePath("pipe.mp4");
  AddFileToPhotoLibrary photoWorker;
  AddFileToVideoLibrary videoWorker;
  for (const QString& path : {photo, video})
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  QVERIFY(photoWorker.Start(photo));
  QVERIFY(videoWorker.Start(video, nullptr));
  // A worker that waits in the open never ends by itself; one that refuses
  // the pipe ends, however few turns a busy machine gives it.
  const bool photoEnded = photoWorker.wait(kPipeWaitMs);
  const bool videoEnded = videoWorker.wait(kPipeWaitMs);
  for (const QString& path : {photo, video}) {
    // Lets a worker that waits in the open go on, so the test can end.
    ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
  }
  QVERIFY(photoWorker.wait(kPipeWaitMs) && videoWorker.wait(kPipeWaitMs));
  QVERIFY2(photoEnded, "the photo worker waited in the pipe");
  QVERIFY2(videoEnded, "the video worker waited in the pipe");
  QVERIFY(photoRows(photo).isEmpty());
  QVERIFY(videoRows(video).isEmpty());
}

// A process whose only connections are the worker's: closing them after an
// add must not be the last close of each file (which copies the log into
// the file and deletes it, with its syncs, for every photo). The log stays
// from one add to the next and is folded in when the program ends.
void TestAddFileWorkers::workerAloneKeepsTheLogBetweenAdds() {
  QTemporaryDir home;
  const QList<QByteArray> inodes = runTwoPhotoChild(kAloneOption, home);
  QCOMPARE(inodes.size(), 2);
  QVERIFY2(inodes[0] != "0", "the log went with the first add's close");
  QCOMPARE(inodes[1], inodes[0]);

  const QString database = home.path() + "/Nimbrel/OrvPhoto/ImageInfo.db";
  QVERIFY(!QFile::exists(database + "-wal"));
  QCOMPARE(dbtest::scalar(database, "select count(*) from ImageInfo").toInt(), 2);
}

// The worker keeps each catalogue file open beside its own connections; a
// file replaced meanwhile is let go from the worker's thread, though the
// connection kept on it belongs to the application's thread.
void TestAddFileWorkers::replacedCatalogueIsReopenedFromTheWorker() {
  QTemporaryDir home;
  const QList<QByteArray> counts = runTwoPhotoChild(kReplaceOption, home);
  QCOMPARE(counts.size(), 3);
  QCOMPARE(counts[0], QByteArray("0"));  // lookups from a foreign thread
  QCOMPARE(counts[1], QByteArray("0"));  // deleted files still held open
  QCOMPARE(counts[2], QByteArray("1"));  // the second photo, in the new catalogue
}

int main(int argc, char* argv[]) {
  if (argc == 3 && qstrcmp(argv[1], kAloneOption) == 0) return addTwoAlone(argc, argv);
  if (argc == 3 && qstrcmp(argv[1], kReplaceOption) == 0) return addAcrossReplace(argc, argv);
  QTEST_MAIN_IMPL(TestAddFileWorkers)
}
#include "test_add_file_workers.moc"
