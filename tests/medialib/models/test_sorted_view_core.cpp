// The sorted-view engine against a plain vector doing each step the simple
// way (bisection and insert, search and remove, the focus rules read off
// the flags), over long random runs: removals leave holes that reads must
// step over, queued additions are merged in later, and the kept list of
// selected entries must follow every change.
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "ViewEntryFlags.h"
#include "core/SortedViewCore.h"

namespace {

struct Entry : ViewEntryFlags {
  explicit Entry(int sortKey = 0, int rowId = 0) : key(sortKey), id(rowId) {}
  int key;  // the sort key
  int id;   // the item's row id
};

bool keyOf(const Entry& entry, int* id) {
  *id = entry.id;
  return true;
}

bool byKey(const Entry& a, const Entry& b) { return a.key < b.key; }

using Core = viewcore::SortedViewCore<Entry>;

// The same view the simple way.
struct Reference {
  QVector<Entry> entries;
  int focus = -1;
  viewcore::FocusRule rule = viewcore::FocusRule::Flagged;
  int lastIndex = 0;    // as far as the focus rule moves it
  bool walked = false;  // the last focus read walked to the first selected

  void insert(const Entry& entry) {
    entries.insert(viewalgo::insertPosition(entries, entry, byKey), entry);
  }
  int focusIndex() {
    if (rule == viewcore::FocusRule::FlaggedAndSelected) return selectedFocusIndex();
    if (focus < 0 || focus >= entries.size()) return focus = -1;
    if (entries[focus].isFocus()) return focus;
    focus = -1;
    for (int i = 0; i < entries.size() && focus < 0; ++i) {
      if (entries[i].isFocus()) focus = i;
    }
    return focus;
  }
  // Focused and selected, else the first such entry, else the first
  // selected one, read entry by entry (which moves lastIndex).
  int selectedFocusIndex() {
    const int n = entries.size();
    if (focus < 0 || focus >= n) focus = -1;
    walked = false;
    if (focus >= 0 && entries[focus].isFocus() && entries[focus].isSelected()) return focus;
    focus = -1;
    for (int i = 0; i < n && focus < 0; ++i) {
      if (entries[i].isFocus() && entries[i].isSelected()) focus = i;
    }
    walked = focus < 0 && n > 0;
    for (int i = 0; i < n && focus < 0; ++i) {
      lastIndex = i;
      if (entries[i].isSelected()) focus = i;
    }
    return focus;
  }
  void setFocusIndex(int index) {
    if (index < 0 || index >= entries.size() || index == focusIndex()) return;
    if (focus >= 0) entries[focus].setFocus(false);
    entries[index].setFocus(true);
    focus = index;
  }
  void removeAt(int index) {
    if (index == focusIndex()) setFocusIndex(0);
    entries.remove(index);
  }
  bool removeFirst(int id) {
    for (int i = 0; i < entries.size(); ++i) {
      if (entries[i].id == id) {
        removeAt(i);
        return true;
      }
    }
    return false;
  }
  QList<int> selected() const {
    QList<int> indexes;
    for (int i = 0; i < entries.size(); ++i) {
      if (entries[i].isSelected()) indexes << i;
    }
    return indexes;
  }
};

QString ids(Core& core) {
  QStringList list;
  for (int i = 0; i < core.count(); ++i) list << QString::number(core.peek(i)->id);
  return list.join(',');
}

QString ids(const Reference& ref) {
  QStringList list;
  for (const Entry& entry : ref.entries) list << QString::number(entry.id);
  return list.join(',');
}

Entry* make(int key, int id) { return new Entry(key, id); }

}  // namespace

class TestSortedViewCore : public QObject {
  Q_OBJECT

 private slots:
  void randomRunsMatchTheSimpleView_data();
  void randomRunsMatchTheSimpleView();
  void queuedEntriesMergeAsIfAddedOneByOne_data();
  void queuedEntriesMergeAsIfAddedOneByOne();
  void removalsByKeyTakeEveryMatchFromTheLast();
  void wideKeysWithOneHashAreToldApart();
  void removalRunsKeepIndexesAndSlotsInStep_data();
  void removalRunsKeepIndexesAndSlotsInStep();
  void flaggedEntriesAreCountedThroughCopiesAndDeletes();
  void aFlipInOneViewKeepsWhatAnotherViewRemembers();
  void entryBlocksKeepEntriesInPlaceAndTakeThemBack();
  void keySlotsFollowEveryKeyThroughGrowth();
  void needUpdateIsSetWhileItsLockIsHeld();
  void runAheadGuessesTheNextStepOfAForwardRun();
};

