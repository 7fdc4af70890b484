// The scan's hand-over into the photo, online photo and video collections,
// directly and through the link the service root installs.
#include <KelCore.h>
#include <windows.h>

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "DatabaseService.h"
#include "models/ModelCollectionLink.h"
#include "ModelTestSupport.h"
#include "OrvPhotoFiles.h"
#include "OrvPhotoOnlineFiles.h"
#include "OrvVideoFiles.h"
#include "SearchFolder.h"
#include "Tolvane.h"

namespace {

// The last test expects false once the root has removed the link, even for a callback that returns
// true, so withLink yields the callback's result only while a link is installed.
template <typename F>
bool throughLink(F f) {
  return LibraryCollectionLink::withLink(f);
}

}  // namespace

class TestCollectionLink : public QObject {
  Q_OBJECT

 private slots:
  // The scan test writes pictures and rows: the imaging core, the build's
  // program folder and this thread's connections of both sides.
  void initTestCase() {
    Kel0InitCore();
    win32::setProgramPathOverride(qEnvironmentVariable("ZELO_BIN_DIR") +
                                  QStringLiteral("/ZeloCamera"));
    // One call per flag opens both sides of the service; cleanupTestCase balances them with one
    // UnInitialize each.
    getDatabaseService()->Initialize(true);
    getDatabaseService()->Initialize(false);
  }

  void cleanupTestCase() {
    getDatabaseService()->UnInitialize();
    // Both sides are closed before the imaging core goes, the reverse of the order initTestCase
    // set them up.
    getDatabaseService()->UnInitialize();
    Kel0UninitCore();
  }

  void handOverReachesCollections() {
    OrvPhotoFiles photos;
    OrvPhotoOnlineFiles onlinePhotos;
    OrvVideoFiles videos;
    ModelCollectionLink link(&photos, &onlinePhotos, &videos);
    // The installed link points at collections local to this slot, so it is removed again with
    // install(nullptr) before they go out of scope on return.
    LibraryCollectionLink::install(&link);
    QSignalSpy photoAdded(&photos, &OrvPhotoFiles::photoFileAdded);
    QSignalSpy onlineAdded(&onlinePhotos, &OrvPhotoOnlineFiles::photoOnlineFileAdded);
    QSignalSpy onlineUpdated(&onlinePhotos, &OrvPhotoOnlineFiles::photoOnlineFileUpdated);
    QSignalSpy videoUpdated(&videos, &OrvVideoFiles::photoFileUpdated);

    DBImageInfo photo = modeltest::photoRow("/p/a.jpg");
    // A non-zero id lets the check below show that the row reached slot 0 of the photo collection
    // unchanged.
    photo.id = 4;
    QVERIFY(throughLink([&](LibraryCollectionLink& l) { return l.addPhoto(photo); }));
    QCOMPARE(photoAdded.count(), 1);
    QCOMPARE(photos.getPhotoFile(0)->m_dbImageInfo.id, 4);

    DBOnlineImageInfo online;
    online.id = 6;
    online.fullPath = "/web/a.jpg";
    QVERIFY(throughLink([&](LibraryCollectionLink& l) { return l.addOnlinePhoto(online); }));
    QCOMPARE(onlineAdded.count(), 1);
    // The second call uses the same id 6 with a new name, so the update must replace the entry in
    // place: one added signal, one updated signal, a count of 1 and the new name at index 0.
    online.name = "renamed";
    QVERIFY(throughLink([&](LibraryCollectionLink& l) { return l.updateOnlinePhoto(online); }));
    QCOMPARE(onlineUpdated.count(), 1);
    QCOMPARE(onlinePhotos.photoOnlineFilesCount(), 1);
    QCOMPARE(onlinePhotos.getPhotoOnlineFile(0)->m_dbOnlineImageInfo.id, 6);
    QCOMPARE(onlinePhotos.getPhotoOnlineFile(0)->m_dbOnlineImageInfo.name, QString("renamed"));

    DBVideoInfo video;
    video.id = 9;
    video.fullPath = "/v/a.avi";
    video.thumbnail = modeltest::bmpBytes(8, 8);
    QVERIFY(throughLink([&](LibraryCollectionLink& l) { return l.addVideo(video); }));
    video.name = "renamed";
    // Only the update signal is watched for videos; the renamed row must still sit at index 0.
    QVERIFY(throughLink([&](LibraryCollectionLink& l) { return l.updateVideo(video); }));
    QCOMPARE(videoUpdated.count(), 1);
    QCOMPARE(videos.getPhotoFile(0)->m_dbVideoInfo.name, QString("renamed"));
    LibraryCollectionLink::install(nullptr);
  }

  void missingCollectionReportsFalse() {
    // Called directly on the link, with no install, so the shown code gives no collection to any
    // call; every add and update must report false.
    ModelCollectionLink link(nullptr, nullptr, nullptr);
    DBImageInfo photo;
    DBOnlineImageInfo online;
    DBVideoInfo video;
    QVERIFY(!link.addPhoto(photo));
    QVERIFY(!link.updatePhoto(photo));
    QVERIFY(!link.addOnlinePhoto(online));
    QVERIFY(!link.updateOnlinePhoto(online));
    QVERIFY(!link.addVideo(video));
    QVERIFY(!link.updateVideo(video));
  }

  void scannedOnlinePhotoReachesRootCollection() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("web.jpg");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // A real 40 by 30 picture is written, since the scan below reads the folder's files from disk.
    QVERIFY(picture.save(path));

    Tolvane* root = getTolvane();
    root->Initialize(true);
    OrvPhotoOnlineFiles* onlinePhotos = root->getOrvPhotoOnlineFiles();
    QSignalSpy added(onlinePhotos, &OrvPhotoOnlineFiles::photoOnlineFileAdded);
    SearchFolder search;
    QVERIFY(search.start(dir.path(), true));
    // The scanned file is expected in the root's online photo collection, stored with its absolute
    // path and with a positive database id.
    QCOMPARE(added.count(), 1);
    QCOMPARE(onlinePhotos->photoOnlineFilesCount(), 1);
    OrvPhotoOnlineFile* stored = onlinePhotos->getPhotoOnlineFile(0);
    QCOMPARE(stored->getFullPath(), QFileInfo(path).absoluteFilePath());
    QVERIFY(stored->m_dbOnlineImageInfo.id > 0);

    root->UnInitialize();  // removes the link: a later scan reaches nothing
    QVERIFY(!throughLink([](LibraryCollectionLink&) { return true; }));
  }
};

QTEST_MAIN(TestCollectionLink)
#include "test_collection_link.moc"
