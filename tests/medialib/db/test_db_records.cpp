// Defaults of the row records, and a video row's way through the catalogue.
#include <QtTest>

#include "DBAddressInfo.h"
#include "DBAlbumInfo.h"
#include "DBImageInfo.h"
#include "DBOnlineAlbumInfo.h"
#include "DBOnlineImageInfo.h"
#include "DBVideoInfo.h"
#include "DBVideoPlayListInfo.h"
#include "DBVideoPlayListMappingInfo.h"
#include "DatabaseService.h"
#include "OrvVideoFiles.h"
#include "VideoInfoDB.h"

// Each slot builds default records or one round trip and compares them with fixed values, so a
// changed constructor default or a dropped column fails here.
class TestDbRecords : public QObject {
  Q_OBJECT

 private slots:
  void photoRowsStartUnstoredWithRatingThreeAndNoPosition();
  void addressStartsWithNoPosition();
  void albumsStartWithRatingThreeAndNoSlideShowChoice();
  void videoRowsStartWholeFileWithRatingZero();
  void videoRowCarriesEveryFieldThroughTheCatalogue();
};

// Reads only default-constructed records; nothing touches the catalogue.
void TestDbRecords::photoRowsStartUnstoredWithRatingThreeAndNoPosition() {
  const DBImageInfo local;
  QCOMPARE(local.id, 0);
  QCOMPARE(local.mediaRating, 3);
  // The test expects these exact values as the constructor's position defaults, so code that
  // compares against them must change along with the records.
  QCOMPARE(local.latitude, 10000.0);
  QCOMPARE(local.longitude, 10000.0);
  QCOMPARE(local.altitude, -10000000.0);
  QCOMPARE(local.fileSize, qint64(0));
  QVERIFY(!local.fIsDeleted && !local.fIsPhotoRoll && !local.fIsLocalLost);
  // isNull rather than isEmpty: a default QString or QDateTime is null, which differs from one set
  // to an empty value.
  QVERIFY(local.fullPath.isNull() && local.mediaModifyDate.isNull());

  // The online photo record has to match the local record's rating and position defaults, so the
  // two constructors must stay in step.
  const DBOnlineImageInfo online;
  QCOMPARE(online.mediaRating, 3);
  QCOMPARE(online.latitude, 10000.0);
  QCOMPARE(online.longitude, 10000.0);
  QCOMPARE(online.altitude, -10000000.0);
}

void TestDbRecords::addressStartsWithNoPosition() {
  const DBAddressInfo address;
  QCOMPARE(address.count, 0);
  QCOMPARE(address.latitude, 10000.0);
  QCOMPARE(address.longitude, 10000.0);
  QCOMPARE(address.altitude, -10000000.0);
}

void TestDbRecords::albumsStartWithRatingThreeAndNoSlideShowChoice() {
  const DBAlbumInfo album;
  QCOMPARE(album.albumRating, 3);
  // The three slide-show choices default to -1, while the music count and the three music flags
  // default to zero or false.
  QCOMPARE(album.ssDuration, -1);
  QCOMPARE(album.ssColor, -1);
  QCOMPARE(album.ssTransition, -1);
  QCOMPARE(album.ssMusicCount, 0);
  QVERIFY(!album.ssFIsMusicOn && !album.ssFIsRepeated && !album.ssFIsShuffled);
  QCOMPARE(DBOnlineAlbumInfo().albumRating, 3);
}

void TestDbRecords::videoRowsStartWholeFileWithRatingZero() {
  const DBVideoInfo video;
  QCOMPARE(video.id, 0);
  // Both marks default to -1.
  QCOMPARE(video.markIn, -1);
  QCOMPARE(video.markOut, -1);
  QCOMPARE(video.rating, 0);
  QCOMPARE(DBVideoPlayListInfo().rating, 0);
  QCOMPARE(DBVideoPlayListMappingInfo().fileID, 0);
}

