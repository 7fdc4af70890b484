// The collections' item list against a plain vector doing each step the
// simple way, over long random runs: items sharing a row id, unlisting
// that leaves marked slots until the next access by index (alone and in
// runs by equal steps), and reads by id and by index between them.
#include <QtTest>

#include <random>

#include "core/ItemStore.h"

namespace {

struct Item {
  int id = 0;
  int serial = 0;  // tells apart items with the same id
};

int idOf(const Item& item) { return item.id; }

using Store = collcore::ItemStore<Item, &idOf>;

// The same list the simple way; the items are the store's.
struct Reference {
  QVector<Item*> listed;

  Item* firstWithId(int id) const {
    for (Item* item : listed) {
      if (item->id == id) return item;
    }
    return nullptr;
  }
  QVector<Item*> allWithId(int id) const {
    QVector<Item*> found;
    for (Item* item : listed) {
      if (item->id == id) found << item;
    }
    return found;
  }
  Item* unlist(int id) {
    Item* item = firstWithId(id);
    if (item) listed.removeOne(item);
    return item;
  }
};

}  // namespace

class TestItemStore : public QObject {
  Q_OBJECT

 private slots:
  void randomRunsMatchTheSimpleList_data();
  void randomRunsMatchTheSimpleList();
  void itemWithAChangedIdIsStillFoundByIndex();
};

void TestItemStore::randomRunsMatchTheSimpleList_data() {
  QTest::addColumn<int>("seed");
  QTest::addColumn<int>("idCount");  // fewer ids: more items share one
  QTest::newRow("distinct ids") << 1 << 100000;
  QTest::newRow("shared ids") << 2 << 30;
  QTest::newRow("one id") << 3 << 1;
}

void TestItemStore::randomRunsMatchTheSimpleList() {
  QFETCH(int, seed);
  QFETCH(int, idCount);
  std::mt19937 random(seed);
  const auto below = [&random](int n) { return int(random() % unsigned(qMax(n, 1))); };
  Store store;
  Reference ref;
  int serial = 0;
  QMutexLocker locker(&store.mutex());
  for (int step = 0; step < 20000; ++step) {
    const int n = ref.listed.size();
    switch (below(9)) {
      case 0:
      case 1: {
        auto* item = new Item{below(idCount), ++serial};
        QCOMPARE(store.append(item), n);
        ref.listed << item;
        break;
      }
      case 2:
      case 3: {  // unlist by id (with many ids, mostly one not listed)
        const int id = below(idCount);
        QCOMPARE(store.unlist(id), ref.unlist(id));
        break;
      }
      case 4: {
        const int id = below(idCount);
        QCOMPARE(store.firstWithId(id), ref.firstWithId(id));
        QCOMPARE(store.allWithId(id), ref.allWithId(id));
        break;
      }
      case 5: {  // by index: closes the marked slots
        const int index = below(n + 2) - 1;
        QCOMPARE(store.at(index), index >= 0 && index < n ? ref.listed.at(index) : nullptr);
        break;
      }
      case 6:
        if (n > 0) {
          Item* item = ref.listed.at(below(n));
          QCOMPARE(store.indexOf(item), ref.listed.indexOf(item));
        }
        break;
      case 7: {  // a new row for the first item with an id
        if (n == 0) break;
        Item from = *ref.listed.at(below(n));
        from.serial = ++serial;
        Item* first = ref.firstWithId(from.id);
        locker.unlock();  // the locked operation takes the mutex itself
        const int index = store.lockedAssign(from);
        locker.relock();
        QCOMPARE(index, ref.listed.indexOf(first));
        QCOMPARE(first->serial, from.serial);
        break;
      }
      case 8: {  // a run of unlistings by equal steps, as a large delete makes
        const int step = 1 + below(4);
        const int runLength = 2 + below(3);
        const int start = below(n);
        const int past = start + runLength * step;  // where the run goes next
        if (past >= n) break;
        QCOMPARE(store.at(0), ref.listed.at(0));  // slots and indexes as one
        QVector<int> ids;
        for (int i = start; i <= past; i += step) ids << ref.listed.at(i)->id;
        // The item just past the run goes first, so the run ends before a
        // marked slot; its id is unlisted again right after the run.
        QCOMPARE(store.unlist(ids.last()), ref.unlist(ids.last()));
        for (int i = 0; i < runLength; ++i)
          QCOMPARE(store.unlist(ids.at(i)), ref.unlist(ids.at(i)));
        QCOMPARE(store.unlist(ids.last()), ref.unlist(ids.last()));
        break;
      }
    }
    QCOMPARE(store.count(), ref.listed.size());
  }
  QCOMPARE(store.items(), ref.listed);
}

void TestItemStore::itemWithAChangedIdIsStillFoundByIndex() {
  Store store;
  QMutexLocker locker(&store.mutex());
  auto* a = new Item{1, 1};
  auto* b = new Item{2, 2};
  store.append(a);
  store.append(b);
  b->id = 7;
  QCOMPARE(store.indexOf(b), 1);
  QCOMPARE(store.firstWithId(2), b);  // found by the id it was listed with
}

QTEST_APPLESS_MAIN(TestItemStore)
#include "test_item_store.moc"
