// The folder scanner: thumbnail and video upserts, the hand-over of new
// videos, listing rules, stopping, online mode, GPS texts.
#include <KelCore.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <QBuffer>
#include <QImage>
#include <ctime>
#include <QTemporaryDir>
#include <QtTest>

#include "DatabaseService.h"
#include "IngestTestSupport.h"
#include "SearchFolder.h"
#include "VideoFixture.h"
#include "db/DbTestSupport.h"
#include "TimeZoneScope.h"

namespace {

QString smallThumbnails() {
  return getDatabaseService()->getImageThumbnailSmallDB()->getDatabasePath();
}

QString videoInfo() { return getDatabaseService()->getVideoInfoDB()->getDatabasePath(); }

QVector<dbtest::Row> thumbnailRows(const QString& path) {
  return dbtest::rows(smallThumbnails(),
                      "select mediaModifyDate, recordTimestamp, thumbnail from ImageThumbnail "
                      "where fullPath=?",
                      {path});
}

QVector<dbtest::Row> videoRows(const QString& path) {
  return dbtest::rows(videoInfo(),
                      "select id, name, format, rating, resolutionX, resolutionY, duration, "
                      "thumbnail, modifyDate from VideoInfo where fullPath=?",
                      {path});
}

const char* const kUserColumns =
    "select rating, description, lastPlayed, mostPlayed, fIsDeleted, fIsEdited, originalPath, "
    "name from VideoInfo where fullPath=?";

// Gives the video's row what a user would: a rating, a description, play
// counts, the trash and edited flags and an original path.
void setUserColumns(const QString& path) {
  dbtest::rows(videoInfo(),
               "update VideoInfo set rating=5, description='beach day', "
               "lastPlayed='2026-01-02T03:04:05.000', mostPlayed=7, fIsDeleted=1, fIsEdited=1, "
               "originalPath='/originals/a.mp4', name='My beach' where fullPath=?",
               {path});
}

const dbtest::Row kUserValues = {5, "beach day", "2026-01-02T03:04:05.000", 7,
                                 1, 1,           "/originals/a.mp4",        "My beach"};

// Records the files handed to processFile; stops itself at a chosen file.
class RecordingSearch : public SearchFolder {
 public:
  bool processFile(QString& folder, QFileInfo& file, bool online) override {
    seen.append(file.fileName());
    if (seen.size() == stopAt) stop();
    return SearchFolder::processFile(folder, file, online);
  }
  QStringList seen;
  int stopAt = 0;
};

}  // namespace

class TestSearchFolder : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void imageThumbnailIsWrittenOnceAndUpdatedInPlace();
  void newVideoIsStoredAndHandedOver();
  void failedVideoInsertIsNotHandedOver();
  void changedVideoIsRereadKeepsUserColumnsAndIsHandedOver();
  void timeZoneChangeLeavesUnchangedFilesAlone();
  void videoReplacedWholeQuarterHoursLaterIsReread();
  void photoReplacedWholeQuarterHoursLaterGetsNewThumbnail_data();
  void photoReplacedWholeQuarterHoursLaterGetsNewThumbnail();
  void thumbnailMissedWhileUnreadableIsMadeOnceReadable();
  void datesKeepMilliseconds();
  void listingSkipsSubFoldersHiddenAndOtherFiles();
  void fileNameThatIsNotTextIsReported();
  void stopEndsScanAfterCurrentFile();
  void missingFolderScansNothing();
  void onlineModeWritesOnlineTables();
  void gpsTexts();
  void photoWithoutExifDoesNotTakePreviousPhotoTexts();

 private:
  QString folder(const QString& name);
  QTemporaryDir m_dir;
};

void TestSearchFolder::initTestCase() {
  QVERIFY(m_dir.isValid());
  Kel0InitCore();
  ingesttest::useBuildProgramFolder();
  // Creates the tables and opens this thread's connections of both sides.
  getDatabaseService()->Initialize(true);
  getDatabaseService()->Initialize(false);
}

void TestSearchFolder::cleanupTestCase() {
  getDatabaseService()->UnInitialize();
  getDatabaseService()->UnInitialize();
  Kel0UninitCore();
}

QString TestSearchFolder::folder(const QString& name) {
  const QString path = m_dir.filePath(name);
  QDir().mkpath(path);
  return path;
}

