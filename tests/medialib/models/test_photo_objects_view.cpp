// The mixed photo view: arrival order, kinds, updates, duplicates, focus,
// selection and its memory window.
#include <QtTest>

#include "DatabaseService.h"
#include "OrvPhotoObjectsSort.h"
#include "OrvPhotoOnlineAlbum.h"
#include "OrvPhotoOnlineFiles.h"

namespace {

// Sets only the row id, because the view matches entries by kind and row id.
OrvPhotoFile photo(int id) {
  OrvPhotoFile item;
  item.m_dbImageInfo.id = id;
  return item;
}

// Gives each id its own full path alongside the row id.
OrvPhotoOnlineFile onlinePhoto(int id) {
  OrvPhotoOnlineFile item;
  item.m_dbOnlineImageInfo.id = id;
  item.m_dbOnlineImageInfo.fullPath = QStringLiteral("/web/%1.jpg").arg(id);
  return item;
}

// The host's wiring of the online photo collection to the view.
void connectOnlinePhotos(OrvPhotoOnlineFiles& photos, OrvPhotoObjectsSort& view) {
  // The added, updated and deleted signals of the collection drive the view's matching slots, so
  // the view follows the collection without direct calls.
  QObject::connect(&photos, &OrvPhotoOnlineFiles::photoOnlineFileAdded, &view,
                   &OrvPhotoObjectsSort::addPhotoOnlineFile);
  QObject::connect(&photos, &OrvPhotoOnlineFiles::photoOnlineFileUpdated, &view,
                   &OrvPhotoObjectsSort::updatePhotoOnlineFile);
  QObject::connect(&photos, &OrvPhotoOnlineFiles::photoOnlineFileDeleted, &view,
                   &OrvPhotoObjectsSort::deletePhotoOnlineFile);
}

// These overloads let the template below add either item kind under one name. The index argument
// does not decide where an entry lands: kindsInArrivalOrder passes 5 and 0 and still gets arrival
// order.
void addToView(OrvPhotoObjectsSort& view, OrvPhotoFile* item) { view.addPhotoFile(0, item); }

void addToView(OrvPhotoObjectsSort& view, OrvPhotoOnlineFile* item) {
  view.addPhotoOnlineFile(0, item);
}

// Fills a view with entries items whose Mini thumbnail was asked, looks at
// entry 90, sweeps once and counts the items that released their thumbnails.
template <typename Item>
int releasedBySweep(int entries) {
  // The vector is never resized after this line, so the pointers handed to the view stay valid.
  // getPixmapRecent sets Mini as the last size even with no row, so an item counts as released
  // only if the sweep reset it to NoSize.
  QVector<Item> items(entries);
  OrvPhotoObjectsSort view(nullptr);
  for (Item& item : items) {
    item.getPixmapRecent();  // last size becomes Mini
    addToView(view, &item);
  }
  // Asking for entry 90 places the centre of the memory window. With 100 entries, the 65 entries 0
  // to 64 in front of the window are released; with 50 entries nothing is.
  view.getOrvViewPhotoObject(90);
  view.saveMemory();
  int count = 0;
  // The comparison adds 1 for each item left at NoSize and 0 for every other item.
  for (Item& item : items) count += item.lastSize() == Item::NoSize;
  return count;
}

}  // namespace

class TestPhotoObjectsView : public QObject {
  Q_OBJECT

