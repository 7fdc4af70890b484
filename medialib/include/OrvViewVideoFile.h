// One entry of a video view: a borrowed video, selected and focus flags and
// the id of the play-list membership row it stands for (-1: none).
#pragma once

#include "ViewChangeCount.h"

class OrvVideoFile;

class OrvViewVideoFile {
public:
  OrvViewVideoFile() = default;

  void setOrvPhotoFile(OrvVideoFile* file) { m_file = file; }
  OrvVideoFile* getOrvPhotoFile() const { return m_file; }
  void setSelected(bool selected)
  {
    if (selected != m_selected)
      viewchange::note();
    m_selected = selected;
  }
  bool isSelected() const { return m_selected; }
  void setFocus(bool focus) { m_focus = focus; }
  bool isFocus() const { return m_focus; }
  void SetID(int id) { m_id = id; }
  int GetID() const { return m_id; }

private:
  OrvVideoFile* m_file = nullptr;
  bool m_selected = false;
  bool m_focus = false;
  int m_id = -1;
};