void TestSortedViewCore::randomRunsMatchTheSimpleView_data() {
  QTest::addColumn<int>("seed");
  QTest::addColumn<int>("idCount");         // fewer ids: more entries share one
  QTest::addColumn<bool>("selectedFocus");  // the video views' focus rule
  QTest::newRow("distinct ids") << 1 << 100000 << false;
  QTest::newRow("shared ids") << 2 << 40 << false;
  QTest::newRow("removal heavy") << 3 << 300 << false;
  QTest::newRow("selected focus, distinct ids") << 4 << 100000 << true;
  QTest::newRow("selected focus, shared ids") << 5 << 40 << true;
  QTest::newRow("selected focus, removal heavy") << 6 << 300 << true;
}

// Every step of a long random run against the simple view, with the focus
// read before every removal as the views do, and flags flipped by the host
// on the entries directly between removals.
void TestSortedViewCore::randomRunsMatchTheSimpleView() {
  QFETCH(int, seed);
  QFETCH(int, idCount);
  QFETCH(bool, selectedFocus);
  std::mt19937 random(seed);
  const auto below = [&random](int n) { return int(random() % unsigned(qMax(n, 1))); };
  const viewcore::FocusRule rule =
      selectedFocus ? viewcore::FocusRule::FlaggedAndSelected : viewcore::FocusRule::Flagged;
  Core core(keyOf, rule);
  Reference ref;
  ref.rule = rule;
  for (int step = 0; step < 20000; ++step) {
    const int n = ref.entries.size();
    switch (below(10)) {
      case 0: {  // add in order
        const int key = below(30);
        const int id = below(idCount);
        // Odd ids in the view's own blocks, even ones from new: it holds both.
        core.insertSorted(id % 2 ? core.make(key, id) : make(key, id), Core::byEntry(byKey));
        ref.insert(Entry(key, id));
        break;
      }
      case 1: {  // add last, as unsorted views do: the key index follows
        const int key = ref.entries.isEmpty() ? 0 : ref.entries.last().key;  // stays in order
        const int id = below(idCount);
        core.append(id % 2 ? core.make(key, id) : make(key, id));
        ref.entries.append(Entry(key, id));
        break;
      }
      case 2:
      case 3: {  // remove by key (most ids are not in the view)
        const int id = below(idCount);
        QCOMPARE(core.removeFirstWithKey(id), ref.removeFirst(id));
        break;
      }
      case 4:
        if (n > 0) {
          const int index = below(n);
          core.removeAt(index);
          ref.removeAt(index);
        }
        break;
      case 5: {
        const int index = below(n + 2) - 1;
        core.setFocusIndex(index);
        ref.setFocusIndex(index);
        break;
      }
      case 6:
        if (n > 0) {
          const int index = below(n);
          const bool value = !ref.entries[index].isSelected();
          core.peek(index)->setSelected(value);
          ref.entries[index].setSelected(value);
        }
        break;
      case 7:
        if (n > 0) {
          const int index = below(n);
          QCOMPARE(core.at(index)->id, ref.entries[index].id);
          QCOMPARE(core.lastIndex, index);
        }
        break;
      case 8:  // the host flips a focus flag without setFocusIndex
        if (n > 0) {
          const int index = below(n);
          const bool value = !ref.entries[index].isFocus();
          core.peek(index)->setFocus(value);
          ref.entries[index].setFocus(value);
        }
        break;
      case 9:  // the focus as the host reads it
        QCOMPARE(core.focusIndex(), ref.focusIndex());
        if (ref.walked) QCOMPARE(core.lastIndex, ref.lastIndex);
        break;
    }
    QCOMPARE(core.count(), ref.entries.size());
    if (step % 97 == 0) {
      QCOMPARE(ids(core), ids(ref));
      QCOMPARE(core.focusIndex(), ref.focusIndex());
      QCOMPARE(core.selectedIndexes(), ref.selected());
      if (!ref.selected().isEmpty())
        QCOMPARE(core.selectedEntry(0, false)->id, ref.entries[ref.selected().first()].id);
    }
  }
  QCOMPARE(ids(core), ids(ref));
}

