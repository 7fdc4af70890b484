// One entry of the mixed video view: a borrowed video or play list.
#pragma once

#include "ViewChangeCount.h"

class OrvVideoFile;
class OrvVideoPlaylist;

class OrvViewVideoObj {
public:
  explicit OrvViewVideoObj(bool isFile) : m_isFile(isFile) {}

  bool IsFile() const { return m_isFile; }
  void setOrvPhotoFile(OrvVideoFile* file) { m_file = file; }
  void setOrvPhotoFile(OrvVideoPlaylist* playlist) { m_playlist = playlist; }
  OrvVideoFile* getOrvPhotoFile() const { return m_file; }
  OrvVideoPlaylist* getOrvPhotoPlaylist() const { return m_playlist; }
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
  OrvVideoFile* m_file = nullptr;
  OrvVideoPlaylist* m_playlist = nullptr;
  bool m_selected = false;
  bool m_focus = false;
  bool m_isFile;
};