void TestSearchFolder::imageThumbnailIsWrittenOnceAndUpdatedInPlace() {
  const QString dir = folder("images");
  const QString path = dir + "/a.jpg";
  QVERIFY(ingesttest::writePicture(path, 400, 300));
  SearchFolder search;
  QVERIFY(search.start(dir, false));
  QVector<dbtest::Row> rows = thumbnailRows(path);
  QCOMPARE(rows.size(), 1);
  QImage thumbnail;
  QVERIFY(thumbnail.loadFromData(rows[0][2].toByteArray(), "BMP"));
  QCOMPARE(thumbnail.size(), QSize(128, 96));
  const QVariant firstStamp = rows[0][1];

  QVERIFY(search.start(dir, false));
  rows = thumbnailRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][1], firstStamp);  // unchanged file: nothing written

  QVERIFY(ingesttest::touch(path, 10));
  QTest::qWait(5);
  QVERIFY(search.start(dir, false));
  rows = thumbnailRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][0].toDateTime(), QFileInfo(path).lastModified());
  QVERIFY(rows[0][1] != firstStamp);
  // Local pictures never get an ImageInfo row through the scan.
  QVERIFY(dbtest::rows(getDatabaseService()->getImageInfoDB()->getDatabasePath(),
                       "select id from ImageInfo where fullPath=?", {path})
              .isEmpty());
}

void TestSearchFolder::newVideoIsStoredAndHandedOver() {
  const QString dir = folder("videos");
  const QString path = dir + "/clip.mp4";
  QVERIFY(videofixture::write(path));
  ingesttest::RecordingLink link;
  SearchFolder search;
  QVERIFY(search.start(dir, false));
  QVector<dbtest::Row> rows = videoRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][1].toString(), QStringLiteral("clip.mp4"));
  QCOMPARE(rows[0][2].toString(), QStringLiteral("mp4"));
  QCOMPARE(rows[0][3].toInt(), 3);
  QCOMPARE(rows[0][4].toInt(), 320);
  QCOMPARE(rows[0][5].toInt(), 240);
  QVERIFY(qAbs(rows[0][6].toInt() - 1000) <= 150);
  QImage thumbnail;
  QVERIFY(thumbnail.loadFromData(rows[0][7].toByteArray(), "BMP"));
  QCOMPARE(thumbnail.size(), QSize(128, 96));
  QCOMPARE(rows[0][8].toDateTime(), QFileInfo(path).lastModified());
  QCOMPARE(link.addedVideos.size(), 1);
  QCOMPARE(link.addedVideos[0].id, rows[0][0].toInt());
  QCOMPARE(link.addedVideos[0].fullPath, path);

  QVERIFY(search.start(dir, false));
  QCOMPARE(videoRows(path).size(), 1);
  QCOMPARE(link.addedVideos.size(), 1);
  QVERIFY(link.updatedVideos.isEmpty());
}

// The collection hears only of videos that are really stored: an item
// without a row id could never be updated or deleted.
void TestSearchFolder::failedVideoInsertIsNotHandedOver() {
  const QString dir = folder("refused");
  const QString path = dir + "/refused.mp4";
  QVERIFY(videofixture::write(path));
  dbtest::rows(videoInfo(),
               "CREATE TRIGGER refuseInsert BEFORE INSERT ON VideoInfo "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ingesttest::RecordingLink link;
  SearchFolder search;
  QVERIFY(search.start(dir, false));
  dbtest::rows(videoInfo(), "DROP TRIGGER refuseInsert");
  QVERIFY(videoRows(path).isEmpty());
  QVERIFY(link.addedVideos.isEmpty());
}

// A changed video gets its new size and picture; what the user gave it (a
// rating, a description, the trash flag ...) stays, in the row and in what
// the collection is handed.
void TestSearchFolder::changedVideoIsRereadKeepsUserColumnsAndIsHandedOver() {
  const QString dir = folder("changed");
  const QString path = dir + "/change.mp4";
  QVERIFY(videofixture::write(path));
  ingesttest::RecordingLink link;
  SearchFolder search;
  QVERIFY(search.start(dir, false));
  const int id = videoRows(path).value(0).value(0).toInt();
  QVERIFY(id > 0);
  setUserColumns(path);

  QVERIFY(ingesttest::rewriteLarger(path));
  QVERIFY(search.start(dir, false));
  const QVector<dbtest::Row> rows = videoRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][0].toInt(), id);
  QCOMPARE(rows[0][4].toInt(), 640);
  QCOMPARE(rows[0][8].toDateTime(), QFileInfo(path).lastModified());
  const dbtest::Row stored = dbtest::rows(videoInfo(), kUserColumns, {path}).value(0);
  for (int i = 0; i < kUserValues.size(); ++i)
    QCOMPARE(stored.value(i).toString(), kUserValues[i].toString());

  QCOMPARE(link.addedVideos.size(), 1);
  QCOMPARE(link.updatedVideos.size(), 1);
  const DBVideoInfo& handed = link.updatedVideos[0];
  QCOMPARE(handed.id, id);
  QCOMPARE(handed.resolutionX, 640);
  QCOMPARE(handed.rating, 5);
  QCOMPARE(handed.description, QStringLiteral("beach day"));
  QCOMPARE(handed.mostPlayed, 7);
  QVERIFY(handed.fIsDeleted);
  QVERIFY(handed.fIsEdited);
  QCOMPARE(handed.originalPath, QStringLiteral("/originals/a.mp4"));
}

