// The service root's start and stop: which models each side creates, the
// browse-result model's first type, and deletion.
#include "OrvPhotoFiles.h"
#include "OrvUPnPFiles.h"
#include "OrvVideoFiles.h"
#include "Tolvane.h"

#include <QtTest>

class TestServiceRoot : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs cleanup after every test function, so each test starts from a root with no
  // models, which the first null check of the photo test relies on.
  void cleanup() { getTolvane()->UnInitialize(); }
  void photoSideCreatesPhotoModelsOnce();
  void videoSideCreatesOnlyVideoModels();
  void browseModelKeepsItsFirstType();
  void unInitializeLeavesNothing();
  void copySharesModels();
};

void TestServiceRoot::photoSideCreatesPhotoModelsOnce() {
  Tolvane* root = getTolvane();
  QVERIFY(!root->getOrvPhotoFiles());
  root->Initialize(true);
  OrvPhotoFiles* photos = root->getOrvPhotoFiles();
  QVERIFY(photos);
  QVERIFY(root->getDeletedPhotoFiles());
  // The deleted-photo model is a second object, not the photo-file model under another getter.
  QVERIFY(root->getDeletedPhotoFiles() != photos);
  QVERIFY(root->getOrvPhotoAlbums() && root->getOrvPhotoOnlineFiles() &&
          root->getOrvPhotoOnlineAlbums());
  QVERIFY(root->getOrvPeople() && root->getOrvPeoples() && root->getOrvPeopleGroups());
  QVERIFY(root->getOrvImageFaceInfo() && root->getOrvPhotoTags() && root->getOrvPhotoAddresses());
  QVERIFY(root->getOrvUPnPServers());
  // Initialize(true) builds the photo side and the UPnP server list but leaves the video models
  // null.
  QVERIFY(!root->getOrvVideoFiles());
  // A second Initialize on the same side keeps the models it already has; the pointer comparison
  // below fails if they are rebuilt.
  root->Initialize(true);
  QCOMPARE(root->getOrvPhotoFiles(), photos);
}

void TestServiceRoot::videoSideCreatesOnlyVideoModels() {
  Tolvane* root = getTolvane();
  root->Initialize(false);
  QVERIFY(root->getOrvVideoFiles());
  QVERIFY(root->getOrvVideoPlaylists());
  QVERIFY(root->getOrvUPnPServers());
  QVERIFY(!root->getOrvPhotoFiles());
  QVERIFY(!root->getOrvPhotoTags());
}

void TestServiceRoot::browseModelKeepsItsFirstType() {
  Tolvane* root = getTolvane();
  // With no Initialize since cleanup, this first call still returns a model, and the media type
  // passed now fixes its temporary folder.
  OrvUPnPFiles* images = root->getOrvUPnPFiles(MEDIA_ITEM_IMAGE);
  QVERIFY(images);
  // A later call with another type returns the same model and does not change its type.
  QCOMPARE(root->getOrvUPnPFiles(MEDIA_ITEM_VIDEO), images);
  QVERIFY(images->temporaryFolder().endsWith("/OrvImage/"));
  root->UnInitialize();
  // After UnInitialize the model is made again, so the type passed here takes effect.
  OrvUPnPFiles* videos = root->getOrvUPnPFiles(MEDIA_ITEM_VIDEO);
  QVERIFY(videos->temporaryFolder().endsWith("/OrvVideo/"));
}

void TestServiceRoot::unInitializeLeavesNothing() {
  Tolvane* root = getTolvane();
  root->Initialize(false);
  // Both sides are started one after the other, so UnInitialize must delete the models of each.
  root->Initialize(true);
  root->UnInitialize();
  QVERIFY(!root->getOrvVideoFiles());
  QVERIFY(!root->getOrvVideoPlaylists());
  QVERIFY(!root->getOrvUPnPServers());
  QVERIFY(!root->getOrvPhotoFiles());
  QVERIFY(!root->getOrvPhotoAlbums());
  // A second UnInitialize on an emptied root must do no harm.
  root->UnInitialize();  // nothing left to delete
}

void TestServiceRoot::copySharesModels() {
  getTolvane()->Initialize(true);
  // The copy holds the same model pointers as the root rather than new models.
  const Tolvane copy(*getTolvane());
  QCOMPARE(copy.getOrvPhotoFiles(), getTolvane()->getOrvPhotoFiles());
  QCOMPARE(copy.getOrvPhotoTags(), getTolvane()->getOrvPhotoTags());
}

QTEST_MAIN(TestServiceRoot)
#include "test_service_root.moc"
