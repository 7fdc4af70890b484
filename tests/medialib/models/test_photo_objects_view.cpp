// The mixed photo view: arrival order, kinds, updates, duplicates, focus,
// selection and its memory window.
#include <QtTest>

#include "DatabaseService.h"
#include "OrvPhotoObjectsSort.h"

namespace {

OrvPhotoFile photo(int id)
{
  OrvPhotoFile item;
  item.m_dbImageInfo.id = id;
  return item;
}

} // namespace

class TestPhotoObjectsView : public QObject {
  Q_OBJECT

private slots:
  // The memory-window test asks the thumbnail tables.
  void initTestCase() { getDatabaseService()->Initialize(true); }
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }

  void kindsInArrivalOrder()
  {
    OrvPhotoFile a = photo(1);
    OrvPhotoAlbum album(nullptr);
    auto* online = reinterpret_cast<OrvPhotoOnlineFile*>(&a);  // never dereferenced here
    OrvPhotoObjectsSort view(nullptr);
    QSignalSpy added(&view, &OrvPhotoObjectsSort::photoObjectAdded);
    view.addPhotoFile(5, &a);
    view.addPhotoAlbum(0, &album);
    view.addPhotoOnlineFile(0, online);
    QCOMPARE(view.photoObjectsCount(), 3);
    QCOMPARE(added.count(), 3);
    OrvViewPhotoObject* first = view.getOrvViewPhotoObject(0);
    QVERIFY(first->isFile() && !first->isOnline());
    QCOMPARE(first->getOrvPhotoFile(), &a);
    OrvViewPhotoObject* second = view.getOrvViewPhotoObject(1);
    QVERIFY(!second->isFile() && !second->isOnline());
    QCOMPARE(second->getOrvPhotoAlbum(), &album);
    OrvViewPhotoObject* third = view.getOrvViewPhotoObject(2);
    QVERIFY(third->isFile() && third->isOnline());
    QVERIFY(!third->getOrvPhotoFile());
    QVERIFY(view.ifNeedUpdate());
  }

  void updatesMatchKindAndRowId()
  {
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

  void deleteRemovesDuplicates()
  {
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

  void deletingFocusedEntryFocusesFirst()
  {
    OrvPhotoFile a = photo(1), b = photo(2), c = photo(3);
    OrvPhotoObjectsSort view(nullptr);
    for (OrvPhotoFile* item : {&a, &b, &c})
      view.addPhotoFile(0, item);
    view.setFocusIndex(2);
    view.deletePhotoFile(&c);
    QVERIFY(view.getOrvViewPhotoObject(0)->isFocus());
    QCOMPARE(view.getFocusIndex(), 0);
  }

  void selectionEnumeratesEntries()
  {
    OrvPhotoFile a = photo(1), b = photo(2), c = photo(3);
    OrvPhotoObjectsSort view(nullptr);
    for (OrvPhotoFile* item : {&a, &b, &c})
      view.addPhotoFile(0, item);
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

  void memoryWindowOfFiftyEntries_data()
  {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("released");
    QTest::newRow("50: nothing") << 50 << 0;
    QTest::newRow("100 around 90: front up to the window") << 100 << 65;
  }

  void memoryWindowOfFiftyEntries()
  {
    QFETCH(int, entries);
    QFETCH(int, released);
    QVector<OrvPhotoFile> items(entries);
    OrvPhotoObjectsSort view(nullptr);
    for (OrvPhotoFile& item : items) {
      item.getPixmapRecent();  // last size becomes Mini
      view.addPhotoFile(0, &item);
    }
    view.getOrvViewPhotoObject(90);
    view.saveMemory();
    int count = 0;
    for (OrvPhotoFile& item : items)
      count += item.lastSize() == OrvPhotoFile::NoSize;
    QCOMPARE(count, released);
  }
};

QTEST_MAIN(TestPhotoObjectsView)
#include "test_photo_objects_view.moc"
