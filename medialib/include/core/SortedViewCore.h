// Internal to Tolvane, not part of its interface (see include/README.md).
// The entries of a sorted, selectable view and everything the views do with
// them: reads by index, adding (at a sorted place, an index, the front or
// the back), removal by index or by an item's key, sorting, the focus
// rules, the selection walk and the thumbnail memory window. Each view is a
// thin QObject over one of these: its item type, comparators and signals.
//
// Entries are owned objects, so a pointer to one stays valid until it is
// removed; those the view makes with make() sit together in its own blocks. Removal leaves a hole
// that later reads step over (a count of live slots in a Fenwick tree turns an index into a slot in
// log time); the holes are squeezed out once, before the next insert or sort or when they outnumber
// the entries, so removing many entries one by one stays linear. Items are found by key through a
// hash kept while entries are only added last and built again on first use after any other change.
#pragma once

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "ViewAlgorithms.h"
#include "core/EntryBlocks.h"
#include "core/KeySlots.h"
#include "ViewChangeCount.h"
#include "ViewEntryFlags.h"

namespace viewcore {

// The view's need-update flag. Setting it is a plain release store: every
// add and removal sets it, and a lock there put two barriers into each
// change, which stalled on whatever cache misses the change had in flight
// (about a sixth of a large delete). Clearing and taking it hold the lock,
// which callers also take to keep a reset whole; a flag set meanwhile stays
// set for the next take.
class NeedUpdate {
 public:
  void set() { m_flag.store(true, std::memory_order_release); }
  void clear() {
    QMutexLocker locker(&m_lock);
    m_flag.store(false, std::memory_order_relaxed);
  }
  // Returns the flag and clears it in one step.
  bool take() {
    QMutexLocker locker(&m_lock);
    return m_flag.exchange(false, std::memory_order_acq_rel);
  }
  QMutex& lock() { return m_lock; }

 private:
  std::atomic<bool> m_flag{false};
  QMutex m_lock;
};

// Live slots over a vector with holes: one bit per slot, and the live
// counts of the 64-slot words in a Fenwick tree. A removal clears a bit and
// updates the small tree (at 100,000 slots the bits take 12.5 KiB and the
// tree 6.3 KiB, so removals stay in the cache where a tree over the slots
// themselves would miss it on each); an index becomes a slot through the
// tree and one word. Slots added while none has been dropped only set bits
// (the tree is summed again on first use), so loading entries one by one
// stays linear.
class LiveSlots {
 public:
  // n slots, all live.
  void allLive(int n) {
    const size_t words = (size_t(n) + 63) / 64;
    if (m_dropped) {
      m_bits.assign(words, ~Word(0));
      m_dropped = false;
    } else {
      if (!m_bits.empty() && m_slots % 64 != 0) m_bits.back() = ~Word(0);
      m_bits.resize(words, ~Word(0));
    }
    if (n % 64 != 0) m_bits.back() = (Word(1) << (n % 64)) - 1;
    m_slots = n;
    m_treeValid = false;
    // Sized here, as the slots grow, so that summing it up allocates
    // nothing: after a run of removals a large allocation would first
    // gather up every freed entry.
    m_tree.resize(words + 1);
  }
  void drop(int slot) {
    const size_t word = size_t(slot) / 64;
    m_bits[word] &= ~(Word(1) << (slot % 64));
    m_dropped = true;
    if (!m_treeValid) return;
    for (size_t j = word + 1; j < m_tree.size(); j += lowBit(j)) --m_tree[j];
  }
  // The number of live slots before slot.
  int before(int slot) {
    const size_t word = size_t(slot) / 64;
    int sum = countBelow(word);
    if (slot % 64 != 0) sum += popcount(m_bits[word] & ((Word(1) << (slot % 64)) - 1));
    return sum;
  }
  // The slot of the live entry with this index.
  int slotOf(int index) {
    validateTree();
    // The last word whose live slots before it are at most index.
    size_t step = 1;
    while (step * 2 < m_tree.size()) step *= 2;
    size_t pos = 0;
    int rest = index;
    for (; step > 0; step /= 2) {
      if (pos + step < m_tree.size() && m_tree[pos + step] <= rest) {
        pos += step;
        rest -= m_tree[pos];
      }
    }
    // pos words lie before it; rest live slots of word pos come first.
    Word bits = m_bits[pos];
    for (; rest > 0; --rest) bits &= bits - 1;
    return int(pos * 64) + __builtin_ctzll(bits);
  }