// Rows keep local time without an offset; a scan under another time zone
// must still see unchanged files as unchanged: no thumbnail rewritten, no
// rating lost. (A picture written just before its thumbnail was made is
// looked at again once, as a replaced one would be, and keeps its row.)
void TestSearchFolder::timeZoneChangeLeavesUnchangedFilesAlone() {
  const QString dir = folder("timeZones");
  const QString video = dir + "/zone.mp4";
  const QString picture = dir + "/zone.jpg";
  QVERIFY(videofixture::write(video));
  QVERIFY(ingesttest::writePicture(picture, 40, 30));
  ingesttest::RecordingLink link;
  SearchFolder search;
  QVariant stamp;
  {
    TimeZoneScope utc("UTC");
    QVERIFY(search.start(dir, false));
    stamp = thumbnailRows(picture).value(0).value(1);
    QVERIFY(stamp.isValid());
  }
  setUserColumns(video);
  {
    TimeZoneScope tokyo("Asia/Tokyo");
    QVERIFY(search.start(dir, false));
  }
  QCOMPARE(thumbnailRows(picture).value(0).value(1), stamp);
  QVERIFY(link.updatedVideos.isEmpty());
  QCOMPARE(dbtest::rows(videoInfo(), kUserColumns, {video}).value(0).value(0).toInt(), 5);

  // A real change is still seen under the new zone.
  QVERIFY(ingesttest::touch(picture, 10));
  {
    TimeZoneScope tokyo("Asia/Tokyo");
    QVERIFY(search.start(dir, false));
  }
  QVERIFY(thumbnailRows(picture).value(0).value(1) != stamp);
}

// The time comparison forgives a whole shift of time zone; a video replaced
// by another file exactly an hour later looks like such a shift, but its
// size tells it apart: it is read again.
void TestSearchFolder::videoReplacedWholeQuarterHoursLaterIsReread() {
  const QString dir = folder("replaced");
  const QString path = dir + "/replaced.mp4";
  QVERIFY(videofixture::write(path));
  ingesttest::RecordingLink link;
  SearchFolder search;
  QVERIFY(search.start(dir, false));
  const QDateTime first = QFileInfo(path).lastModified();
  const qint64 firstSize = QFileInfo(path).size();

  videofixture::VideoParams other;
  other.width = 640;
  other.height = 360;
  QVERIFY(videofixture::write(path, other));
  QVERIFY(QFileInfo(path).size() != firstSize);
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(first.addSecs(3600), QFileDevice::FileModificationTime));
  }
  QVERIFY(search.start(dir, false));
  const QVector<dbtest::Row> rows = videoRows(path);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows[0][4].toInt(), 640);
  QCOMPARE(dbtest::scalar(videoInfo(), "select fileSize from VideoInfo where fullPath=?", {path})
               .toLongLong(),
           QFileInfo(path).size());
  QCOMPARE(link.updatedVideos.size(), 1);
}

