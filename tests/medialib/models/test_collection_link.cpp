// The scan's hand-over into the photo and video collections.
#include <QtTest>

#include "ModelCollectionLink.h"
#include "ModelTestSupport.h"
#include "OrvPhotoFiles.h"
#include "OrvVideoFiles.h"

class TestCollectionLink : public QObject {
  Q_OBJECT

private slots:
  void handOverReachesCollections()
  {
    OrvPhotoFiles photos;
    OrvVideoFiles videos;
    ModelCollectionLink link(&photos, &videos);
    LibraryCollectionLink::install(&link);
    QSignalSpy photoAdded(&photos, &OrvPhotoFiles::photoFileAdded);
    QSignalSpy videoUpdated(&videos, &OrvVideoFiles::photoFileUpdated);

    DBImageInfo photo = modeltest::photoRow("/p/a.jpg");
    photo.id = 4;
    QVERIFY(LibraryCollectionLink::withLink(
        [&](LibraryCollectionLink& l) { return l.addPhoto(photo); }));
    QCOMPARE(photoAdded.count(), 1);
    QCOMPARE(photos.getPhotoFile(0)->m_dbImageInfo.id, 4);

    DBVideoInfo video;
    video.id = 9;
    video.fullPath = "/v/a.avi";
    video.thumbnail = modeltest::bmpBytes(8, 8);
    QVERIFY(LibraryCollectionLink::withLink(
        [&](LibraryCollectionLink& l) { return l.addVideo(video); }));
    video.name = "renamed";
    QVERIFY(LibraryCollectionLink::withLink(
        [&](LibraryCollectionLink& l) { return l.updateVideo(video); }));
    QCOMPARE(videoUpdated.count(), 1);
    QCOMPARE(videos.getPhotoFile(0)->m_dbVideoInfo.name, QString("renamed"));

    DBOnlineImageInfo online;
    QVERIFY(!LibraryCollectionLink::withLink(
        [&](LibraryCollectionLink& l) { return l.addOnlinePhoto(online); }));
    LibraryCollectionLink::install(nullptr);
  }

  void missingCollectionReportsFalse()
  {
    ModelCollectionLink link(nullptr, nullptr);
    DBImageInfo photo;
    DBVideoInfo video;
    QVERIFY(!link.addPhoto(photo));
    QVERIFY(!link.updatePhoto(photo));
    QVERIFY(!link.addVideo(video));
    QVERIFY(!link.updateVideo(video));
  }
};

QTEST_MAIN(TestCollectionLink)
#include "test_collection_link.moc"