void TestSortedViewCore::queuedEntriesMergeAsIfAddedOneByOne_data() {
  QTest::addColumn<int>("seed");
  QTest::addColumn<int>("keys");  // few keys: long runs of equal entries
  QTest::newRow("equal runs") << 11 << 4;
  QTest::newRow("mostly distinct") << 12 << 1000;
}

void TestSortedViewCore::queuedEntriesMergeAsIfAddedOneByOne() {
  QFETCH(int, seed);
  QFETCH(int, keys);
  std::mt19937 random(seed);
  Core core(keyOf);
  Reference ref;
  int id = 0;
  for (int chunk = 0; chunk < 30; ++chunk) {
    const int size = int(random() % 200);
    for (int i = 0; i < size; ++i) {
      const int key = int(random() % unsigned(keys));
      core.queueSorted(make(key, ++id), byKey);
      ref.insert(Entry(key, id));
      QCOMPARE(core.count(), ref.entries.size());
    }
    if (chunk % 3 == 0 && !ref.entries.isEmpty()) {  // removals between chunks
      const int index = int(random() % unsigned(ref.entries.size()));
      core.removeAt(index);
      ref.removeAt(index);
    }
    QCOMPARE(ids(core), ids(ref));
  }
}

void TestSortedViewCore::removalsByKeyTakeEveryMatchFromTheLast() {
  Core core(keyOf);
  for (int i = 0; i < 6; ++i) core.append(make(i, i % 2 == 0 ? 7 : i));  // ids 7,1,7,3,7,5
  QList<int> countsSeen;
  core.removeAllWithKey(7, [&] { countsSeen << core.count(); });
  QCOMPARE(countsSeen, QList<int>({5, 4, 3}));
  QCOMPARE(ids(core), QStringLiteral("1,3,5"));
  QCOMPARE(core.indexOfKey(5), 2);
  QCOMPARE(core.indexOfKey(7), -1);
}

// A mixed view's key: an item's kind above its row id.
struct WideEntry : ViewEntryFlags {
  explicit WideEntry(qint64 itemKey) : key(itemKey) {}
  qint64 key;
};

bool wideKeyOf(const WideEntry& entry, qint64* key) {
  *key = entry.key;
  return true;
}

// Keys of two kinds whose hashes are equal (kind 2 and row id x hashes as
// kind 0 and row id x ^ 4) share the key table's chains: each lookup and
// removal still finds only its own key's entries.
void TestSortedViewCore::wideKeysWithOneHashAreToldApart() {
  const auto fileKey = [](qint64 id) { return (qint64(2) << 32) | id; };
  const auto albumKey = [](qint64 id) { return id ^ 4; };
  QCOMPARE(qHash(fileKey(10)), qHash(albumKey(10)));
  viewcore::SortedViewCore<WideEntry, qint64> core(wideKeyOf);
  // file 10, album 14, file 11, album 15, file 10, album 14, ...
  const QList<qint64> keys = {fileKey(10),  albumKey(10), fileKey(11),
                              albumKey(11), fileKey(10),  albumKey(10)};
  for (qint64 key : keys) core.append(new WideEntry(key));
  const auto order = [&core] {
    QList<qint64> list;
    for (int i = 0; i < core.count(); ++i) list << core.peek(i)->key;
    return list;
  };
  QCOMPARE(core.indexOfKey(albumKey(10)), 1);
  QCOMPARE(core.indexOfKey(fileKey(11)), 2);
  QCOMPARE(core.indexOfKey(albumKey(12)), -1);
  QVERIFY(core.removeFirstWithKey(albumKey(11)));
  QCOMPARE(order(),
           QList<qint64>({fileKey(10), albumKey(10), fileKey(11), fileKey(10), albumKey(10)}));
  int removals = 0;
  core.removeAllWithKey(fileKey(10), [&removals] { ++removals; });
  QCOMPARE(removals, 2);
  QCOMPARE(order(), QList<qint64>({albumKey(10), fileKey(11), albumKey(10)}));
  QCOMPARE(core.indexOfKey(albumKey(10)), 0);
  QCOMPARE(core.indexOfKey(fileKey(10)), -1);
  QVERIFY(!core.removeFirstWithKey(fileKey(10)));
}

