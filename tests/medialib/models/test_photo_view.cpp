// The photo view: filter, insert positions, sorting, focus, selection and the
// memory window.
#include <QtTest>

#include <memory>
#include <vector>

#include "DatabaseService.h"
#include "OrvPhotoFilesSort.h"

namespace {

// Items owned by the test; the view borrows them.
class Items {
 public:
  // Each item lives in its own unique_ptr, so its address stays fixed as the vector grows and the
  // raw pointer the view keeps remains valid. The defaults give a rating of 3, no roll flag and an
  // empty name and date.
  OrvPhotoFile* make(int id, const QDateTime& date = QDateTime(), const QString& name = {},
                     bool roll = false, int rating = 3) {
    m_items.push_back(std::make_unique<OrvPhotoFile>());
    OrvPhotoFile* item = m_items.back().get();
    item->m_dbImageInfo.id = id;
    item->m_dbImageInfo.mediaModifyDate = date;
    item->m_dbImageInfo.name = name;
    item->m_dbImageInfo.fIsPhotoRoll = roll;
    item->m_dbImageInfo.mediaRating = rating;
    return item;
  }

 private:
  std::vector<std::unique_ptr<OrvPhotoFile>> m_items;
};

// Row ids in the view's current order.
QList<int> ids(OrvPhotoFilesSort& view) {
  QList<int> result;
  for (int i = 0; i < view.photoFilesCount(); ++i)
    result << view.getOrvPhotoFile(i)->m_dbImageInfo.id;
  return result;
}

// Every call shares one month and hour, so ordering by modify date follows d.
QDateTime day(int d) { return QDateTime(QDate(2026, 3, d), QTime(12, 0)); }

// Adds count new items with ids 0.. to the view, each with its Mini
// thumbnail asked, so that a release shows in its last size.
QVector<OrvPhotoFile*> fillMarked(OrvPhotoFilesSort& view, Items& items, int count) {
  QVector<OrvPhotoFile*> all;
  for (int id = 0; id < count; ++id) {
    all << items.make(id);
    all.last()->getPixmapRecent();
    view.addPhotoFile(-1, all.last());
  }
  return all;
}

// Ids of the items the sweeps have released, seen as a last size reset to NoSize, in id order.
QList<int> releasedIds(const QVector<OrvPhotoFile*>& all) {
  QList<int> ids;
  for (OrvPhotoFile* item : all) {
    if (item->lastSize() == OrvPhotoFile::NoSize) ids << item->m_dbImageInfo.id;
  }
  return ids;
}

// The ids getSelectedObject hands out for positions 0..count-1.
QList<int> walkSelected(OrvPhotoFilesSort& view) {
  QList<int> result;
  const int count = view.getSelectedObjectCount();
  for (int n = 0; n < count; ++n)
    result << static_cast<OrvPhotoFile*>(view.getSelectedObject(n))->m_dbImageInfo.id;
  return result;
}

// A half-open range: from is included and to is not.
QList<int> idRange(int from, int to) {
  QList<int> ids;
  for (int id = from; id < to; ++id) ids << id;
  return ids;
}

}  // namespace

class TestPhotoView : public QObject {
  Q_OBJECT