 private:
  using Word = unsigned long long;
  static size_t lowBit(size_t j) { return j & (~j + 1); }
  static int popcount(Word bits) { return __builtin_popcountll(bits); }

  // Live slots in the words before word.
  int countBelow(size_t word) {
    validateTree();
    int sum = 0;
    for (size_t j = word; j > 0; j -= lowBit(j)) sum += m_tree[j];
    return sum;
  }
  void validateTree() {
    if (m_treeValid) return;
    const size_t n = m_tree.size();
    std::fill(m_tree.begin(), m_tree.end(), 0);
    for (size_t j = 1; j < n; ++j) {
      m_tree[j] += popcount(m_bits[j - 1]);
      if (j + lowBit(j) < n) m_tree[j + lowBit(j)] += m_tree[j];
    }
    m_treeValid = true;
  }

  std::vector<Word> m_bits;  // bit s % 64 of word s / 64: slot s is live
  int m_slots = 0;
  std::vector<int> m_tree{0};  // 1-based, over the words' live counts
  bool m_treeValid = false;
  bool m_dropped = false;
};

// What a view's sortBy does when asked again for its type and order with
// force set.
enum class Forced {
  SortsAgain,
  OnlyResets,
};

// How a view finds its focused entry.
enum class FocusRule {
  Flagged,             // the cached index, else the first flagged entry
  FlaggedAndSelected,  // ... flagged and selected, else the first selected
};

template <class Entry, class Key = int>
class SortedViewCore {
  static_assert(std::is_base_of<ViewEntryFlags, Entry>::value,
                "entries count their flags into their view");

 public:
  // Writes the key of an entry's item; false when it has none.
  using KeyOf = bool (*)(const Entry&, Key*);
  using EntryLess = bool (*)(const Entry&, const Entry&);

  explicit SortedViewCore(KeyOf keyOf = nullptr, FocusRule rule = FocusRule::Flagged)
    : m_keyOf(keyOf), m_rule(rule) {}
  ~SortedViewCore() { clear(); }
  SortedViewCore(const SortedViewCore&) = delete;
  SortedViewCore& operator=(const SortedViewCore&) = delete;

  // The window's centre, its sweep, the cached focus and the selection
  // cursor, as the views' algorithms define them.
  int lastIndex = 0;
  int sweep = 0;
  int focus = -1;
  int cursor = -1;
  NeedUpdate needUpdate;

  int count() const { return m_slots.size() - m_dead + m_pending.size(); }

  // Entry i or null; at() also makes i the memory window's centre.
  Entry* peek(int i) {
    settle();
    if (i < 0 || i >= count()) return nullptr;
    return m_slots.at(slotOf(i));
  }
  Entry* at(int i) {
    Entry* entry = peek(i);
    if (entry) lastIndex = i;
    return entry;
  }

  // The entries' items in order, read with get.
  template <class Item>
  QVector<Item*> itemsOf(Item* (Entry::*get)() const) {
    QVector<Item*> items;
    forEachLive([&](int, Entry* entry) {
      items << (entry->*get)();
      return true;
    });
    return items;
  }

  // The entries in order, holes squeezed out, for a view's own algorithms;
  // call changed() after reordering them.
  QVector<Entry*>& entries() {
    settle();
    compact();
    return m_slots;
  }
  void changed() {
    layoutChanged();
    m_selected.invalidate();
  }

  // --- adding --------------------------------------------------------------

