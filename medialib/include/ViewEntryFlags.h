// The selected and focus flags of one entry of a sorted view. A flip of the
// selected flag is counted (ViewChangeCount.h), so the views' remembered
// lists of selected entries know when to be made again.
#pragma once

#include "ViewChangeCount.h"

class ViewEntryFlags {
public:
  void setSelected(bool selected)
  {
    if (selected != m_selected)
      viewchange::note();
    m_selected = selected;
  }
  bool isSelected() const { return m_selected; }
  void setFocus(bool focus) { m_focus = focus; }
  bool isFocus() const { return m_focus; }

private:
  bool m_selected = false;
  bool m_focus = false;
};
