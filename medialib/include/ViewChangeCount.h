// A process-wide count of flips of the views' entries' selected flags: an
// entry is flipped through its own pointer, without its view knowing. A
// view's remembered list of selected entries stays valid while the count
// has not moved and the view's own entries were not added, removed or moved.
#pragma once

#include <atomic>
#include <cstdint>

#include <QList>

namespace viewchange {

inline std::atomic<std::uint64_t> g_count{0};

inline void note() { g_count.fetch_add(1, std::memory_order_relaxed); }
inline std::uint64_t current() { return g_count.load(std::memory_order_relaxed); }

// A process-wide count of flips of any entry's selected or focus flag: a
// view's remembered first flagged entry stays valid while it has not moved.
inline std::atomic<std::uint64_t> g_flagFlips{0};

inline void noteFlagFlip() { g_flagFlips.fetch_add(1, std::memory_order_relaxed); }
inline std::uint64_t flagFlips() { return g_flagFlips.load(std::memory_order_relaxed); }

// The number of entries alive in the process with each flag set: while
// there are none, a view looking for its first such entry need not read
// every one of its entries (at 100,000 entries those reads miss the caches).
enum EntryFlag { Selected, Focused, FocusedAndSelected, kEntryFlags };
inline std::atomic<std::int64_t> g_flagged[kEntryFlags] = {};

inline void countFlags(bool selected, bool focus, int delta) {
  if (selected) g_flagged[Selected].fetch_add(delta, std::memory_order_relaxed);
  if (focus) g_flagged[Focused].fetch_add(delta, std::memory_order_relaxed);
  if (selected && focus) g_flagged[FocusedAndSelected].fetch_add(delta, std::memory_order_relaxed);
}
inline bool anyFlagged(EntryFlag flag) {
  return g_flagged[flag].load(std::memory_order_relaxed) > 0;
}

// The indexes of a view's selected entries, rebuilt only when some entry's
// selected flag flipped or the view's own entries were added, removed or
// moved since the last call, so a walk by position is linear.
class SelectedIndexCache {
 public:
  // The view's own entries changed. Kept apart from the process-wide count:
  // a removal in one view moves no other view's indexes, and counting is a
  // locked instruction, which waits for every cache miss still in flight
  // (each view of a large collection paid one per removal).
  void invalidate() { m_valid = false; }

  // rebuild() lists the selected indexes afresh.
  template <class Rebuild>
  const QList<int>& get(Rebuild rebuild) {
    const std::uint64_t now = current();
    if (!m_valid || now != m_seen) {
      m_indexes = rebuild();
      m_seen = now;
      m_valid = true;
    }
    return m_indexes;
  }

 private:
  QList<int> m_indexes;
  std::uint64_t m_seen = 0;
  bool m_valid = false;
};

}  // namespace viewchange
