// Internal to Tolvane, not part of its interface (see include/README.md).
// Slot numbers by key for the views and collections of the media library.
#pragma once

#include <QHash>

#include <algorithm>
#include <vector>

namespace keyindex {

// The slots of each key in one open-addressed table of first and last
// slots and a chain through the slots of equal keys: no list or node
// allocated per key. Slots are added in increasing order, by a full build
// or one by one as entries are appended, so the table is ready when the
// first removal comes.
template <class Key>
class KeySlots {
 public:
  // Empty, with room for entries keys.
  void reset(int entries) {
    size_t capacity = 16;
    while (capacity < size_t(entries) * 2) capacity *= 2;
    m_places.assign(capacity, Place());
    m_next.clear();
    m_keys = 0;
  }
  // The first slot of key, or -1.
  int first(const Key& key) const {
    const Place* place = find(key);
    return place ? place->first : -1;
  }
  // The next slot of the same key, or -1.
  int next(int slot) const { return m_next[size_t(slot)]; }
  // The first and the last slot of key, or -1 for both. A walk from first
  // that stops at last does not read the chain past it (at 100,000 entries
  // that read is one more cache miss per lookup).
  struct Ends {
    int first;
    int last;
  };
  Ends ends(const Key& key) const {
    const Place* place = find(key);
    return place ? Ends{place->first, place->last} : Ends{-1, -1};
  }

  // slot comes after every slot added so far.
  void add(const Key& key, int slot) {
    if (size_t(m_keys + 1) * 2 > m_places.size()) grow();
    m_next.resize(size_t(slot) + 1, -1);
    Place& place = placeFor(key);
    if (place.first < 0) {
      place = Place{key, slot, slot};
      ++m_keys;
    } else {
      m_next[size_t(place.last)] = slot;
      place.last = slot;
    }
  }

 private:
  struct Place {
    Key key = Key();
    int first = -1;  // -1: an empty place
    int last = -1;
  };

  size_t home(const Key& key) const { return size_t(qHash(key)) & (m_places.size() - 1); }
  size_t after(size_t i) const { return (i + 1) & (m_places.size() - 1); }

  const Place* find(const Key& key) const {
    if (m_places.empty()) return nullptr;
    for (size_t i = home(key);; i = after(i)) {
      if (m_places[i].first < 0) return nullptr;
      if (m_places[i].key == key) return &m_places[i];
    }
  }
  // The place of key, or the empty place where it goes.
  Place& placeFor(const Key& key) {
    for (size_t i = home(key);; i = after(i)) {
      if (m_places[i].first < 0 || m_places[i].key == key) return m_places[i];
    }
  }
  void grow() {
    std::vector<Place> old;
    old.swap(m_places);
    m_places.assign(std::max<size_t>(16, old.size() * 2), Place());
    for (const Place& place : old) {
      if (place.first >= 0) placeFor(place.key) = place;
    }
  }

  std::vector<Place> m_places;
  std::vector<int> m_next;  // slot -> the next slot of its key, or -1
  int m_keys = 0;           // places in use
};

}  // namespace keyindex