void TestSortedViewCore::removalRunsKeepIndexesAndSlotsInStep_data() {
  QTest::addColumn<int>("entries");
  QTest::addColumn<int>("stride");        // every stride-th entry of a run goes
  QTest::addColumn<bool>("readBetween");  // an entry read between removals
  QTest::newRow("tenth of many, no reads") << 5000 << 10 << false;
  QTest::newRow("tenth of many, reads") << 5000 << 10 << true;
  QTest::newRow("half, no reads") << 3000 << 2 << false;
  QTest::newRow("sparse, word edges") << 4100 << 64 << true;
  QTest::newRow("few entries") << 70 << 3 << false;
}

// Runs of removals by key over a large view, with adds in between: after
// each run every index must lead to the right entry and every entry's key
// to its index, whether or not entries were read during the run.
void TestSortedViewCore::removalRunsKeepIndexesAndSlotsInStep() {
  QFETCH(int, entries);
  QFETCH(int, stride);
  QFETCH(bool, readBetween);
  Core core(keyOf);
  Reference ref;
  int nextId = 0;
  const auto addLast = [&](int count) {
    for (int i = 0; i < count; ++i, ++nextId) {
      core.append(make(0, nextId));
      ref.entries.append(Entry(0, nextId));
    }
  };
  addLast(entries);
  for (int run = 0; run < 4; ++run) {
    const QVector<Entry> before = ref.entries;
    for (int i = run; i < before.size(); i += stride) {
      QVERIFY(core.removeFirstWithKey(before[i].id));
      QVERIFY(ref.removeFirst(before[i].id));
      if (readBetween && i % 7 == 0 && !ref.entries.isEmpty()) {
        const int index = i % ref.entries.size();
        QCOMPARE(core.peek(index)->id, ref.entries[index].id);
      }
    }
    QCOMPARE(core.count(), ref.entries.size());
    QCOMPARE(ids(core), ids(ref));
    for (int i = 0; i < ref.entries.size(); i += 13)
      QCOMPARE(core.indexOfKey(ref.entries[i].id), i);
    addLast(entries / 10);
  }
}

// A view skips looking for a flagged entry while none of its own entries
// has the flag, so its counts must follow every way one of its entries gets
// or loses a flag; entries it does not hold count nowhere.
void TestSortedViewCore::flaggedEntriesAreCountedThroughCopiesAndDeletes() {
  Core core(keyOf);
  Core other(keyOf);
  const auto counts = [](const Core& view) {
    const viewchange::ViewChangeCount& changes = view.changes();
    return QList<int>{changes.flagged(viewchange::Selected), changes.flagged(viewchange::Focused),
                      changes.flagged(viewchange::FocusedAndSelected)};
  };
  const QList<int> none{0, 0, 0};
  Entry outside;
  outside.setSelected(true);
  outside.setSelected(true);
  auto* held = new Entry(outside);  // a copy keeps the flags
  held->setFocus(true);
  QCOMPARE(counts(core), none);
  core.append(held);
  QCOMPARE(counts(core), QList<int>({1, 1, 1}));
  Entry* assigned = core.make();
  core.append(assigned);
  *assigned = outside;  // counted as the setters count
  QCOMPARE(counts(core), QList<int>({2, 1, 1}));
  {
    const Entry copy(*held);  // held by no view
    QCOMPARE(counts(core), QList<int>({2, 1, 1}));
  }
  QCOMPARE(counts(core), QList<int>({2, 1, 1}));
  held->setSelected(false);
  QCOMPARE(counts(core), QList<int>({1, 1, 0}));
  QCOMPARE(core.focusIndex(), -1);  // the rule looks only at the cached index
  core.removeAt(1);
  QCOMPARE(counts(core), QList<int>({0, 1, 0}));
  other.append(new Entry(outside));
  QCOMPARE(counts(other), QList<int>({1, 0, 0}));
  core.clear();
  QCOMPARE(counts(core), none);
  QCOMPARE(counts(other), QList<int>({1, 0, 0}));
}

