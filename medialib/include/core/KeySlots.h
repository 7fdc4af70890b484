// Internal to Tolvane, not part of its interface (see include/README.md).
// Slot numbers by key for the views and collections of the media library.
#pragma once

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace keyindex {

// The slots of each key in one open-addressed table of first and last
// slots and a chain through the slots of equal keys: no list or node
// allocated per key. Slots are added in increasing order, by a full build
// or one by one as entries are appended, so the table is ready when the
// first removal comes.
//
// A place holds the key's 32-bit hash, not the key: 12 bytes whatever the
// key type, so a table of wide keys (the mixed views' kind and row id, 16
// bytes a place) is no larger than one of row ids. Keys whose hashes are
// equal share a chain, so a caller with keys wider than an int checks the
// key of each slot it is given; an int is its own hash, so int chains hold
// one key each.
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
  // The first slot of key (or of a key with its hash), or -1.
  int first(const Key& key) const {
    const Place* place = find(tagOf(key));
    return place ? place->first : -1;
  }
  // The next slot of the same key (or hash), or -1.
  int next(int slot) const { return m_next[size_t(slot)]; }
  // The first and the last slot of key, or -1 for both. A walk from first
  // that stops at last does not read the chain past it (at 100,000 entries
  // that read is one more cache miss per lookup).
  struct Ends {
    int first;
    int last;
  };
  Ends ends(const Key& key) const {
    const Place* place = find(tagOf(key));
    return place ? Ends{place->first, place->last} : Ends{-1, -1};
  }

  // slot comes after every slot added so far.
  void add(const Key& key, int slot) {
    if (size_t(m_keys + 1) * 2 > m_places.size()) grow();
    m_next.resize(size_t(slot) + 1, -1);
    const std::uint32_t tag = tagOf(key);
    Place& place = placeFor(tag);
    if (place.first < 0) {
      place = Place{tag, slot, slot};
      ++m_keys;
    } else {
      m_next[size_t(place.last)] = slot;
      place.last = slot;
    }
  }

 private:
  struct Place {
    std::uint32_t tag = 0;
    int first = -1;  // -1: an empty place
    int last = -1;
  };

  static std::uint32_t tagOf(const Key& key) { return std::uint32_t(qHash(key)); }
  size_t home(std::uint32_t tag) const { return size_t(tag) & (m_places.size() - 1); }
  size_t after(size_t i) const { return (i + 1) & (m_places.size() - 1); }

  const Place* find(std::uint32_t tag) const {
    if (m_places.empty()) return nullptr;
    for (size_t i = home(tag);; i = after(i)) {
      if (m_places[i].first < 0) return nullptr;
      if (m_places[i].tag == tag) return &m_places[i];
    }
  }
  // The place of tag, or the empty place where it goes.
  Place& placeFor(std::uint32_t tag) {
    for (size_t i = home(tag);; i = after(i)) {
      if (m_places[i].first < 0 || m_places[i].tag == tag) return m_places[i];
    }
  }
  void grow() {
    std::vector<Place> old;
    old.swap(m_places);
    m_places.assign(std::max<size_t>(16, old.size() * 2), Place());
    for (const Place& place : old) {
      if (place.first >= 0) placeFor(place.tag) = place;
    }
  }

  std::vector<Place> m_places;
  std::vector<int> m_next;  // slot -> the next slot of its key, or -1
  int m_keys = 0;           // places in use
};

}  // namespace keyindex
