// The selected and focus flags of one entry of a sorted view. Flips are
// counted (ViewChangeCount.h), so the views' remembered lists of selected
// entries and their first focused or selected entry know when to be found
// again.
#pragma once

#include "ViewChangeCount.h"

class ViewEntryFlags {
 public:
  ViewEntryFlags() = default;
  ViewEntryFlags(const ViewEntryFlags&) = default;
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
    m_selected = selected;
  }
  bool isSelected() const { return m_selected; }
  void setFocus(bool focus) {
    if (focus != m_focus) viewchange::noteFlagFlip();
    m_focus = focus;
  }
  bool isFocus() const { return m_focus; }

 private:
  bool m_selected = false;
  bool m_focus = false;
};
