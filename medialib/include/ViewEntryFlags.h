// The selected and focus flags of one entry of a sorted view. Flips are
// counted (ViewChangeCount.h), so the views' remembered lists of selected
// entries and their first focused or selected entry know when to be found
// again; so are the entries with each flag, so a view knows when it has
// none to look for.
#pragma once

#include "ViewChangeCount.h"

class ViewEntryFlags {
 public:
  ViewEntryFlags() = default;
  ViewEntryFlags(const ViewEntryFlags& other)
    : m_selected(other.m_selected), m_focus(other.m_focus) {
    viewchange::countFlags(m_selected, m_focus, 1);
  }
  ~ViewEntryFlags() { viewchange::countFlags(m_selected, m_focus, -1); }
  // Copies both flags, counting the flips as the setters do.
  ViewEntryFlags& operator=(const ViewEntryFlags& other) {
    setSelected(other.m_selected);
    setFocus(other.m_focus);
    return *this;
  }

  void setSelected(bool selected) {
    if (selected != m_selected) {
      viewchange::note();
      viewchange::noteFlagFlip();
    }
    setFlags(selected, m_focus);
  }
  bool isSelected() const { return m_selected; }
  void setFocus(bool focus) {
    if (focus != m_focus) viewchange::noteFlagFlip();
    setFlags(m_selected, focus);
  }
  bool isFocus() const { return m_focus; }

 private:
  void setFlags(bool selected, bool focus) {
    if (selected == m_selected && focus == m_focus) return;
    viewchange::countFlags(m_selected, m_focus, -1);
    m_selected = selected;
    m_focus = focus;
    viewchange::countFlags(m_selected, m_focus, 1);
  }

  bool m_selected = false;
  bool m_focus = false;
};