// A picture replaced by another whose time lies whole quarter hours from
// the old one's looks like the old one under a change of time zone, and the
// thumbnail rows keep no size: the new picture still gets its thumbnail.
void TestSearchFolder::photoReplacedWholeQuarterHoursLaterGetsNewThumbnail_data() {
  QTest::addColumn<int>("shiftSeconds");
  QTest::addColumn<bool>("online");
  QTest::newRow("an hour later") << 3600 << false;
  QTest::newRow("a quarter hour earlier") << -900 << false;
  QTest::newRow("online, an hour later") << 3600 << true;
}

void TestSearchFolder::photoReplacedWholeQuarterHoursLaterGetsNewThumbnail() {
  QFETCH(int, shiftSeconds);
  QFETCH(bool, online);
  const QString dir = folder(QStringLiteral("replacedPhoto%1%2").arg(shiftSeconds).arg(online));
  const QString path = dir + "/replaced.jpg";
  DatabaseService* service = getDatabaseService();
  const QString thumbnails =
      online ? service->getOnlineImageThumbnailSmallDB()->getDatabasePath() : smallThumbnails();
  const QString table = online ? "OnlineImageThumbnail" : "ImageThumbnail";
  const auto stored = [&] {
    return dbtest::rows(thumbnails,
                        QStringLiteral("select mediaModifyDate, recordTimestamp, thumbnail from %1 "
                                       "where fullPath=?")
                            .arg(table),
                        {path});
  };
  QVERIFY(ingesttest::writePicture(path, 400, 300));
  SearchFolder search;
  QVERIFY(search.start(dir, online));
  const QDateTime first = QFileInfo(path).lastModified();
  QImage thumbnail;
  QVERIFY(thumbnail.loadFromData(stored().value(0).value(2).toByteArray(), "BMP"));
  QCOMPARE(thumbnail.size(), QSize(128, 96));

  QVERIFY(ingesttest::writePicture(path, 600, 800));
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(first.addSecs(shiftSeconds), QFileDevice::FileModificationTime));
  }
  QVERIFY(search.start(dir, online));
  const QVector<dbtest::Row> rows = stored();
  QCOMPARE(rows.size(), 1);
  QVERIFY(thumbnail.loadFromData(rows[0][2].toByteArray(), "BMP"));
  QCOMPARE(thumbnail.size(), QSize(96, 128));
  QCOMPARE(rows[0][0].toDateTime(), QFileInfo(path).lastModified());

  // Now it is the stored one: the next scan writes nothing.
  const QVariant stamp = rows[0][1];
  QVERIFY(search.start(dir, online));
  QCOMPARE(stored().value(0).value(1), stamp);
}

// A picture that cannot be read at the scan (mode 000) gets a row without
// a thumbnail. Making it readable leaves its time as it was, yet the next
// scan makes the thumbnail.
void TestSearchFolder::thumbnailMissedWhileUnreadableIsMadeOnceReadable() {
  const QString dir = folder("unreadable");
  const QString path = dir + "/locked.jpg";
  QVERIFY(ingesttest::writePicture(path, 40, 30));
  QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
  {
    ingesttest::FileModesHold modes;
    QVERIFY(modes.held());
    QVERIFY(!QFile(path).open(QIODevice::ReadOnly));
    SearchFolder search;
    QVERIFY(search.start(dir, false));
  }
  QVector<dbtest::Row> rows = thumbnailRows(path);
  QCOMPARE(rows.size(), 1);
  QVERIFY(rows[0][2].toByteArray().isEmpty());

  // Still unreadable: the row is left as it is.
  const QVariant stamp = rows[0][1];
  {
    ingesttest::FileModesHold modes;
    SearchFolder search;
    QVERIFY(search.start(dir, false));
  }
  QCOMPARE(thumbnailRows(path).value(0).value(1), stamp);

  const QDateTime modified = QFileInfo(path).lastModified();
  QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  QCOMPARE(QFileInfo(path).lastModified(), modified);
  SearchFolder search;
  QVERIFY(search.start(dir, false));
  rows = thumbnailRows(path);
  QCOMPARE(rows.size(), 1);
  QImage thumbnail;
  QVERIFY(thumbnail.loadFromData(rows[0][2].toByteArray(), "BMP"));
  QCOMPARE(thumbnail.size(), QSize(40, 30));
}