  // A new entry for one of the adding calls below, kept in the view's own
  // blocks (entries made with new are taken as well).
  template <class... Args>
  Entry* make(Args&&... args) {
    return m_blocks.make(std::forward<Args>(args)...);
  }

  void insertAt(int index, Entry* entry) {
    entry->countInto(&m_changes);
    QVector<Entry*>& list = entries();
    // An entry added last leaves every other slot where it was.
    const bool keysStay = m_keysValid && index == list.size();
    list.insert(index, entry);
    m_live.allLive(list.size());
    changed();
    if (keysStay) {
      addKeyOf(index);
      m_keysValid = true;
    }
  }
  void append(Entry* entry) { insertAt(count(), entry); }
  void prepend(Entry* entry) { insertAt(0, entry); }

  template <class Less>
  void insertSorted(Entry* entry, Less less) {
    insertAt(viewalgo::insertPosition(entries(), entry, less), entry);
  }

  // At the sorted place when there is a comparator, otherwise last for sort
  // type 0 and first for the others.
  void insertNew(Entry* entry, EntryLess less, int sortType) {
    if (less)
      insertSorted(entry, byEntry(less));
    else if (sortType == 0)
      append(entry);
    else
      prepend(entry);
  }

  // Adds an entry as insertSorted would, but its place is found when the
  // entries are next read: the entries queued meanwhile go in with one
  // merge. less must be a strict weak order over entries with items.
  void queueSorted(Entry* entry, EntryLess less) {
    if (!m_pending.isEmpty() && less != m_pendingLess) settle();
    m_pendingLess = less;
    entry->countInto(&m_changes);
    m_pending.append(entry);
    m_selected.invalidate();
  }

  // --- removing ------------------------------------------------------------

  // Removes entry index; the focus rule first moves the focus to entry 0
  // when it is the focused one.
  void removeAt(int index) {
    settle();
    if (index < 0 || index >= count()) return;
    if (index == focusIndex()) setFocusIndex(0);
    removeSlot(slotOf(index), true);
  }

  // The first entry whose item has key, with the focus rule; false when
  // there is none.
  bool removeFirstWithKey(const Key& key) {
    const Slots found = slotsWithKey(key, 1);
    if (found.isEmpty()) return false;
    removeSlotWithFocusRule(found.first(), true);
    return true;
  }

  // Every entry whose item has key, from the last to the first; after(i)
  // runs after each removal of entry i.
  template <class After>
  void removeAllWithKey(const Key& key, After after) {
    // Looked up again after each removal but the last: after() may change
    // the entries.
    Slots found = slotsWithKey(key, -1);
    for (int left = found.size(); left > 0 && !found.isEmpty(); --left) {
      removeSlotWithFocusRule(found.last(), false);
      after();
      if (left > 1) found = slotsWithKey(key, -1);
    }
    compactWhenMostlyHoles();
  }

  // The index of the first entry whose item has key, or -1.
  int indexOfKey(const Key& key) {
    const Slots found = slotsWithKey(key, 1);
    return found.isEmpty() ? -1 : indexOfSlot(found.first());
  }

  // An item was changed in place: when its key is not where the hash has it
  // (a changed key), the hash is built again on next use.
  void updated(const Key& key) {
    if (m_keysValid && slotsWithKey(key, 1).isEmpty()) m_keysValid = false;
  }

  void clear() {
    for (Entry* entry : qAsConst(m_slots)) destroy(entry);
    for (Entry* entry : qAsConst(m_pending)) destroy(entry);
    m_slots.clear();
    m_pending.clear();
    m_dead = 0;
    changed();
    m_keySlots.reset(0);
    m_keysValid = true;
  }