namespace {

// An entry that counts how often its view reads its flags.
int g_flagReads = 0;

struct ReadCountedEntry : ViewEntryFlags {
  bool isSelected() const {
    ++g_flagReads;
    return ViewEntryFlags::isSelected();
  }
  bool isFocus() const {
    ++g_flagReads;
    return ViewEntryFlags::isFocus();
  }
};

}  // namespace

// Regression: the count of flag flips was one for the whole process, so a
// flag flipped in one view (a photo selected in the photo browser) made
// every other view (a video browser) read all its entries again to list its
// selected ones and find its focus.
void TestSortedViewCore::aFlipInOneViewKeepsWhatAnotherViewRemembers() {
  using View = viewcore::SortedViewCore<ReadCountedEntry>;
  View photos(nullptr, viewcore::FocusRule::FlaggedAndSelected);
  View videos(nullptr, viewcore::FocusRule::FlaggedAndSelected);
  const int count = 1000;
  for (int i = 0; i < count; ++i) {
    photos.append(new ReadCountedEntry);
    videos.append(new ReadCountedEntry);
  }
  videos.peek(900)->setSelected(true);
  videos.peek(950)->setSelected(true);
  // The focus (no entry focused: the first selected) and the selected
  // indexes as a host reads them; the number of flag reads that took.
  int focus = -1;
  QList<int> selected;
  const auto readVideos = [&] {
    g_flagReads = 0;
    focus = videos.focusIndex();
    selected = videos.selectedIndexes();
    return g_flagReads;
  };
  QVERIFY(readVideos() >= count);  // found the first time by reading the entries
  QCOMPARE(focus, 900);
  QCOMPARE(selected, QList<int>({900, 950}));
  QVERIFY(readVideos() <= 2);  // remembered

  photos.peek(3)->setSelected(true);
  photos.peek(4)->setFocus(true);
  photos.setFocusIndex(3);
  QVERIFY(readVideos() <= 2);
  QCOMPARE(focus, 900);
  QCOMPARE(selected, QList<int>({900, 950}));

  // The view's own flips are seen.
  videos.peek(10)->setSelected(true);
  readVideos();
  QCOMPARE(focus, 10);
  QCOMPARE(selected, QList<int>({10, 900, 950}));
}

// Entries made in a view's own blocks keep their addresses while more are
// made, are told apart from heap entries, are destroyed (their flags
// uncounted) when given back, and their places are used again.
void TestSortedViewCore::entryBlocksKeepEntriesInPlaceAndTakeThemBack() {
  viewchange::ViewChangeCount changes;  // as a view's
  const auto selected = [&changes] { return changes.flagged(viewchange::Selected); };
  viewcore::EntryBlocks<Entry> blocks;
  std::vector<Entry*> made;
  const int count = 5000;  // several blocks
  for (int i = 0; i < count; ++i) {
    made.push_back(blocks.make(i, i + 1));
    made.back()->countInto(&changes);
    made.back()->setSelected(i % 3 == 0);
  }
  QCOMPARE(blocks.live(), count);
  for (int i = 0; i < count; ++i) {
    QVERIFY(blocks.owns(made[size_t(i)]));
    QCOMPARE(made[size_t(i)]->id, i + 1);  // nothing moved
  }
  Entry onStack;
  std::unique_ptr<Entry> onHeap(new Entry);
  QVERIFY(!blocks.owns(&onStack));
  QVERIFY(!blocks.owns(onHeap.get()));
  QCOMPARE(selected(), (count + 2) / 3);

  // Every tenth given back: its flags go, its place is handed out again.
  std::vector<Entry*> freed;
  for (int i = 0; i < count; i += 10) {
    freed.push_back(made[size_t(i)]);
    blocks.destroy(made[size_t(i)]);
  }
  QCOMPARE(blocks.live(), count - count / 10);
  QCOMPARE(selected(), (count + 2) / 3 - (count / 10 + 2) / 3);
  std::sort(freed.begin(), freed.end());
  for (size_t i = 0; i < freed.size(); ++i) {
    Entry* again = blocks.make(0, -1);
    QVERIFY(std::binary_search(freed.begin(), freed.end(), again));
  }

  // Emptied, the blocks start again at the front of the first one.
  for (int i = 0; i < count; ++i) {
    if (i % 10 != 0) blocks.destroy(made[size_t(i)]);
  }
  for (Entry* entry : freed) blocks.destroy(entry);
  QCOMPARE(blocks.live(), 0);
  QCOMPARE(selected(), 0);
  Entry* first = blocks.make(1, 1);
  QCOMPARE(first, made.front());
  blocks.destroy(first);

  // A core frees both kinds: ASan and the heap check the right way is used.
  Core core(keyOf);
  for (int id = 1; id <= 3000; ++id) core.append(id % 2 ? core.make(0, id) : make(0, id));
  for (int id = 1; id <= 3000; id += 3) QVERIFY(core.removeFirstWithKey(id));
  QCOMPARE(core.count(), 2000);
  core.clear();
  QCOMPARE(core.count(), 0);
}

