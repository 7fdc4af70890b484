// Defaults and copies of the row records.
#include <QtTest>

#include "DBAddressInfo.h"
#include "DBAlbumInfo.h"
#include "DBImageInfo.h"
#include "DBOnlineAlbumInfo.h"
#include "DBOnlineImageInfo.h"
#include "DBVideoInfo.h"
#include "DBVideoPlayListInfo.h"
#include "DBVideoPlayListMappingInfo.h"

class TestDbRecords : public QObject {
  Q_OBJECT

private slots:
  void photoRowsStartUnstoredWithRatingThreeAndNoPosition();
  void addressStartsWithNoPosition();
  void albumsStartWithRatingThreeAndNoSlideShowChoice();
  void videoRowsStartWholeFileWithRatingZero();
  void videoCopiesCarryTheBaseIntegers();
};

void TestDbRecords::photoRowsStartUnstoredWithRatingThreeAndNoPosition()
{
  const DBImageInfo local;
  QCOMPARE(local.id, 0);
  QCOMPARE(local.mediaRating, 3);
  QCOMPARE(local.latitude, 10000.0);
  QCOMPARE(local.longitude, 10000.0);
  QCOMPARE(local.altitude, -10000000.0);
  QCOMPARE(local.fileSize, qint64(0));
  QVERIFY(!local.fIsDeleted && !local.fIsPhotoRoll && !local.fIsLocalLost);
  QVERIFY(local.fullPath.isNull() && local.mediaModifyDate.isNull());

  const DBOnlineImageInfo online;
  QCOMPARE(online.mediaRating, 3);
  QCOMPARE(online.latitude, 10000.0);
  QCOMPARE(online.longitude, 10000.0);
  QCOMPARE(online.altitude, -10000000.0);
}

void TestDbRecords::addressStartsWithNoPosition()
{
  const DBAddressInfo address;
  QCOMPARE(address.count, 0);
  QCOMPARE(address.latitude, 10000.0);
  QCOMPARE(address.longitude, 10000.0);
  QCOMPARE(address.altitude, -10000000.0);
}

void TestDbRecords::albumsStartWithRatingThreeAndNoSlideShowChoice()
{
  const DBAlbumInfo album;
  QCOMPARE(album.albumRating, 3);
  QCOMPARE(album.ssDuration, -1);
  QCOMPARE(album.ssColor, -1);
  QCOMPARE(album.ssTransition, -1);
  QCOMPARE(album.ssMusicCount, 0);
  QVERIFY(!album.ssFIsMusicOn && !album.ssFIsRepeated && !album.ssFIsShuffled);
  QCOMPARE(DBOnlineAlbumInfo().albumRating, 3);
}

void TestDbRecords::videoRowsStartWholeFileWithRatingZero()
{
  const DBVideoInfo video;
  QCOMPARE(video.id, 0);
  QCOMPARE(video.markIn, -1);
  QCOMPARE(video.markOut, -1);
  QCOMPARE(video.rating, 0);
  QCOMPARE(DBVideoPlayListInfo().rating, 0);
  QCOMPARE(DBVideoPlayListMappingInfo().fileID, 0);
}

void TestDbRecords::videoCopiesCarryTheBaseIntegers()
{
  DBVideoInfo video;
  video.reserved1 = 7;
  video.reserved2 = 8;
  video.id = 9;
  video.fullPath = QStringLiteral("/v/a.mp4");
  video.markIn = 100;

  const DBVideoInfo copy(video);
  DBVideoInfo assigned;
  assigned = video;
  for (const DBVideoInfo& other : {copy, assigned}) {
    QCOMPARE(other.reserved1, 7);
    QCOMPARE(other.reserved2, 8);
    QCOMPARE(other.id, 9);
    QCOMPARE(other.fullPath, video.fullPath);
    QCOMPARE(other.markIn, 100);
  }
}

QTEST_GUILESS_MAIN(TestDbRecords)
#include "test_db_records.moc"