  // Empties the view as clear() does and gives back all the storage its
  // entries took (their blocks, the slot and key tables), for a view that
  // stays empty: the member view of a removed album.
  // Takes the need-update flag's lock.
  void release() {
    QMutexLocker locker(&needUpdate.lock());
    clear();
    m_blocks.release();
    QVector<Entry*>().swap(m_slots);
    QVector<Entry*>().swap(m_pending);
    m_live = LiveSlots();
    m_keySlots = keyindex::KeySlots<Key>();
    m_keySlots.reset(0);
    lastIndex = 0;
    sweep = 0;
  }

  // --- sorting -------------------------------------------------------------

  template <class Less>
  void sort(Less less) {
    viewalgo::stableSort(entries(), less);
    changed();
  }
  // No comparator: the entries keep their order.
  void sort(EntryLess less) {
    if (less) sort(byEntry(less));
  }

  // A view's sortBy: stores newType and newOrder and sorts with less.
  // Nothing happens when both are the stored ones and force is false. True
  // when the view is to emit resetModel. lock, when given, is held while
  // the entries are sorted.
  template <class Less>
  bool sortBy(int& type, Qt::SortOrder& order, int newType, Qt::SortOrder newOrder, bool force,
              Forced forced, Less less, QMutex* lock = nullptr) {
    if (newType == type && newOrder == order) {
      if (!force) return false;
      if (forced == Forced::OnlyResets) return true;
    }
    QMutexLocker locker(lock);
    type = newType;
    order = newOrder;
    sort(less);
    return true;
  }

  static auto byEntry(EntryLess less) {
    return [less](const Entry* a, const Entry* b) { return less(*a, *b); };
  }

  // --- focus ---------------------------------------------------------------

  int focusIndex() {
    if (m_rule == FocusRule::FlaggedAndSelected) return selectedFocusIndex();
    if (focus < 0 || focus >= count()) {
      focus = -1;
      return -1;
    }
    if (peek(focus)->isFocus()) return focus;
    focus = firstIndexWith(Focused);
    return focus;
  }

  void setFocusIndex(int index) {
    if (index < 0 || index >= count() || index == focusIndex()) return;
    if (focus >= 0 && focus < count()) peek(focus)->setFocus(false);
    peek(index)->setFocus(true);
    focus = index;
  }

  // --- selection -----------------------------------------------------------

  // The flips and flag counts of this view's entries.
  const viewchange::ViewChangeCount& changes() const { return m_changes; }

  const QList<int>& selectedIndexes() {
    settle();
    return m_selected.get(m_changes, [this] {
      QList<int> indexes;
      forEachLive([&indexes](int i, Entry* entry) {
        if (entry->isSelected()) indexes << i;
        return true;
      });
      return indexes;
    });
  }

  // The number of selected entries; readEach: as a walk reading every
  // entry through at() would leave the window's centre (on the last one).
  int selectedCount(bool readEach) {
    if (readEach && count() > 0) lastIndex = count() - 1;
    return selectedIndexes().size();
  }

  // The n-th selected entry or null; read: through at().
  Entry* selectedEntry(int n, bool read) {
    const QList<int>& selected = selectedIndexes();
    if (n < 0 || n >= selected.size()) return nullptr;
    const int index = selected.at(n);
    return read ? at(index) : peek(index);
  }

  Entry* nextSelected() {
    return viewalgo::nextSelected(count(), cursor, [this](int i) { return at(i); });
  }

  // --- memory window -------------------------------------------------------

  template <class Release>
  void saveMemory(int cacheCount, int checkCount, Release release) {
    viewalgo::sweepMemoryWindow(entries(), lastIndex, sweep, cacheCount, checkCount, release);
  }

 private:
  int slotOf(int index) { return m_dead ? m_live.slotOf(index) : index; }
  int indexOfSlot(int slot) { return m_dead ? m_live.before(slot) : slot; }

  // fn(index, entry) for each entry in order while it answers true.
  template <class Fn>
  void forEachLive(Fn fn) {
    settle();
    for (int slot = 0, i = 0; slot < m_slots.size(); ++slot) {
      if (Entry* entry = m_slots.at(slot)) {
        if (!fn(i++, entry)) return;
      }
    }
  }

