// One entry of a photo view: a borrowed item with selected and focus flags.
#pragma once

#include "ViewChangeCount.h"

class OrvPhotoFile;

class OrvViewPhotoFile {
public:
  OrvViewPhotoFile() = default;

  void setOrvPhotoFile(OrvPhotoFile* file)
  {
    m_file = file;
    viewchange::note();
  }
  OrvPhotoFile* getOrvPhotoFile() const { return m_file; }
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
  OrvPhotoFile* m_file = nullptr;
  bool m_selected = false;
  bool m_focus = false;
};
