// One entry of an online photo view: a borrowed item with selected and
// focus flags.
#pragma once

#include "ViewChangeCount.h"

class OrvPhotoOnlineFile;

class OrvViewPhotoOnlineFile {
 public:
  OrvViewPhotoOnlineFile() = default;

  void setOrvPhotoOnlineFile(OrvPhotoOnlineFile* file) { m_file = file; }
  OrvPhotoOnlineFile* getOrvPhotoOnlineFile() const { return m_file; }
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
  OrvPhotoOnlineFile* m_file = nullptr;
  bool m_selected = false;
  bool m_focus = false;
};