// Slots added one by one from an empty table, a few keys with many slots
// among many keys with one, so the table grows while chains are open: each
// key's ends and chain stay exact.
void TestSortedViewCore::keySlotsFollowEveryKeyThroughGrowth() {
  keyindex::KeySlots<int> table;
  std::map<int, std::vector<int>> expected;
  const auto keyOfSlot = [](int slot) { return slot % 3 == 0 ? slot % 7 : slot + 1000; };
  const auto check = [&](int key) {
    const std::vector<int>& want = expected[key];
    const auto ends = table.ends(key);
    QCOMPARE(ends.first, want.front());
    QCOMPARE(ends.last, want.back());
    QCOMPARE(table.first(key), want.front());
    std::vector<int> chain;
    for (int slot = table.first(key); slot >= 0; slot = table.next(slot)) chain.push_back(slot);
    QCOMPARE(chain, want);
  };
  for (int slot = 0; slot < 5000; ++slot) {
    const int key = keyOfSlot(slot);
    table.add(key, slot);
    expected[key].push_back(slot);
    check(key);
    check(keyOfSlot(slot / 2));  // an earlier key, across the growths since
  }
  for (const auto& key : expected) check(key.first);
  QCOMPARE(table.ends(999).first, -1);
  QCOMPARE(table.ends(999).last, -1);
  QCOMPARE(table.first(-5), -1);
}

// Every change sets the need-update flag, also while another thread holds
// the flag's lock for a reset: the set does not wait for it, and the flag
// is there for the next take.
void TestSortedViewCore::needUpdateIsSetWhileItsLockIsHeld() {
  viewcore::NeedUpdate flag;
  QMutexLocker held(&flag.lock());
  std::atomic<bool> setDone{false};
  std::thread setter([&] {
    flag.set();
    setDone = true;
  });
  // Only a set that waits for the lock takes this long.
  QDeadlineTimer deadline(30000);
  while (!setDone && !deadline.hasExpired()) QThread::msleep(1);
  const bool doneWhileHeld = setDone;
  held.unlock();
  setter.join();
  QVERIFY(doneWhileHeld);
  QVERIFY(flag.take());
  QVERIFY(!flag.take());
}

// The guess that removals prefetch by: one and two steps past the last two
// while they go forward, none when the run stands still, turns back or
// would leave the range of positions.
void TestSortedViewCore::runAheadGuessesTheNextStepOfAForwardRun() {
  keyindex::RunAhead<int> run;
  const int top = std::numeric_limits<int>::max();
  const struct {
    int at;
    bool guessed;
    int ahead;
    int further;
  } steps[] = {{0, false, 0, 0},        {10, true, 20, 30},
               {20, true, 30, 40},      {25, true, 30, 35},
               {25, false, 0, 0},       {5, false, 0, 0},
               {6, true, 7, 8},         {top - 20, false, 0, 0},
               {top - 10, false, 0, 0}, {top - 7, true, top - 4, top - 1},
               {top - 1, false, 0, 0}};
  for (const auto& step : steps) {
    int ahead = -1;
    int further = -1;
    QCOMPARE(run.next(step.at, &ahead, &further), step.guessed);
    if (!step.guessed) continue;
    QCOMPARE(ahead, step.ahead);
    QCOMPARE(further, step.further);
  }
}

QTEST_APPLESS_MAIN(TestSortedViewCore)
#include "test_sorted_view_core.moc"