// Dates are stored and compared to the millisecond, so a row written once
// never looks changed to the next scan.
void TestSearchFolder::datesKeepMilliseconds() {
  const QString dir = folder("milliseconds");
  const QString video = dir + "/ms.mp4";
  const QString picture = dir + "/ms.jpg";
  QVERIFY(videofixture::write(video));
  QVERIFY(ingesttest::writePicture(picture, 20, 20));
  const QDateTime when = QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30, 456));
  for (const QString& path : {video, picture}) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
  }
  ingesttest::RecordingLink link;
  SearchFolder search;
  QVERIFY(search.start(dir, false));
  const QString videoDate =
      dbtest::scalar(videoInfo(), "select modifyDate from VideoInfo where fullPath=?", {video})
          .toString();
  const QString pictureDate =
      dbtest::scalar(smallThumbnails(),
                     "select mediaModifyDate from ImageThumbnail where fullPath=?", {picture})
          .toString();
  QVERIFY2(videoDate.endsWith(".456"), qPrintable(videoDate));
  QVERIFY2(pictureDate.endsWith(".456"), qPrintable(pictureDate));
  const QVariant stamp = thumbnailRows(picture).value(0).value(1);

  QVERIFY(search.start(dir, false));
  QCOMPARE(thumbnailRows(picture).value(0).value(1), stamp);
  QVERIFY(link.updatedVideos.isEmpty());
  QCOMPARE(link.addedVideos.size(), 1);
}

void TestSearchFolder::listingSkipsSubFoldersHiddenAndOtherFiles() {
  const QString dir = folder("listing");
  QVERIFY(ingesttest::writePicture(dir + "/b.PNG", 20, 20));
  QVERIFY(ingesttest::writePicture(dir + "/a.jpg", 20, 20));
  QVERIFY(ingesttest::writePicture(dir + "/.hidden.jpg", 20, 20));
  QDir().mkpath(dir + "/sub");
  QVERIFY(ingesttest::writePicture(dir + "/sub/c.jpg", 20, 20));
  QFile notes(dir + "/notes.txt");
  QVERIFY(notes.open(QIODevice::WriteOnly));
  notes.close();
  QFile song(dir + "/song.mp3");
  QVERIFY(song.open(QIODevice::WriteOnly));
  song.close();
  // The camera hides the video it is recording with the hidden attribute.
  const QString recording = dir + "/recording.mp4";
  QVERIFY(videofixture::write(recording));
  QVERIFY(SetFileAttributesW(win32::wptr(recording), FILE_ATTRIBUTE_HIDDEN));
  QCOMPARE(mkfifo(QFile::encodeName(dir + "/pipe.jpg").constData(), 0600), 0);

  RecordingSearch search;
  QVERIFY(search.start(dir, false));
  QCOMPARE(search.seen, QStringList({"a.jpg", "b.PNG", "song.mp3"}));
  QCOMPARE(thumbnailRows(dir + "/a.jpg").size(), 1);
  QVERIFY(thumbnailRows(dir + "/sub/c.jpg").isEmpty());
  QVERIFY(thumbnailRows(dir + "/.hidden.jpg").isEmpty());
  QVERIFY(videoRows(recording).isEmpty());
}

