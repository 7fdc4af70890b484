// One entry of a view of browsed items: a borrowed item with selected and
// focus flags.
#pragma once

#include "ViewChangeCount.h"

class OrvUPnPFile;

class OrvViewUPnPFile {
 public:
  OrvViewUPnPFile() = default;

  void setOrvPhotoFile(OrvUPnPFile* file) { m_file = file; }
  OrvUPnPFile* getOrvPhotoFile() const { return m_file; }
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
  OrvUPnPFile* m_file = nullptr;
  bool m_selected = false;
  bool m_focus = false;
};
