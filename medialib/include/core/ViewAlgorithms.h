// Internal to Tolvane, not part of its interface (see include/README.md).
// Algorithms of the sorted selectable views (core/SortedViewCore.h) and the
// browsed media list: insert position, merging a chunk, selection
// enumeration, stable sort and the thumbnail memory window.
#pragma once

#include <QList>
#include <QVector>

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace viewalgo {

// Bisection for a new entry: equal entries place it just before the last
// of them, a larger one goes last. Entries: a QVector or std::vector.
template <class Entries, class Entry, class Less>
int insertPosition(const Entries& entries, const Entry& entry, Less less) {
  qint64 lo = 0;
  qint64 hi = qint64(entries.size()) - 1;
  if (hi < 0) return 0;
  qint64 mid = (lo + hi + 1) / 2;
  while (lo != hi) {
    if (less(entry, entries[mid]))
      hi = mid - 1;
    else
      lo = mid;
    mid = (lo + hi + 1) / 2;
  }
  return less(entries[mid], entry) ? int(mid) + 1 : int(mid);
}

// The first position in [first, last) where pred is false (pred holds on a
// prefix), searched from the front with doubling steps: the cost grows with
// the log of the distance, not of the range.
template <class It, class Pred>
It partitionPointFromFront(It first, It last, Pred pred) {
  std::ptrdiff_t step = 1;
  while (step <= last - first && pred(*(first + (step - 1)))) {
    first += step;
    step *= 2;
  }
  const It end = step <= last - first ? first + (step - 1) : last;
  return std::partition_point(first, end, pred);
}

// Where a merge put a fresh entry. The fresh entries equal to each other
// form a group, which lies in one piece in the result, after the groups of
// lower entries.
struct FreshPlace {
  int index;          // in the result
  bool beginsGroup;   // the first of its group in the result
  bool equalsStored;  // its group is equal to stored entries
};

namespace detail {

template <class Added>
void notifyAdded(Added& added, int index, bool beginsGroup, bool equalsStored) {
  if constexpr (std::is_invocable_v<Added, FreshPlace>)
    added(FreshPlace{index, beginsGroup, equalsStored});
  else
    added(index);
}

// The order of a merge (see mergeAsIfAddedOneByOneInto), walked from the
// front: keep(from, to) for each run of stored entries and
// place(it, beginsGroup, equalsStored) for each fresh one, in the order of
// the result. fresh must be sorted by less (stably).
template <class StoredIt, class FreshIt, class Less, class Keep, class Place>
void walkMerge(StoredIt storedBegin, StoredIt storedEnd, FreshIt freshBegin, FreshIt freshEnd,
               Less less, Keep keep, Place place) {
  auto next = storedBegin;
  for (auto first = freshBegin; first != freshEnd;) {
    const auto& key = *first;
    const auto end =
        partitionPointFromFront(first + 1, freshEnd, [&](const auto& x) { return !less(key, x); });
    const auto equal =
        partitionPointFromFront(next, storedEnd, [&](const auto& x) { return less(x, key); });
    const auto after =
        partitionPointFromFront(equal, storedEnd, [&](const auto& x) { return !less(key, x); });
    keep(next, equal);
    if (equal != after) {
      keep(equal, after - 1);
      for (auto it = first; it != end; ++it) place(it, it == first, true);
      keep(after - 1, after);
    } else {
      for (auto it = first + 1; it != end; ++it) place(it, it == first + 1, false);
      place(first, end == first + 1, false);
    }
    next = after;
    first = end;
  }
  keep(next, storedEnd);
}

}  // namespace detail

// Merges fresh (in arrival order) into stored (sorted by less) in one pass,
// each where insertPosition would have put it had they come one by one:
// among equal entries the last stored one stays last and the fresh ones go
// before it in arrival order; equal entries new to the list keep the first
// of them last. added(i) is called with each fresh entry's index in the
// result, in ascending order; or added(FreshPlace) when it takes one (see
// there). less must be a strict weak order.
// The result goes into merged, emptied first; its storage is kept and grows
// by doubling, so a list fed chunk by chunk can swap two buffers instead of
// allocating a new one per chunk. Entries are moved out of a non-const
// stored.
template <class Merged, class Stored, class Fresh, class Less, class Added>
void mergeAsIfAddedOneByOneInto(Merged& merged, Stored&& stored, Fresh fresh, Less less,
                                Added added) {
  std::stable_sort(fresh.begin(), fresh.end(), less);
  merged.clear();
  const auto needed = decltype(merged.capacity())(stored.size() + fresh.size());
  if (merged.capacity() < needed) merged.reserve(std::max(needed, 2 * merged.capacity()));
  detail::walkMerge(
      stored.begin(), stored.end(), fresh.begin(), fresh.end(), less,
      [&merged](auto from, auto to) {
        for (; from != to; ++from) merged.push_back(std::move(*from));
      },
      [&](auto it, bool beginsGroup, bool equalsStored) {
        detail::notifyAdded(added, int(merged.size()), beginsGroup, equalsStored);
        merged.push_back(std::move(*it));
      });
}

// The same merge into stored itself, a std::vector of default-constructible
// entries: the stored entries before the first fresh one stay where they
// are and the others move once, from the back, each into the slot it ends
// in. A large list thus writes over the memory it has just read instead of
// a second buffer's, which has long left the caches. added is called during
// the walk, before any entry moves.
template <class Stored, class Fresh, class Less, class Added>
void mergeAsIfAddedOneByOneInPlace(Stored& stored, Fresh fresh, Less less, Added added) {
  std::stable_sort(fresh.begin(), fresh.end(), less);
  std::vector<size_t> places, order;  // each fresh entry's index in the result, its index in fresh
  places.reserve(fresh.size());
  order.reserve(fresh.size());
  size_t count = 0;
  detail::walkMerge(
      stored.begin(), stored.end(), fresh.begin(), fresh.end(), less,
      [&count](auto from, auto to) { count += size_t(to - from); },
      [&](auto it, bool beginsGroup, bool equalsStored) {
        detail::notifyAdded(added, int(count), beginsGroup, equalsStored);
        places.push_back(count++);
        order.push_back(size_t(it - fresh.begin()));
      });
  size_t source = stored.size();  // one past the stored entries still to move
  stored.resize(stored.size() + fresh.size());
  size_t end = stored.size();  // one past the slots still to fill
  for (size_t t = places.size(); t-- > 0;) {
    const size_t run = end - places[t] - 1;  // stored entries after this fresh one
    std::move_backward(stored.begin() + std::ptrdiff_t(source - run),
                       stored.begin() + std::ptrdiff_t(source),
                       stored.begin() + std::ptrdiff_t(end));
    source -= run;
    end = places[t];
    stored[end] = std::move(fresh[order[t]]);
  }
}

// The same, into a new vector.
template <class T, class Stored, class Fresh, class Less, class Added>
QVector<T> mergeAsIfAddedOneByOne(const Stored& stored, Fresh fresh, Less less, Added added) {
  QVector<T> merged;
  mergeAsIfAddedOneByOneInto(merged, stored, std::move(fresh), less, added);
  return merged;
}

// Steps cursor on to the next selected entry and returns it, or null at the
// end. at(i) reads entry i the way the view's lookups do (null past the end).
template <class At>
auto nextSelected(int count, int& cursor, At at) -> decltype(at(0)) {
  while (cursor < count) {
    ++cursor;
    const auto entry = at(cursor);
    if (entry && entry->isSelected()) return entry;
  }
  return nullptr;
}

// One step of the memory window: release [from, to), then sweep = next.
struct SweepStep {
  int from = 0;
  int to = 0;
  int next = 0;
};

// Keeps the window's centre on an entry and the sweep at most one past the
// last entry of a view of count entries. Views call it whenever they shrink:
// a centre or sweep left beyond the end would make the sweep release
// entries that are no longer in the view.
inline void clampMemoryWindow(int count, int& lastIndex, int& sweep) {
  lastIndex = qBound(0, lastIndex, qMax(count - 1, 0));
  sweep = qBound(0, sweep, count);
}

// n entries, window centred on lastIndex, cacheCount C, checkCount K.
// Returns an empty range and the sweep unchanged when n <= C. The range
// always lies inside the n entries, whatever lastIndex and sweep hold.
inline SweepStep memoryWindowStep(int n, int lastIndex, int sweep, int cacheCount, int checkCount) {
  if (n <= cacheCount) return SweepStep{sweep, sweep, sweep};
  clampMemoryWindow(n, lastIndex, sweep);
  SweepStep step{sweep, sweep, sweep};
  const int start = lastIndex - cacheCount / 2 > 0 ? lastIndex - cacheCount / 2 : 0;
  const int end = qMin(lastIndex + cacheCount / 2, n - 1);
  int d = sweep;
  if (sweep < start)
    d = sweep < start - checkCount ? sweep + checkCount : start;
  else if (sweep > end)
    d = qMin(sweep + checkCount, n - 1);
  step.to = d;
  if (d == start)
    step.next = end + 1;
  else if (d == n - 1)
    step.next = 0;
  else
    step.next = d;
  return step;
}

// One step of the memory window over the entries: release(entry) for each
// entry the window has left behind, then the sweep moves on. lastIndex and
// sweep are first brought inside the entries.
template <class Entries, class Release>
void sweepMemoryWindow(const Entries& entries, int& lastIndex, int& sweep, int cacheCount,
                       int checkCount, Release release) {
  clampMemoryWindow(entries.size(), lastIndex, sweep);
  const SweepStep step = memoryWindowStep(entries.size(), lastIndex, sweep, cacheCount, checkCount);
  for (int i = step.from; i < step.to; ++i) release(entries.at(i));
  sweep = step.next;
}

}  // namespace viewalgo

#include <QtAlgorithms>

namespace viewalgo {

// Qt's stable merge sort: with a comparator that always answers true (the
// Who order) it swaps neighbours, which the views' order depends on.
template <class Entry, class Less>
void stableSort(QVector<Entry>& entries, Less less) {
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  qStableSort(entries.begin(), entries.end(), less);
  QT_WARNING_POP
}

}  // namespace viewalgo