// A file whose name is not valid UTF-8 cannot be named by the listing: it
// is left out, and the log says which folder holds it.
void TestSearchFolder::fileNameThatIsNotTextIsReported() {
  const QString dir = folder("notText");
  QVERIFY(ingesttest::writePicture(dir + "/good.jpg", 20, 20));
  QByteArray picture;
  {
    QBuffer buffer(&picture);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QImage(20, 20, QImage::Format_RGB32).save(&buffer, "JPG");
  }
  const QByteArray badName = QFile::encodeName(dir) + "/bad\xff\xfe.jpg";
  const int fd = ::open(badName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  QVERIFY(fd >= 0);
  QCOMPARE(::write(fd, picture.constData(), size_t(picture.size())), ssize_t(picture.size()));
  ::close(fd);

  QTest::ignoreMessage(QtWarningMsg,
                       QRegularExpression("not catalogued.*" + QRegularExpression::escape(dir) +
                                          ".*not valid UTF-8"));
  RecordingSearch search;
  QVERIFY(search.start(dir, false));
  QCOMPARE(search.seen, QStringList({"good.jpg"}));
  QCOMPARE(dbtest::scalar(smallThumbnails(),
                          "select count(*) from ImageThumbnail where fullPath like ?", {dir + "/%"})
               .toInt(),
           1);
  QCOMPARE(::unlink(badName.constData()), 0);  // Qt cannot name it to remove it
}

void TestSearchFolder::stopEndsScanAfterCurrentFile() {
  const QString dir = folder("stopping");
  for (int i = 1; i <= 5; ++i)
    QVERIFY(ingesttest::writePicture(dir + QStringLiteral("/p%1.jpg").arg(i), 20, 20));
  RecordingSearch search;
  search.stopAt = 2;
  QVERIFY(search.start(dir, false));
  QCOMPARE(search.seen, QStringList({"p1.jpg", "p2.jpg"}));
  QCOMPARE(thumbnailRows(dir + "/p2.jpg").size(), 1);  // the file in hand is finished
  QVERIFY(thumbnailRows(dir + "/p3.jpg").isEmpty());

  search.stopAt = 0;  // a new start begins unstopped, from the first file
  QVERIFY(search.start(dir, false));
  QCOMPARE(search.seen.size(), 2 + 5);
}

void TestSearchFolder::missingFolderScansNothing() {
  RecordingSearch search;
  QVERIFY(search.start(m_dir.filePath("no such folder"), false));
  QVERIFY(search.start(folder("empty"), false));
  QVERIFY(search.seen.isEmpty());
}

void TestSearchFolder::onlineModeWritesOnlineTables() {
  const QString dir = folder("online");
  const QString path = dir + "/web.jpg";
  QVERIFY(ingesttest::writePicture(path, 300, 300));
  ingesttest::RecordingLink link;
  SearchFolder search;
  QVERIFY(search.start(dir, true));
  DatabaseService* service = getDatabaseService();
  const QVector<dbtest::Row> info =
      dbtest::rows(service->getOnlineImageInfoDB()->getDatabasePath(),
                   "select id, mediaModifyDate from OnlineImageInfo where fullPath=?", {path});
  QCOMPARE(info.size(), 1);
  QCOMPARE(info[0][1].toDateTime(), QFileInfo(path).lastModified());
  QCOMPARE(dbtest::rows(service->getOnlineImageThumbnailSmallDB()->getDatabasePath(),
                        "select id from OnlineImageThumbnail where fullPath=?", {path})
               .size(),
           1);
  QVERIFY(thumbnailRows(path).isEmpty());
  QCOMPARE(link.addedOnlinePhotos.size(), 1);
  QCOMPARE(link.addedOnlinePhotos[0].id, info[0][0].toInt());

  QVERIFY(search.start(dir, true));
  QCOMPARE(link.addedOnlinePhotos.size(), 1);
}

void TestSearchFolder::gpsTexts() {
  const QString path = m_dir.filePath("gps.jpg");
  QVERIFY(ingesttest::writeGpsPhoto(path));
  QString latitude = "keep";
  QString longitude = "keep";
  QString altitude = "keep";
  SearchFolder search;
  search.LoadPhotoGPSInfo(path, latitude, longitude, altitude);
  QVERIFY2(latitude.startsWith("47") && latitude.endsWith("N"), qPrintable(latitude));
  QVERIFY2(longitude.startsWith("122") && longitude.endsWith("W"), qPrintable(longitude));
  QVERIFY2(altitude.startsWith("56"), qPrintable(altitude));
}

// A picture without EXIF data must not pick up the texts of the picture
// read before it.
void TestSearchFolder::photoWithoutExifDoesNotTakePreviousPhotoTexts() {
  const QString gps = m_dir.filePath("first.jpg");
  QVERIFY(ingesttest::writeGpsPhoto(gps));
  const QString plain = m_dir.filePath("plain.jpg");
  QVERIFY(ingesttest::writePicture(plain, 40, 30));
  SearchFolder search;
  QString latitude, longitude, altitude;
  search.LoadPhotoGPSInfo(gps, latitude, longitude, altitude);
  QVERIFY(!latitude.isEmpty());
  QString plainLatitude = "keep";
  QString plainLongitude = "keep";
  QString plainAltitude = "keep";
  search.LoadPhotoGPSInfo(plain, plainLatitude, plainLongitude, plainAltitude);
  QCOMPARE(plainLatitude, QStringLiteral("keep"));
  QCOMPARE(plainLongitude, QStringLiteral("keep"));
  QCOMPARE(plainAltitude, QStringLiteral("keep"));
}

QTEST_MAIN(TestSearchFolder)
#include "test_search_folder.moc"
