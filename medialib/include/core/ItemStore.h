// Internal to Tolvane, not part of its interface (see include/README.md).
// The list under each collection of the media library: owned item pointers
// in list order behind one non-recursive mutex, found by row id through a
// flat hash of slots and unlisted in constant time.
#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <vector>

#include "core/KeySlots.h"

namespace collcore {

// Item is the collection's item type; IdOf gives an item's row id. An
// unlisted item stays allocated until the store goes, so views and hosts
// can still read it while they handle the collection's Deleted signal.
//
// Unlisting marks the item's slot; the next access by index (or a store
// more than half unlisted) moves the unlisted items out in one pass, so
// removing k of n items costs O(k + n), not O(k * n), and allocates
// nothing per removal. The count is exact at all times.
//
// The operations named "locked..." take the mutex; the others expect the
// caller to hold it (lockBuffer()/unlockBuffer() of the collections).
template <class Item, int (*IdOf)(const Item&)>
class ItemStore {
 public:
  ItemStore() = default;
  ItemStore(const ItemStore&) = delete;
  ItemStore& operator=(const ItemStore&) = delete;
  ~ItemStore() { lockedClear(); }

  QMutex& mutex() { return m_mutex; }

  int lockedCount() {
    QMutexLocker locker(&m_mutex);
    return count();
  }

  // The item at index, or null for an index below 0 or not below the count.
  Item* lockedAt(int index) {
    QMutexLocker locker(&m_mutex);
    return at(index);
  }

  // The first listed item with row id, or null.
  Item* lockedWithId(int id) {
    QMutexLocker locker(&m_mutex);
    return firstWithId(id);
  }

  // The index of the first listed item for which test is true, or -1.
  template <class Test>
  int lockedIndexWhere(Test test) {
    QMutexLocker locker(&m_mutex);
    compact();
    for (int i = 0; i < m_slots.size(); ++i) {
      if (test(*m_slots.at(i))) return i;
    }
    return -1;
  }

  // from's row goes to the first listed item with from's id (not when it
  // is from itself). Its index, or -1 when none has that id.
  int lockedAssign(Item& from) {
    QMutexLocker locker(&m_mutex);
    Item* stored = firstWithId(IdOf(from));
    if (!stored) return -1;
    if (stored != &from) *stored = from;
    return indexOf(stored);
  }

  // Unlists the first item with row id and returns it, or null.
  Item* lockedUnlist(int id) {
    QMutexLocker locker(&m_mutex);
    return unlist(id);
  }

  // Deletes every item, listed or not.
  void lockedClear() {
    QMutexLocker locker(&m_mutex);
    qDeleteAll(m_slots);  // unlisted ones too, until compact() moves them
    qDeleteAll(m_removed);
    m_slots.clear();
    m_guessedSlot = -1;
    m_removed.clear();
    m_listed.clear();
    m_ids.clear();
    m_byId.reset(0);
    m_holes = 0;
  }

  // Below: call with the mutex held.

  int count() const { return m_slots.size() - m_holes; }

  Item* at(int index) {
    if (index < 0 || index >= count()) return nullptr;
    compact();
    return m_slots.at(index);
  }

  Item* firstWithId(int id) const {
    const int slot = firstListedSlot(id);
    return slot < 0 ? nullptr : m_slots.at(slot);
  }

  // Every listed item with row id, in list order.
  QVector<Item*> allWithId(int id) const {
    QVector<Item*> found;
    for (int slot = m_byId.first(id); slot >= 0; slot = m_byId.next(slot)) {
      if (m_listed[size_t(slot)]) found << m_slots.at(slot);
    }
    return found;
  }

  int indexOf(const Item* item) {
    compact();
    for (int slot = m_byId.first(IdOf(*item)); slot >= 0; slot = m_byId.next(slot)) {
      if (m_slots.at(slot) == item) return slot;
    }
    // Its row id was changed after it was listed.
    return m_slots.indexOf(const_cast<Item*>(item));
  }

  // Lists item (owned from now on) at the end; returns its index.
  int append(Item* item) {
    const int slot = m_slots.size();
    m_slots.append(item);
    m_listed.push_back(1);
    m_ids.push_back(IdOf(*item));
    m_byId.add(m_ids.back(), slot);
    return count() - 1;
  }

  Item* unlist(int id) {
    int slot = guessedSlotOf(id);
    if (slot < 0) {
      m_byId.prefetchNextInRun(id);
      slot = firstListedSlot(id);
    }
    if (slot < 0) return nullptr;
    Item* item = m_slots.at(slot);
    // Its first bytes (row id, thumbnail state) are read next by the caller
    // and the views following the collection; in a large collection they
    // are far from the caches, and asked for now the fetch overlaps the
    // unlock and the signal instead of stalling them.
    __builtin_prefetch(item);
    __builtin_prefetch(reinterpret_cast<const char*>(item) + 32);
    m_guessedSlot = keyindex::prefetchNextInRun(m_unlistedSlots, slot, m_slots);
    m_listed[size_t(slot)] = 0;
    ++m_holes;
    if (m_holes > m_slots.size() / 2) compact();
    return item;
  }

  const QVector<Item*>& items() {
    compact();
    return m_slots;
  }

  void copyTo(QVector<Item*>& out) { out = items(); }
  void copyTo(QList<Item*>& out) { out = items().toList(); }

 private:
  int firstListedSlot(int id) const {
    for (int slot = m_byId.first(id); slot >= 0; slot = m_byId.next(slot)) {
      if (m_listed[size_t(slot)]) return slot;
    }
    return -1;
  }

  // A run of unlistings by equal steps finds its next slot one step on:
  // while no two slots share a row id, a listed slot there with the id is
  // the one the table would give, and the table's line is not read.
  int guessedSlotOf(int id) const {
    const int slot = m_guessedSlot;
    if (slot < 0 || slot >= m_slots.size() || !m_byId.oneSlotPerKey()) return -1;
    return m_listed[size_t(slot)] && m_ids[size_t(slot)] == id ? slot : -1;
  }

  // Moves the unlisted items out of the slots and numbers the rest again;
  // the ids come from their own array, so no item is read.
  void compact() {
    if (m_holes == 0) return;
    m_removed.reserve(m_removed.size() + m_holes);
    int kept = 0;
    for (int slot = 0; slot < m_slots.size(); ++slot) {
      if (!m_listed[size_t(slot)]) {
        m_removed.append(m_slots.at(slot));
        continue;
      }
      m_slots[kept] = m_slots.at(slot);
      m_ids[size_t(kept)] = m_ids[size_t(slot)];
      ++kept;
    }
    m_slots.resize(kept);
    m_ids.resize(size_t(kept));
    m_listed.assign(size_t(kept), 1);
    m_holes = 0;
    m_guessedSlot = -1;
    m_byId.reset(kept);
    for (int slot = 0; slot < kept; ++slot) m_byId.add(m_ids[size_t(slot)], slot);
  }

  QMutex m_mutex;
  QVector<Item*> m_slots;      // list order, unlisted ones until compact()
  std::vector<char> m_listed;  // per slot: 0 once unlisted
  std::vector<int> m_ids;      // per slot: the row id it was listed with
  int m_holes = 0;             // unlisted slots
  keyindex::RunAhead<int> m_unlistedSlots;
  int m_guessedSlot = -1;          // where the run of unlistings goes next, -1: none
  keyindex::KeySlots<int> m_byId;  // row id -> slots, list order
  QVector<Item*> m_removed;        // unlisted, freed with the store
};

}  // namespace collcore