  int selectedFocusIndex() {
    const int n = count();
    if (focus < 0 || focus >= n) focus = -1;
    if (focus >= 0 && peek(focus)->isFocus() && peek(focus)->isSelected()) return focus;
    focus = firstIndexWith(FocusedAndSelected);
    if (focus < 0) {
      // As a walk reading entries through at() up to the first selected one
      // would leave the window's centre.
      focus = firstIndexWith(Selected);
      if (n > 0) lastIndex = focus >= 0 ? focus : n - 1;
    }
    return focus;
  }

  // --- first flagged entries -----------------------------------------------
  // The first live slot whose entry passes a flag test is remembered while
  // no entry's flags flip and the slots keep their places; removing that
  // entry resumes the search after it, so a run of removals looks at each
  // slot about once instead of walking the whole view per removal.

  enum FlagTest { Focused, FocusedAndSelected, Selected, kFlagTests };

  static bool passes(const Entry* entry, FlagTest test) {
    switch (test) {
      case Focused:
        return entry->isFocus();
      case FocusedAndSelected:
        return entry->isFocus() && entry->isSelected();
      default:
        return entry->isSelected();
    }
  }

  bool noEntryPasses(FlagTest test) const {
    switch (test) {
      case Focused:
        return m_changes.flagged(viewchange::Focused) == 0;
      case FocusedAndSelected:
        return m_changes.flagged(viewchange::FocusedAndSelected) == 0;
      default:
        return m_changes.flagged(viewchange::Selected) == 0;
    }
  }

  struct FirstSlot {
    bool valid = false;
    std::uint64_t flips = 0;
    int from = 0;   // no slot before it passes
    int slot = -1;  // the first that does, -1: none; meaningful when found
    bool found = false;
  };

  int firstIndexWith(FlagTest test) {
    settle();
    if (noEntryPasses(test)) return -1;
    FirstSlot& first = m_first[test];
    const std::uint64_t flips = m_changes.flips();
    if (!first.valid || first.flips != flips) first = FirstSlot{true, flips, 0, -1, false};
    if (!first.found) {
      first.slot = -1;
      for (int slot = first.from; slot < m_slots.size(); ++slot) {
        if (m_slots.at(slot) && passes(m_slots.at(slot), test)) {
          first.slot = slot;
          break;
        }
      }
      first.found = true;
    }
    return first.slot < 0 ? -1 : indexOfSlot(first.slot);
  }

  // The entry in slot goes: a remembered first entry there is searched for
  // again from the next slot on.
  void forgetFirstAt(int slot) {
    for (FirstSlot& first : m_first) {
      if (first.valid && first.found && first.slot == slot) {
        first.from = slot + 1;
        first.found = false;
      }
    }
  }

  void layoutChanged() {
    m_keysValid = false;
    m_guessedSlot = -1;
    for (FirstSlot& first : m_first) first.valid = false;
  }

  void removeSlotWithFocusRule(int slot, bool mayCompact) {
    // With no cached focus the rule cannot apply (the index is never -1),
    // so the index is only worked out when there is one.
    if (m_rule == FocusRule::FlaggedAndSelected || focus >= 0) {
      // No entry is focused (the usual state): the slot's index is not
      // needed, which spares a walk of the live-slot tree per removal.
      const int focused = focusIndex();
      if (focused >= 0 && indexOfSlot(slot) == focused) setFocusIndex(0);
    }
    removeSlot(slot, mayCompact);
  }

  // A run of removals by equal steps (every tenth entry, a selection in a
  // view sorted like the collection) finds its next entry one step on: when
  // no two entries share a key, an entry there with the key is the one the
  // key table would give, and the table's own line is not read. Only read
  // here (a lookup that removes nothing writes nothing); a guess left over
  // from an older run is checked like any other.
  int guessedSlotOf(const Key& key) const {
    const int slot = m_guessedSlot;
    if (slot < 0 || slot >= m_slots.size() || !m_keyOf || !m_keySlots.oneSlotPerKey()) return -1;
    Entry* entry = m_slots.at(slot);
    Key held;
    return entry && m_keyOf(*entry, &held) && held == key ? slot : -1;
  }

