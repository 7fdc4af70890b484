// What one view's entries tell their view about their flags. A host flips
// an entry's selected or focus flag through the entry itself, without the
// view, so each entry a view holds counts into its view's ViewChangeCount:
// the view's remembered list of selected entries and its first flagged
// entries stay valid while no flag of its own entries flipped, whatever
// other views' entries do.
//
// Used on the view's thread, like the entries and their flags.
#pragma once

#include <cstdint>

#include <QList>

namespace viewchange {

enum EntryFlag { Selected, Focused, FocusedAndSelected, kEntryFlags };

class ViewChangeCount {
 public:
  // Some entry's selected or focus flag flipped.
  void noteFlip() { ++m_flips; }
  std::uint64_t flips() const { return m_flips; }

  // An entry with these flags came (delta 1) or went (delta -1).
  void countFlags(bool selected, bool focus, int delta) {
    if (selected) m_flagged[Selected] += delta;
    if (focus) m_flagged[Focused] += delta;
    if (selected && focus) m_flagged[FocusedAndSelected] += delta;
  }
  // The number of entries with flag; while there are none, the view need
  // not read its entries to find the first one.
  int flagged(EntryFlag flag) const { return m_flagged[flag]; }

 private:
  std::uint64_t m_flips = 0;
  int m_flagged[kEntryFlags] = {};
};

// The indexes of a view's selected entries, rebuilt only when one of its
// entries' flags flipped or its entries were added, removed or moved since
// the last call, so a walk by position is linear.
class SelectedIndexCache {
 public:
  // The view's own entries changed.
  void invalidate() { m_valid = false; }

  // rebuild() lists the selected indexes afresh.
  template <class Rebuild>
  const QList<int>& get(const ViewChangeCount& changes, Rebuild rebuild) {
    if (!m_valid || changes.flips() != m_seenFlips) {
      m_indexes = rebuild();
      m_seenFlips = changes.flips();
      m_valid = true;
    }
    return m_indexes;
  }

 private:
  QList<int> m_indexes;
  std::uint64_t m_seenFlips = 0;
  bool m_valid = false;
};

}  // namespace viewchange