 private slots:
  // Thumbnail look-ups of the memory-window tests need open connections.
  void initTestCase() { getDatabaseService()->Initialize(true); }
  // Closes the connection opened in initTestCase.
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }

  // Filter 0 keeps every item, 1 keeps only roll items and 2 keeps only items outside the roll.
  void filter_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("all") << 0 << QList<int>{1, 2};
    QTest::newRow("roll only") << 1 << QList<int>{1};
    QTest::newRow("outside roll") << 2 << QList<int>{2};
  }

  // The null item is refused without an added signal, so the signal count equals the number of
  // items kept.
  void filter() {
    QFETCH(int, filter);
    QFETCH(QList<int>, kept);
    Items items;
    OrvPhotoFilesSort view(filter);
    QSignalSpy added(&view, &OrvPhotoFilesSort::photoFileAdded);
    view.addPhotoFile(0, items.make(1, day(1), "a", true));
    view.addPhotoFile(0, items.make(2, day(2), "b", false));
    view.addPhotoFile(0, nullptr);
    QCOMPARE(ids(view), kept);
    QCOMPARE(added.count(), kept.size());
  }

  // Trace for date ascending: [1], then 2 (day 1) goes first for [2,1], then 3 (day 3) goes before
  // the equal 1 for [2,3,1], then 4 (day 2) for [2,4,3,1]. For "who", each later item lands at
  // index 1: 1,2 then 1,3,2 then 1,4,3,2.
  void insertPositions_data() {
    QTest::addColumn<int>("sortType");
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("expected");
    // Items 1..4 dated 3, 1, 3, 2; added in that order.
    QTest::newRow("unsorted keeps arrival") << 0 << 0 << QList<int>{1, 2, 3, 4};
    QTest::newRow("unknown type puts first") << 7 << 0 << QList<int>{4, 3, 2, 1};
    QTest::newRow("date ascending") << 1 << 0 << QList<int>{2, 4, 3, 1};
    QTest::newRow("date descending") << 1 << 1 << QList<int>{3, 1, 4, 2};
    QTest::newRow("who") << 3 << 0 << QList<int>{1, 4, 3, 2};
  }

  void insertPositions() {
    QFETCH(int, sortType);
    QFETCH(int, order);
    QFETCH(QList<int>, expected);
    Items items;
    OrvPhotoFilesSort view(0);
    view.sortBy(sortType, Qt::SortOrder(order), true);
    const int days[] = {3, 1, 3, 2};
    // Adding at -1 lets the view pick the position from its sort type and order.
    for (int id = 1; id <= 4; ++id) view.addPhotoFile(-1, items.make(id, day(days[id - 1])));
    QCOMPARE(ids(view), expected);
  }

  // The stable sort keeps 1, 2, 3 for equal dates. A new item with the same key goes just before
  // the last equal entry, not after it.
  void equalKeyGoesBeforeLastEqual() {
    Items items;
    OrvPhotoFilesSort view(0);
    for (int id = 1; id <= 3; ++id) view.addPhotoFile(-1, items.make(id, day(5)));
    view.sortBy(1, Qt::AscendingOrder, false);  // stable: 1, 2, 3
    view.addPhotoFile(-1, items.make(4, day(5)));
    QCOMPARE(ids(view), (QList<int>{1, 2, 4, 3}));
  }

  // Names are zeta, alpha and beta, and ratings are 3, 5 and 1, for ids 1 to 3. A sort emits
  // resetModel once and records the type and order.
  void sortByKeys_data() {
    QTest::addColumn<int>("sortType");
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("name ascending") << 2 << 0 << QList<int>{2, 3, 1};
    QTest::newRow("name descending") << 2 << 1 << QList<int>{1, 3, 2};
    QTest::newRow("rating ascending") << 6 << 0 << QList<int>{3, 1, 2};
    QTest::newRow("rating descending") << 6 << 1 << QList<int>{2, 1, 3};
  }

  void sortByKeys() {
    QFETCH(int, sortType);
    QFETCH(int, order);
    QFETCH(QList<int>, expected);
    Items items;
    OrvPhotoFilesSort view(0);
    view.addPhotoFile(-1, items.make(1, day(1), "zeta", false, 3));
    view.addPhotoFile(-1, items.make(2, day(1), "alpha", false, 5));
    view.addPhotoFile(-1, items.make(3, day(1), "beta", false, 1));
    QSignalSpy reset(&view, &OrvPhotoFilesSort::resetModel);
    view.sortBy(sortType, Qt::SortOrder(order), false);
    QCOMPARE(ids(view), expected);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(view.getPhotosSortType(), sortType);
    QCOMPARE(int(view.getPhotosSortOrder()), order);
  }

  // With two entries, the "who" sort swaps them.
  void sortByWhoSwapsTwo() {
    Items items;
    OrvPhotoFilesSort view(0);
    view.addPhotoFile(-1, items.make(1));
    view.addPhotoFile(-1, items.make(2));
    view.sortBy(3, Qt::AscendingOrder, false);
    QCOMPARE(ids(view), (QList<int>{2, 1}));
  }

  // Repeating the same type and order does nothing unless force is set, which re-sorts and emits
  // resetModel.
  void sortBySameOrderNeedsForce() {
    Items items;
    OrvPhotoFilesSort view(0);
    view.sortBy(1, Qt::AscendingOrder, false);
    QSignalSpy reset(&view, &OrvPhotoFilesSort::resetModel);
    view.sortBy(1, Qt::AscendingOrder, false);
    QCOMPARE(reset.count(), 0);
    view.sortBy(1, Qt::AscendingOrder, true);
    QCOMPARE(reset.count(), 1);
  }

  // The first ifNeedUpdate call clears the flag left by the adds. The update does not move the
  // entry even though its date now sorts last. It raises the flag once, and ifNeedUpdate clears it
  // on reading.
  void updateKeepsPlace() {
    Items items;
    OrvPhotoFilesSort view(0);
    view.sortBy(1, Qt::AscendingOrder, false);
    OrvPhotoFile* first = items.make(1, day(1));
    view.addPhotoFile(-1, first);
    view.addPhotoFile(-1, items.make(2, day(2)));
    view.ifNeedUpdate();
    QSignalSpy updated(&view, &OrvPhotoFilesSort::photoFileUpdated);
    first->m_dbImageInfo.mediaModifyDate = day(9);
    view.updatePhotoFile(0, first);
    QCOMPARE(ids(view), (QList<int>{1, 2}));
    QCOMPARE(updated.count(), 1);
    QVERIFY(view.ifNeedUpdate());
    QVERIFY(!view.ifNeedUpdate());
  }

  // A different object with row id 2 removes the second entry. Index 5 is out of range and is
  // ignored, so only one deleted signal is sent.
  void deleteByRowId() {
    Items items;
    OrvPhotoFilesSort view(0);
    view.addPhotoFile(-1, items.make(1));
    view.addPhotoFile(-1, items.make(2));
    QSignalSpy deleted(&view, &OrvPhotoFilesSort::photoFileDeleted);
    OrvPhotoFile sameRow;  // another object with the row id of entry 1
    sameRow.m_dbImageInfo.id = 2;
    view.deletePhotoFile(&sameRow);
    QCOMPARE(ids(view), QList<int>{1});
    view.deletePhotoFileByIndex(5);
    QCOMPARE(deleted.count(), 1);
  }

  // Refused requests leave the centre of the memory window where the last
  // valid request put it: the sweeps show where the window stands.
  void lastIndexFollowsValidRequests() {
    // Trace: 401 entries with a valid request for 300 put the window at 100 to 400, and the sweep
    // from the front releases 0 to 49. The refused -1 leaves the centre where it was. The valid
    // request for 0 then moves the window to 0 to 200 and the refused 401 keeps it there, so the
    // sweep, now at 50, lies inside the window and releases nothing.
    Items items;
    OrvPhotoFilesSort view(0);
    const QVector<OrvPhotoFile*> all = fillMarked(view, items, 401);
    QVERIFY(view.getOrvPhotoFile(300));
    QVERIFY(!view.getOrvPhotoFile(-1));
    QVERIFY(!view.getOrvViewPhotoFile(-1));
    view.saveMemory();  // window 100-400: the front 0-49 goes
    QCOMPARE(releasedIds(all), idRange(0, 50));
    QVERIFY(view.getOrvViewPhotoFile(0));
    QVERIFY(!view.getOrvPhotoFile(401));
    QVERIFY(!view.getOrvViewPhotoFile(401));
    view.saveMemory();  // window 0-200 holds the sweep at 50: nothing more goes
    QCOMPARE(releasedIds(all), idRange(0, 50));
  }

  // The focus starts at -1. Setting it clears the previous entry's flag, and an index out of range
  // is ignored. Deleting the focused entry 1 moves the focus to 0. After entry 0 is deleted, no
  // remaining entry carries the flag, so the focus reads -1.
  void focus() {
    Items items;
    OrvPhotoFilesSort view(0);
    for (int id = 1; id <= 3; ++id) view.addPhotoFile(-1, items.make(id));
    QCOMPARE(view.getFocusIndex(), -1);
    view.setFocusIndex(2);
    QCOMPARE(view.getFocusIndex(), 2);
    view.setFocusIndex(1);
    QVERIFY(!view.getOrvViewPhotoFile(2)->isFocus());
    QCOMPARE(view.getFocusIndex(), 1);
    view.setFocusIndex(3);  // out of range: nothing
    QCOMPARE(view.getFocusIndex(), 1);

    view.deletePhotoFileByIndex(1);  // the focus moves to entry 0
    QCOMPARE(view.getFocusIndex(), 0);
    view.deletePhotoFileByIndex(0);  // focus stays 0, flags are searched again
    QCOMPARE(view.getFocusIndex(), -1);
  }

  // The counts and indices follow the selected flags in index order. The walk keeps returning null
  // past the end until it is reset. getSelectedObject(n) counts from the first selected entry and
  // gives null past the last one.
  void selection() {
    Items items;
    OrvPhotoFilesSort view(0);
    for (int id = 1; id <= 4; ++id) view.addPhotoFile(-1, items.make(id));
    view.getOrvViewPhotoFile(1)->setSelected(true);
    view.getOrvViewPhotoFile(3)->setSelected(true);
    QCOMPARE(view.getSelectedPhotoFilesCount(), 2);
    QCOMPARE(view.getSelectedObjectCount(), 2);
    QCOMPARE(view.getAllSelectedIndex(), (QList<int>{1, 3}));
    view.resetSelectedEnum();
    QCOMPARE(view.getNextSelectedPhotoFile()->m_dbImageInfo.id, 2);
    QCOMPARE(view.getNextSelectedPhotoFile()->m_dbImageInfo.id, 4);
    QVERIFY(!view.getNextSelectedPhotoFile());
    QVERIFY(!view.getNextSelectedPhotoFile());
    view.resetSelectedEnum();
    QCOMPARE(view.getNextSelectedPhotoFile()->m_dbImageInfo.id, 2);
    QCOMPARE(static_cast<OrvPhotoFile*>(view.getSelectedObject(1))->m_dbImageInfo.id, 4);
    QVERIFY(!view.getSelectedObject(2));
  }

  // The walk keeps its list of selected entries between calls; each change
  // below comes after a walk, so a list kept too long shows.
  void selectedWalkFollowsChanges() {
    // Ascending by day puts id at index id-1. After id 2 is deleted and the order turns
    // descending, 5 comes before 1. New item 7 goes first unselected and is then deleted by index.
    // Entry 0 is then id 6, so selecting it gives 6, 5, 1.
    Items items;
    OrvPhotoFilesSort view(0);
    view.sortBy(1, Qt::AscendingOrder, false);
    QVector<OrvPhotoFile*> all;
    for (int id = 1; id <= 6; ++id) {
      all << items.make(id, day(id));
      view.addPhotoFile(-1, all.last());
    }
    for (int index : {1, 2, 4}) view.getOrvViewPhotoFile(index)->setSelected(true);
    QCOMPARE(walkSelected(view), (QList<int>{2, 3, 5}));
    view.getOrvViewPhotoFile(0)->setSelected(true);
    QCOMPARE(walkSelected(view), (QList<int>{1, 2, 3, 5}));
    view.getOrvViewPhotoFile(2)->setSelected(false);
    QCOMPARE(walkSelected(view), (QList<int>{1, 2, 5}));
    view.deletePhotoFile(all[1]);
    QCOMPARE(walkSelected(view), (QList<int>{1, 5}));
    view.sortBy(1, Qt::DescendingOrder, false);
    QCOMPARE(walkSelected(view), (QList<int>{5, 1}));
    view.addPhotoFile(-1, items.make(7, day(7)));  // goes first, unselected
    QCOMPARE(walkSelected(view), (QList<int>{5, 1}));
    QVERIFY(!view.getSelectedObject(2));
    view.deletePhotoFileByIndex(0);
    view.getOrvViewPhotoFile(0)->setSelected(true);
    QCOMPARE(walkSelected(view), (QList<int>{6, 5, 1}));
  }

  // The target keeps its own roll filter and ascending date order. It drops its item 9 (one
  // deleted signal), skips item 3, which is outside the roll, and puts 2 (day 1) before 1 (day 2),
  // with two added signals.
  void assignmentRefillsThroughOwnFilterAndOrder() {
    Items items;
    OrvPhotoFilesSort source(0);
    source.addPhotoFile(-1, items.make(1, day(2), "", true));
    source.addPhotoFile(-1, items.make(2, day(1), "", true));
    source.addPhotoFile(-1, items.make(3, day(3), "", false));
    OrvPhotoFilesSort target(1);
    target.sortBy(1, Qt::AscendingOrder, false);
    target.addPhotoFile(-1, items.make(9, day(9), "", true));
    QSignalSpy deleted(&target, &OrvPhotoFilesSort::photoFileDeleted);
    QSignalSpy added(&target, &OrvPhotoFilesSort::photoFileAdded);
    target = source;
    QCOMPARE(ids(target), (QList<int>{2, 1}));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(added.count(), 2);
  }

  // 401 entries, window around index 300: two calls release 0-49 and 50-99,
  // the third nothing but sends the sweep back to the front.
  void memoryWindowSweeps() {
    // Re-marking every item after the third call shows the sweep really went back to the front:
    // the fourth call releases 0 to 49 again.
    Items items;
    OrvPhotoFilesSort view(0);
    const QVector<OrvPhotoFile*> all = fillMarked(view, items, 401);
    view.getOrvPhotoFile(300);
    view.saveMemory();
    QCOMPARE(releasedIds(all), idRange(0, 50));
    view.saveMemory();
    QCOMPARE(releasedIds(all), idRange(0, 100));
    view.saveMemory();
    QCOMPARE(releasedIds(all), idRange(0, 100));
    for (OrvPhotoFile* item : all) item->getPixmapRecent();
    view.saveMemory();
    QCOMPARE(releasedIds(all), idRange(0, 50));
  }

  // The window's centre and sweep stayed where they were when the view
  // shrank, so the sweep went on past the end of the entries and released
  // items that were no longer in the view.
  void memoryWindowStaysInsideShrunkView_data() {
    // In both rows, items 500 to 999 have left the view and must never be released. In the first
    // row the centre ends on the last entry, 499, so a window reaching back to 299 leaves 0 to 298
    // to the sweeps.
    QTest::addColumn<bool>("reassign");
    QTest::addColumn<QList<int>>("released");
    // 1000 entries, entry 900 asked, then only items 0-499 left in the view.
    QTest::newRow("entries deleted") << false << idRange(0, 299);
    QTest::newRow("view refilled by assignment") << true << idRange(201, 499);
  }

  void memoryWindowStaysInsideShrunkView() {
    QFETCH(bool, reassign);
    QFETCH(QList<int>, released);
    Items items;
    OrvPhotoFilesSort view(0);
    const QVector<OrvPhotoFile*> all = fillMarked(view, items, 1000);
    OrvPhotoFilesSort firstHalf(0);
    for (int i = 0; i < 500; ++i) firstHalf.addPhotoFile(-1, all[i]);
    // The centre is placed at 900 before the view shrinks, so it must be brought back inside the
    // smaller view.
    view.getOrvPhotoFile(900);
    if (reassign)
      view = firstHalf;
    else
      for (int i = 999; i >= 500; --i) view.deletePhotoFileByIndex(i);
    // The 30 calls let the sweep go through the whole view many times, so any release outside the
    // view would show.
    for (int call = 0; call < 30; ++call) view.saveMemory();
    QCOMPARE(releasedIds(all), released);
  }

  // With 400 entries and the centre at 399, the sweep releases nothing, whereas 401 entries in
  // memoryWindowSweeps lose their front.
  void smallViewKeepsMemory() {
    Items items;
    OrvPhotoFilesSort view(0);
    const QVector<OrvPhotoFile*> all = fillMarked(view, items, 400);
    view.getOrvPhotoFile(399);
    view.saveMemory();
    QCOMPARE(releasedIds(all), QList<int>());
  }
};

// Generates main, which runs every private slot in order.
QTEST_MAIN(TestPhotoView)
#include "test_photo_view.moc"
