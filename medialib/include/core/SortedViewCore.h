// Internal to Tolvane, not part of its interface (see include/README.md).
// The entries of a sorted, selectable view and everything the views do with
// them: reads by index, adding (at a sorted place, an index, the front or
// the back), removal by index or by an item's key, sorting, the focus
// rules, the selection walk and the thumbnail memory window. Each view is a
// thin QObject over one of these: its item type, comparators and signals.
//
// Entries are owned heap objects, so a pointer to one stays valid until it
// is removed. Removal leaves a hole that later reads step over (a count of
// live slots in a Fenwick tree turns an index into a slot in log time); the
// holes are squeezed out once, before the next insert or sort or when they
// outnumber the entries, so removing many entries one by one stays linear.
// Items are found by key through a hash kept while entries are only added
// last and built again on first use after any other change.
#pragma once

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "ViewAlgorithms.h"
#include "core/KeySlots.h"
#include "ViewChangeCount.h"
#include "ViewEntryFlags.h"

namespace viewcore {

// The view's need-update flag: set, cleared and taken under its own lock.
class NeedUpdate {
 public:
  void set() {
    QMutexLocker locker(&m_lock);
    m_flag = true;
  }
  void clear() {
    QMutexLocker locker(&m_lock);
    m_flag = false;
  }
  // Returns the flag and clears it in one step.
  bool take() {
    QMutexLocker locker(&m_lock);
    const bool flag = m_flag;
    m_flag = false;
    return flag;
  }
  QMutex& lock() { return m_lock; }

 private:
  bool m_flag = false;
  QMutex m_lock;
};

// Live slots counted over a vector with holes (a Fenwick tree). While no
// slot has been dropped the tree is that of n live slots, which depends on
// n alone: it grows with the slots as entries are added, so the first
// removal after a load neither reads every slot nor allocates (at 100,000
// entries fresh memory costs more than the removals themselves).
class LiveSlots {
 public:
  // The tree of n live slots.
  void allLive(int n) {
    const size_t size = size_t(n) + 1;
    if (m_dropped) {
      m_tree.resize(size);
      for (size_t j = 0; j < size; ++j) m_tree[j] = lowBit(j);
      m_dropped = false;
      return;
    }
    if (m_tree.size() > size) m_tree.resize(size);
    while (m_tree.size() < size) m_tree.push_back(lowBit(m_tree.size()));
  }
  void drop(int slot) {
    m_dropped = true;
    for (size_t j = size_t(slot) + 1; j < m_tree.size(); j += j & (~j + 1)) --m_tree[j];
  }
  // The number of live slots before slot.
  int before(int slot) const {
    int sum = 0;
    for (int j = slot; j > 0; j -= j & -j) sum += m_tree[size_t(j)];
    return sum;
  }
  // The slot of the live entry with this index.
  int slotOf(int index) const {
    int step = 1;
    while (size_t(step) * 2 < m_tree.size()) step *= 2;
    int pos = 0;
    int rest = index + 1;
    for (; step > 0; step /= 2) {
      if (size_t(pos + step) < m_tree.size() && m_tree[size_t(pos + step)] < rest) {
        pos += step;
        rest -= m_tree[size_t(pos)];
      }
    }
    return pos;
  }

 private:
  static int lowBit(size_t j) { return int(j & (~j + 1)); }
  std::vector<int> m_tree{0};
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
    viewchange::note();
  }

  // --- adding --------------------------------------------------------------

  void insertAt(int index, Entry* entry) {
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
    m_pending.append(entry);
    viewchange::note();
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
    qDeleteAll(m_slots);
    qDeleteAll(m_pending);
    m_slots.clear();
    m_pending.clear();
    m_dead = 0;
    changed();
    m_keySlots.reset(0);
    m_keysValid = true;
  }

  // --- sorting -------------------------------------------------------------

  template <class Less>
  void sort(Less less) {
    viewalgo::stableSort(entries(), less);
    layoutChanged();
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

  const QList<int>& selectedIndexes() {
    settle();
    return m_selected.get([this] {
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
  int slotOf(int index) const { return m_dead ? m_live.slotOf(index) : index; }
  int indexOfSlot(int slot) const { return m_dead ? m_live.before(slot) : slot; }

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

  static bool noEntryAnywherePasses(FlagTest test) {
    if (!std::is_base_of<ViewEntryFlags, Entry>::value) return false;
    switch (test) {
      case Focused:
        return !viewchange::anyFlagged(viewchange::Focused);
      case FocusedAndSelected:
        return !viewchange::anyFlagged(viewchange::FocusedAndSelected);
      default:
        return !viewchange::anyFlagged(viewchange::Selected);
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
    if (noEntryAnywherePasses(test)) return -1;
    FirstSlot& first = m_first[test];
    const std::uint64_t flips = viewchange::flagFlips();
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

  // mayCompact: false while a caller still holds slot numbers.
  void removeSlot(int slot, bool mayCompact) {
    forgetFirstAt(slot);
    delete m_slots.at(slot);
    m_slots[slot] = nullptr;
    if (m_dead++ == 0) m_live.allLive(m_slots.size());
    m_live.drop(slot);
    if (mayCompact) compactWhenMostlyHoles();
    viewalgo::clampMemoryWindow(count(), lastIndex, sweep);
    viewchange::note();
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
    for (int slot = m_keySlots.first(key); slot >= 0; slot = m_keySlots.next(slot)) {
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

  QVector<Entry*> m_slots;  // null: a removed entry not yet squeezed out
  int m_dead = 0;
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
