// Internal to Tolvane, not part of its interface (see include/README.md).
// Slot numbers by key for the views and collections of the media library.
#pragma once

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace keyindex {

// Removals often come in runs that go forward by equal steps (a selection,
// a folder, every tenth item of a collection): from this one's position and
// the last one's, the next one's is guessed, so that what it will read can
// be asked for now. In a large table that fetch then overlaps
// the work in between instead of stalling the next step; a wrong guess
// costs one fetch.
//
// What is read at a position is often found through a table of pointers,
// and reading the pointer one step ahead misses the cache as well when that
// table is large; further gives the position two steps ahead, whose table
// entry can be asked for now and is then at hand for the next step.
template <class Position>
class RunAhead {
 public:
  // Notes at; true, with the positions one and two steps past it, while
  // the run goes forward.
  bool next(Position at, Position* ahead, Position* further = nullptr) {
    const std::int64_t step = std::int64_t(at) - std::int64_t(m_last);
    m_last = at;
    *ahead = Position(std::int64_t(at) + step);
    if (further) *further = Position(std::int64_t(at) + 2 * step);
    // Past the end of Position's range there is no guess.
    return step > 0 && *ahead > at && (!further || *further > *ahead);
  }

 private:
  Position m_last = 0;
};

// Asks for what the step after at of a run through table will read (the
// item or entry table[ahead] points to) and for the table's own entry one
// step later, which that step's successor reads.
// Returns the position one step ahead, or -1 when the run does not go on.
template <class Table>
int prefetchNextInRun(RunAhead<int>& run, int at, const Table& table) {
  int ahead = 0;
  int further = 0;
  if (!run.next(at, &ahead, &further)) return -1;
  if (further < table.size()) __builtin_prefetch(table.constData() + further);
  if (ahead < table.size()) __builtin_prefetch(table.at(ahead));
  return ahead;
}

// The slots of each key in one open-addressed table of first and last
// slots and a chain through the slots of equal keys: no list or node
// allocated per key. Slots are added in increasing order, by a full build
// or one by one as entries are appended, so the table is ready when the
// first removal comes.
//
// A place holds the key's 32-bit hash, not the key: 8 bytes whatever the
// key type, so a table of wide keys (the mixed views' kind and row id) is no
// larger than one of row ids. Keys whose hashes are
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
    m_inUse.assign(wordsFor(capacity), 0);
    m_lasts.clear();
    m_next.clear();
    m_keys = 0;
  }
  // True while no two slots added share a hash: then each key has one slot.
  bool oneSlotPerKey() const { return m_lasts.empty(); }
  // The first slot of key (or of a key with its hash), or -1.
  int first(const Key& key) const { return ends(key).first; }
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
    const size_t i = find(tagOf(key));
    if (i == kNone) return Ends{-1, -1};
    const Place& place = m_places[i];
    if (place.slot >= 0) return Ends{place.slot, place.slot};
    return Ends{firstOfMany(place.slot), m_lasts[i]};
  }

  // Asks for the place of the key that a run of lookups by rising keys
  // (every tenth row id, say) will want next: a row id is its own hash, so
  // in a large table that place is one stride further on, and far from the
  // caches. Only keys that are numbers have a next one to guess.
  void prefetchNextInRun(const Key& key) {
    if constexpr (std::is_integral<Key>::value) {
      std::int64_t ahead = 0;
      if (m_run.next(std::int64_t(key), &ahead) && !m_places.empty()) {
        const size_t i = home(tagOf(Key(ahead)));
        if (inUse(i)) __builtin_prefetch(&m_places[i]);
      }
    }
  }

  // slot comes after every slot added so far.
  void add(const Key& key, int slot) {
    if (size_t(m_keys + 1) * 2 > m_places.size()) grow();
    m_next.resize(size_t(slot) + 1, -1);
    const std::uint32_t tag = tagOf(key);
    const size_t i = placeFor(tag);
    Place& place = m_places[i];
    if (place.slot == kEmpty) {
      place = Place{tag, slot};
      markInUse(i);
      ++m_keys;
      return;
    }
    const int last = place.slot >= 0 ? place.slot : m_lasts[i];
    if (place.slot >= 0) {
      if (m_lasts.empty()) m_lasts.assign(m_places.size(), -1);
      place.slot = manyFrom(place.slot);
    }
    m_next[size_t(last)] = slot;
    m_lasts[i] = slot;
  }

 private:
  // A place is 8 bytes: the hash and the key's only slot, or its first
  // slot marked as one of several, whose last slot is in m_lasts at the
  // same index. Most keys have one slot, so a lookup reads one 8-byte
  // place; keeping the last slot out of it shrinks the table that every
  // lookup in a large view misses the cache on by a third.
  struct Place {
    std::uint32_t tag = 0;
    int slot = kEmpty;  // >= 0: the only slot; below kEmpty: see manyFrom
  };
  static constexpr int kEmpty = -1;
  static constexpr size_t kNone = ~size_t(0);
  static int manyFrom(int first) { return -2 - first; }
  static int firstOfMany(int marked) { return -2 - marked; }

  static std::uint32_t tagOf(const Key& key) { return std::uint32_t(qHash(key)); }
  size_t home(std::uint32_t tag) const { return size_t(tag) & (m_places.size() - 1); }
  size_t after(size_t i) const { return (i + 1) & (m_places.size() - 1); }

  size_t find(std::uint32_t tag) const {
    if (m_places.empty() || !inUse(home(tag))) return kNone;
    for (size_t i = home(tag);; i = after(i)) {
      if (m_places[i].slot == kEmpty) return kNone;
      if (m_places[i].tag == tag) return i;
    }
  }
  // The index of tag's place, or of the empty place where it goes.
  size_t placeFor(std::uint32_t tag) const {
    for (size_t i = home(tag);; i = after(i)) {
      if (m_places[i].slot == kEmpty || m_places[i].tag == tag) return i;
    }
  }
  void grow() {
    std::vector<Place> old;
    std::vector<int> oldLasts;
    old.swap(m_places);
    oldLasts.swap(m_lasts);
    const size_t capacity = std::max<size_t>(16, old.size() * 2);
    m_places.assign(capacity, Place());
    m_inUse.assign(wordsFor(capacity), 0);
    if (!oldLasts.empty()) m_lasts.assign(capacity, -1);
    for (size_t i = 0; i < old.size(); ++i) {
      if (old[i].slot == kEmpty) continue;
      const size_t to = placeFor(old[i].tag);
      m_places[to] = old[i];
      markInUse(to);
      if (old[i].slot < kEmpty) m_lasts[to] = oldLasts[i];
    }
  }

  static size_t wordsFor(size_t places) { return (places + 63) / 64; }
  bool inUse(size_t i) const { return m_inUse[i / 64] >> (i % 64) & 1; }
  void markInUse(size_t i) { m_inUse[i / 64] |= std::uint64_t(1) << (i % 64); }

  std::vector<Place> m_places;
  // One bit per place, set while it is in use: a key whose home place is
  // free is not in the table, which this small map (32 KiB at 100,000
  // entries, where the places take 2 MiB) tells without reading the place.
  // A view that filters its items is asked for every item it does not hold.
  std::vector<std::uint64_t> m_inUse;
  // Per place: the last slot of a key with several; empty until a key has
  // several, so building a table of distinct keys writes only the places.
  std::vector<int> m_lasts;
  std::vector<int> m_next;       // slot -> the next slot of its key, or -1
  int m_keys = 0;                // places in use
  RunAhead<std::int64_t> m_run;  // the keys looked up by prefetchNextInRun
};

}  // namespace keyindex
