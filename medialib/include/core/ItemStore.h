// Internal to Tolvane, not part of its interface (see include/README.md).
// The list under each collection of the media library: owned item pointers
// in list order behind one non-recursive mutex, found by row id through a
// hash and unlisted in constant time.
#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>

namespace collcore {

// Item is the collection's item type; IdOf gives an item's row id. An
// unlisted item stays allocated until the store goes, so views and hosts
// can still read it while they handle the collection's Deleted signal.
//
// Unlisting leaves a hole in the slots that the next access by index (or a
// store more than half holes) closes in one pass, so removing k of n items
// costs O(k + n), not O(k * n). The count is exact at all times.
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
    qDeleteAll(m_slots);  // holes are null
    qDeleteAll(m_removed);
    m_slots.clear();
    m_removed.clear();
    m_position.clear();
    m_byId.clear();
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
    const auto found = m_byId.constFind(id);
    return found == m_byId.constEnd() ? nullptr : found->first();
  }

  // Every listed item with row id, in list order.
  QVector<Item*> allWithId(int id) const { return m_byId.value(id); }

  int indexOf(const Item* item) {
    compact();
    return m_position.value(item, -1);
  }

  // Lists item (owned from now on) at the end; returns its index.
  int append(Item* item) {
    m_position.insert(item, m_slots.size());
    m_slots.append(item);
    m_byId[IdOf(*item)].append(item);
    return count() - 1;
  }

  Item* unlist(int id) {
    const auto found = m_byId.find(id);
    if (found == m_byId.end()) return nullptr;
    Item* item = found->takeFirst();
    if (found->isEmpty()) m_byId.erase(found);
    m_slots[m_position.take(item)] = nullptr;
    ++m_holes;
    m_removed.append(item);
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
  void compact() {
    if (m_holes == 0) return;
    int kept = 0;
    for (Item* item : qAsConst(m_slots)) {
      if (!item) continue;
      m_position[item] = kept;
      m_slots[kept++] = item;
    }
    m_slots.resize(kept);
    m_holes = 0;
  }

  QMutex m_mutex;
  QVector<Item*> m_slots;              // list order; null where unlisted
  int m_holes = 0;                     // null slots
  QHash<const Item*, int> m_position;  // listed item -> its slot
  QHash<int, QVector<Item*>> m_byId;   // row id -> listed items, list order
  QVector<Item*> m_removed;            // unlisted, freed with the store
};

}  // namespace collcore