 private slots:
  // The memory-window test asks the thumbnail tables.
  void initTestCase() { getDatabaseService()->Initialize(true); }
  // Closes the connection opened in initTestCase.
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }

  // Each of the four kinds is told apart by its pair of isFile and isOnline flags, and entries
  // keep arrival order whatever index is passed. An online file is not a local file, so
  // getOrvPhotoFile gives null for it. The adds leave an update pending.
  void kindsInArrivalOrder() {
    OrvPhotoFile a = photo(1);
    OrvPhotoAlbum album(nullptr);
    OrvPhotoOnlineFile online = onlinePhoto(1);
    OrvPhotoOnlineAlbum onlineAlbum(nullptr);
    OrvPhotoObjectsSort view(nullptr);
    QSignalSpy added(&view, &OrvPhotoObjectsSort::photoObjectAdded);
    view.addPhotoFile(5, &a);
    view.addPhotoAlbum(0, &album);
    view.addPhotoOnlineFile(0, &online);
    view.addPhotoOnlineAlbum(0, &onlineAlbum);
    QCOMPARE(view.photoObjectsCount(), 4);
    QCOMPARE(added.count(), 4);
    OrvViewPhotoObject* first = view.getOrvViewPhotoObject(0);
    QVERIFY(first->isFile() && !first->isOnline());
    QCOMPARE(first->getOrvPhotoFile(), &a);
    OrvViewPhotoObject* second = view.getOrvViewPhotoObject(1);
    QVERIFY(!second->isFile() && !second->isOnline());
    QCOMPARE(second->getOrvPhotoAlbum(), &album);
    OrvViewPhotoObject* third = view.getOrvViewPhotoObject(2);
    QVERIFY(third->isFile() && third->isOnline());
    QVERIFY(!third->getOrvPhotoFile());
    QCOMPARE(third->getOrvPhotoOnlineFile(), &online);
    OrvViewPhotoObject* fourth = view.getOrvViewPhotoObject(3);
    QVERIFY(!fourth->isFile() && fourth->isOnline());
    QCOMPARE(fourth->getOrvPhotoOnlineAlbum(), &onlineAlbum);
    QVERIFY(view.ifNeedUpdate());
  }

  // The album at entry 0 shares row id 1 but is another kind, so only the photo at entry 1
  // matches. A different object with the same row id counts as a match, while id 2 sends no
  // signal.
  void updatesMatchKindAndRowId() {
    OrvPhotoFile a = photo(1), sameRow = photo(1), stranger = photo(2);
    OrvPhotoAlbum album(nullptr);
    album.m_dbAlbumInfo.id = 1;  // same id, other kind
    OrvPhotoObjectsSort view(nullptr);
    view.addPhotoAlbum(0, &album);
    view.addPhotoFile(0, &a);
    QSignalSpy updated(&view, &OrvPhotoObjectsSort::photoObjectUpdated);
    view.updatePhotoFile(9, &stranger);
    QCOMPARE(updated.count(), 0);
    view.updatePhotoFile(9, &sameRow);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated[0][0].value<OrvViewPhotoObject*>(), view.getOrvViewPhotoObject(1));
  }

  // The collection hands the view its stored copies on add and update but
  // the caller's own item on delete: entries are found by row id.
  void onlinePhotosFollowTheirCollectionByRowId() {
    // Entries are local 7, online 7 and online 8. Updating with a separate object of id 8 updates
    // entry 2. Deleting online id 7 leaves the local photo with id 7 in place. Id 9, which is not
    // shown, changes nothing through the collection or the view.
    OrvPhotoOnlineFiles photos;
    OrvPhotoObjectsSort view(nullptr);
    connectOnlinePhotos(photos, view);
    OrvPhotoFile local = photo(7);  // same id, other kind
    view.addPhotoFile(0, &local);
    for (int id : {7, 8}) {
      OrvPhotoOnlineFile item = onlinePhoto(id);
      QVERIFY(photos.addPhotoOnlineFile(&item));
    }
    QCOMPARE(view.photoObjectsCount(), 3);

    QSignalSpy updated(&view, &OrvPhotoObjectsSort::photoObjectUpdated);
    OrvPhotoOnlineFile renamed = onlinePhoto(8);
    renamed.m_dbOnlineImageInfo.name = QStringLiteral("renamed");
    photos.updatePhotoOnlineFile(&renamed);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated[0][0].value<OrvViewPhotoObject*>(), view.getOrvViewPhotoObject(2));

    QSignalSpy deleted(&view, &OrvPhotoObjectsSort::photoObjectDeleted);
    OrvPhotoOnlineFile gone = onlinePhoto(7);
    photos.deletePhotoOnlineFile(&gone);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(view.photoObjectsCount(), 2);
    QCOMPARE(view.getOrvViewPhotoObject(0)->getOrvPhotoFile(), &local);
    QCOMPARE(view.getOrvViewPhotoObject(1)->getOrvPhotoOnlineFile()->m_dbOnlineImageInfo.id, 8);

    OrvPhotoOnlineFile stranger = onlinePhoto(9);
    photos.deletePhotoOnlineFile(&stranger);
    view.updatePhotoOnlineFile(0, &stranger);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(updated.count(), 1);
  }

  // The album with id 3 is added twice, at entries 1 and 2. One update signal arrives for entry 1,
  // but a delete with the same row id removes both entries. The online photo with id 3 is another
  // kind and stays.
  void onlineAlbumsMatchByRowId() {
    OrvPhotoOnlineAlbum shown(nullptr), sameRow(nullptr), stranger(nullptr);
    shown.m_dbOnlineAlbumInfo.id = 3;
    sameRow.m_dbOnlineAlbumInfo.id = 3;
    stranger.m_dbOnlineAlbumInfo.id = 4;
    OrvPhotoOnlineFile photoWithSameId = onlinePhoto(3);  // same id, other kind
    OrvPhotoObjectsSort view(nullptr);
    view.addPhotoOnlineFile(0, &photoWithSameId);
    view.addPhotoOnlineAlbum(0, &shown);
    view.addPhotoOnlineAlbum(0, &shown);
    QSignalSpy updated(&view, &OrvPhotoObjectsSort::photoObjectUpdated);
    QSignalSpy deleted(&view, &OrvPhotoObjectsSort::photoObjectDeleted);
    view.updatePhotoOnlineAlbum(0, &stranger);
    view.deletePhotoOnlineAlbum(&stranger);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(deleted.count(), 0);
    view.updatePhotoOnlineAlbum(0, &sameRow);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated[0][0].value<OrvViewPhotoObject*>(), view.getOrvViewPhotoObject(1));
    view.deletePhotoOnlineAlbum(&sameRow);
    QCOMPARE(deleted.count(), 2);
    QCOMPARE(view.photoObjectsCount(), 1);
    QCOMPARE(view.getOrvViewPhotoObject(0)->getOrvPhotoOnlineFile(), &photoWithSameId);
  }

  // A delete removes every entry of that item, sending one signal each: 2 here. An item that is
  // not shown sends nothing.
  void deleteRemovesDuplicates() {
    OrvPhotoFile a = photo(1), b = photo(2);
    OrvPhotoObjectsSort view(nullptr);
    view.addPhotoFile(0, &a);
    view.addPhotoFile(0, &b);
    view.addPhotoFile(0, &a);
    QSignalSpy deleted(&view, &OrvPhotoObjectsSort::photoObjectDeleted);
    view.deletePhotoFile(&a);
    QCOMPARE(deleted.count(), 2);
    QCOMPARE(view.photoObjectsCount(), 1);
    QCOMPARE(view.getOrvViewPhotoObject(0)->getOrvPhotoFile(), &b);
    OrvPhotoFile stranger = photo(3);
    view.deletePhotoFile(&stranger);
    QCOMPARE(deleted.count(), 2);
  }

  // When the focused entry is removed, the focus moves to entry 0 and that entry's flag is set.
  void deletingFocusedEntryFocusesFirst() {
    OrvPhotoFile a = photo(1), b = photo(2), c = photo(3);
    OrvPhotoObjectsSort view(nullptr);
    for (OrvPhotoFile* item : {&a, &b, &c}) view.addPhotoFile(0, item);
    view.setFocusIndex(2);
    view.deletePhotoFile(&c);
    QVERIFY(view.getOrvViewPhotoObject(0)->isFocus());
    QCOMPARE(view.getFocusIndex(), 0);
  }

  // Selected entries come out in index order, then null. getSelectedObject(n) gives the n-th
  // selected entry, so 1 means entry 2.
  void selectionEnumeratesEntries() {
    OrvPhotoFile a = photo(1), b = photo(2), c = photo(3);
    OrvPhotoObjectsSort view(nullptr);
    for (OrvPhotoFile* item : {&a, &b, &c}) view.addPhotoFile(0, item);
    view.getOrvViewPhotoObject(0)->setSelect(true);
    view.getOrvViewPhotoObject(2)->setSelect(true);
    QCOMPARE(view.getSelectedObjectCount(), 2);
    view.resetSelectedEnum();
    QCOMPARE(view.getNextSelectedPhotoObject(), view.getOrvViewPhotoObject(0));
    QCOMPARE(view.getNextSelectedPhotoObject(), view.getOrvViewPhotoObject(2));
    QVERIFY(!view.getNextSelectedPhotoObject());
    QCOMPARE(static_cast<OrvViewPhotoObject*>(view.getSelectedObject(1)),
             view.getOrvViewPhotoObject(2));
  }

  // The window's centre stayed on entry 900 after the view had shrunk to
  // 500 entries, so the sweep went on into destroyed entries and released
  // photos that had left the view.
  void memoryWindowStaysInsideShrunkView() {
    // Trace: 1000 entries with the centre at 900, then entries 999 down to 500 are deleted. The
    // centre has to fall inside the 500 entries that remain, so the window ends at 499. The sweeps
    // release ids 0 to 473, which is 474 items, and no item from 500 to 999 is touched.
    QVector<OrvPhotoFile> items(1000);
    OrvPhotoObjectsSort view(nullptr);
    for (int id = 0; id < items.size(); ++id) {
      items[id].m_dbImageInfo.id = id;
      items[id].getPixmapRecent();
      addToView(view, &items[id]);
    }
    view.getOrvViewPhotoObject(900);
    for (int i = 999; i >= 500; --i) view.deletePhotoObjectByIndex(i);
    for (int call = 0; call < 5; ++call) view.saveMemory();
    // Window 474-499 around the last entry; the sweep releases the rest.
    QList<int> released;
    for (const OrvPhotoFile& item : items) {
      if (item.lastSize() == OrvPhotoFile::NoSize) released << item.m_dbImageInfo.id;
    }
    QCOMPARE(released.size(), 474);
    QCOMPARE(released.last(), 473);
  }

  // Each size runs for both local and online photos, so both kinds must share the same window.
  void memoryWindowOfFiftyEntries_data() {
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("released");
    QTest::newRow("50 photos: nothing") << false << 50 << 0;
    QTest::newRow("100 photos around 90: front up to the window") << false << 100 << 65;
    QTest::newRow("50 online photos: nothing") << true << 50 << 0;
    QTest::newRow("100 online photos around 90: front up to the window") << true << 100 << 65;
  }

  void memoryWindowOfFiftyEntries() {
    QFETCH(bool, online);
    QFETCH(int, entries);
    QFETCH(int, released);
    // The template is instantiated once per item kind, because each kind has its own NoSize.
    const int count = online ? releasedBySweep<OrvPhotoOnlineFile>(entries)
                             : releasedBySweep<OrvPhotoFile>(entries);
    QCOMPARE(count, released);
  }
};

// Generates main, which runs every private slot in order.
QTEST_MAIN(TestPhotoObjectsView)
#include "test_photo_objects_view.moc"