namespace {

// A video row whose every field differs from its default.
DBVideoInfo everyFieldSet() {
  // Each assignment must differ from the DBVideoInfo() default; the test checks this field by
  // field before it touches the catalogue.
  DBVideoInfo video;
  video.reserved1 = 7;
  video.reserved2 = 8;
  video.id = 9;
  video.name = QStringLiteral("walk");
  video.description = QStringLiteral("by the sea");
  video.fullPath = QStringLiteral("/v/a.mp4");
  // 1 << 40 does not fit in 32 bits, so a column or conversion that narrows the size to int would
  // show up as a mismatch.
  video.fileSize = qint64(1) << 40;
  video.format = QStringLiteral("mp4");
  // The time carries 6 ms, so storing it at whole-second precision would change the value.
  video.createDate = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
  // Each date is a different number of days from createDate, so two date columns swapped on read
  // or write would not compare equal.
  video.accessDate = video.createDate.addDays(1);
  video.modifyDate = video.createDate.addDays(2);
  video.rating = 5;
  video.resolutionX = 1920;
  video.resolutionY = 1080;
  video.duration = 12345;
  video.aspectRatioX = 16;
  video.aspectRatioY = 9;
  video.artist = QStringLiteral("Ada Quill");
  video.genre = QStringLiteral("home");
  video.thumbnail = QByteArray("BM thumbnail");
  video.year = 2026;
  video.lastPlayed = video.createDate.addDays(3);
  video.mostPlayed = 4;
  video.fIsDeleted = true;
  video.fIsEdited = true;
  video.originalPath = QStringLiteral("/v/original.mp4");
  video.fIsCaptured = true;
  video.markIn = 100;
  video.markOut = 200;
  return video;
}

// The fields of a video row in order, as text, for comparing whole rows.
QStringList fieldsOf(const DBVideoInfo& v) {
  QStringList fields;
  // The order here is the index the test reports on failure, for example index 6 is fileSize;
  // every value goes through QVariant::toString, so rows compare as lists of text.
  for (const QVariant& value :
       {QVariant(v.reserved1),    QVariant(v.reserved2),    QVariant(v.id),
        QVariant(v.name),         QVariant(v.description),  QVariant(v.fullPath),
        QVariant(v.fileSize),     QVariant(v.format),       QVariant(v.createDate),
        QVariant(v.accessDate),   QVariant(v.modifyDate),   QVariant(v.rating),
        QVariant(v.resolutionX),  QVariant(v.resolutionY),  QVariant(v.duration),
        QVariant(v.aspectRatioX), QVariant(v.aspectRatioY), QVariant(v.artist),
        QVariant(v.genre),        QVariant(v.thumbnail),    QVariant(v.year),
        QVariant(v.lastPlayed),   QVariant(v.mostPlayed),   QVariant(v.fIsDeleted),
        QVariant(v.fIsEdited),    QVariant(v.originalPath), QVariant(v.fIsCaptured),
        QVariant(v.markIn),       QVariant(v.markOut)})
    fields << value.toString();
  return fields;
}

}  // namespace

// Every field of a video row survives the catalogue: written by the table
// class, read back by the collection's load into its own copy. Every field
// is set away from its default, so a column left out on either side shows.
// The base's reserved integers are no columns.
void TestDbRecords::videoRowCarriesEveryFieldThroughTheCatalogue() {
  DBVideoInfo video = everyFieldSet();
  // The defaults are computed from a fresh record, so adding a field to the record without setting
  // it in everyFieldSet fails at that field's index.
  const QStringList defaults = fieldsOf(DBVideoInfo());
  for (int i = 0; i < defaults.size(); ++i)
    QVERIFY2(fieldsOf(video)[i] != defaults[i], qPrintable(QString::number(i)));

  DatabaseService* service = getDatabaseService();
  // false opens the video side only.
  service->Initialize(false);
  QVERIFY(service->getVideoInfoDB()->insertRecord(&video));
  QVERIFY(video.id > 0);
  // fIsDeleted is set on the row, and the read-back goes through the trash-can load of the video
  // collection, not through the table class.
  OrvVideoFiles trash;
  trash.loadTrashCan();
  QCOMPARE(trash.photoFilesCount(), 1);
  // The record is copied out before UnInitialize closes the connections the collection read
  // through.
  DBVideoInfo loaded = trash.getPhotoFile(0)->m_dbVideoInfo;
  service->UnInitialize();
  // The reserved integers are not stored, so they are copied over before the whole rows are
  // compared.
  loaded.reserved1 = video.reserved1;
  loaded.reserved2 = video.reserved2;
  QCOMPARE(fieldsOf(loaded), fieldsOf(video));
}

// Runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDbRecords)
#include "test_db_records.moc"
