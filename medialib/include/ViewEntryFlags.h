// The selected and focus flags of one entry of a sorted view. While a view
// holds the entry, flips and flagged entries are counted into that view's
// ViewChangeCount, so its remembered lists of selected entries and its first
// focused or selected entry know when to be found again, and the view knows
// when it has no entry with a flag to look for.
#pragma once

#include "ViewChangeCount.h"

class ViewEntryFlags {
 public:
  ViewEntryFlags() = default;
  // A copy has the same flags but belongs to no view.
  ViewEntryFlags(const ViewEntryFlags& other)
    : m_selected(other.m_selected), m_focus(other.m_focus) {}
  ~ViewEntryFlags() { count(-1); }
  // Copies both flags, counted as the setters count them.
  ViewEntryFlags& operator=(const ViewEntryFlags& other) {
    setFlags(other.m_selected, other.m_focus);
    return *this;
  }

  void setSelected(bool selected) { setFlags(selected, m_focus); }
  bool isSelected() const { return m_selected; }
  void setFocus(bool focus) { setFlags(m_selected, focus); }
  bool isFocus() const { return m_focus; }

  // The entry's flags count into changes from now on (null: into none).
  // Called by the view that takes the entry in; changes outlives the entry.
  void countInto(viewchange::ViewChangeCount* changes) {
    if (changes == m_changes) return;
    count(-1);
    m_changes = changes;
    count(1);
  }

 private:
  void setFlags(bool selected, bool focus) {
    if (selected == m_selected && focus == m_focus) return;
    count(-1);
    m_selected = selected;
    m_focus = focus;
    count(1);
    if (m_changes) m_changes->noteFlip();
  }
  void count(int delta) {
    if (m_changes) m_changes->countFlags(m_selected, m_focus, delta);
  }

  viewchange::ViewChangeCount* m_changes = nullptr;  // the holding view's
  bool m_selected = false;
  bool m_focus = false;
};