  // mayCompact: false while a caller still holds slot numbers.
  void removeSlot(int slot, bool mayCompact) {
    m_guessedSlot = keyindex::prefetchNextInRun(m_removedSlots, slot, m_slots);
    forgetFirstAt(slot);
    destroy(m_slots.at(slot));
    m_slots[slot] = nullptr;
    if (m_dead++ == 0) m_live.allLive(m_slots.size());
    m_live.drop(slot);
    if (mayCompact) compactWhenMostlyHoles();
    viewalgo::clampMemoryWindow(count(), lastIndex, sweep);
    m_selected.invalidate();
  }

  void destroy(Entry* entry) {
    if (entry && !(m_blocks.live() > 0 && m_blocks.destroyIfMade(entry))) delete entry;
  }

  void compactWhenMostlyHoles() {
    if (m_dead > m_slots.size() - m_dead) compact();
  }

  void compact() {
    if (!m_dead) return;
    m_slots.erase(std::remove(m_slots.begin(), m_slots.end(), nullptr), m_slots.end());
    m_dead = 0;
    layoutChanged();
  }

  using Slots = QVarLengthArray<int, 4>;

  // The live slots whose item has key, in order; at most limit (-1: all).
  Slots slotsWithKey(const Key& key, int limit) {
    settle();
    if (!m_keysValid) buildKeys();
    Slots found;
    const int guessed = guessedSlotOf(key);
    if (guessed >= 0) {
      found.append(guessed);
      return found;
    }
    m_keySlots.prefetchNextInRun(key);
    const auto ends = m_keySlots.ends(key);
    for (int slot = ends.first; slot >= 0; slot = slot == ends.last ? -1 : m_keySlots.next(slot)) {
      Key held;
      if (m_slots.at(slot) && m_keyOf(*m_slots.at(slot), &held) && held == key) {
        found.append(slot);
        if (found.size() == limit) break;
      }
    }
    return found;
  }

  void buildKeys() {
    m_keySlots.reset(m_slots.size() - m_dead);
    for (int slot = 0; slot < m_slots.size(); ++slot) addKeyOf(slot);
    m_keysValid = true;
  }

  void addKeyOf(int slot) {
    Key key;
    if (m_keyOf && m_slots.at(slot) && m_keyOf(*m_slots.at(slot), &key)) m_keySlots.add(key, slot);
  }

  // Merges the queued entries in, each where adding it alone by bisection
  // would have put it.
  void settle() {
    if (m_pending.isEmpty()) return;
    QVector<Entry*> fresh;
    fresh.swap(m_pending);
    compact();
    QVector<Entry*> merged = viewalgo::mergeAsIfAddedOneByOne<Entry*>(
        m_slots, fresh, byEntry(m_pendingLess), [](int) {});
    m_slots.swap(merged);
    m_live.allLive(m_slots.size());
    changed();
  }

  // Both outlive the entries, which are destroyed in clear().
  viewchange::ViewChangeCount m_changes;  // of this view's entries' flags
  EntryBlocks<Entry> m_blocks;
  QVector<Entry*> m_slots;  // null: a removed entry not yet squeezed out
  int m_dead = 0;
  keyindex::RunAhead<int> m_removedSlots;
  int m_guessedSlot = -1;  // where the run of removals goes next, -1: none
  LiveSlots m_live;
  QVector<Entry*> m_pending;
  EntryLess m_pendingLess = nullptr;
  KeyOf m_keyOf;
  keyindex::KeySlots<Key> m_keySlots;
  bool m_keysValid = true;  // kept while entries are only added last
  FocusRule m_rule;
  viewchange::SelectedIndexCache m_selected;
  FirstSlot m_first[kFlagTests];
};

}  // namespace viewcore
