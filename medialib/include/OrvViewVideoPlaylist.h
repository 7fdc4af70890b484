// One entry of a play-list view: a borrowed play list with selected and
// focus flags.
#pragma once

#include "ViewChangeCount.h"

class OrvVideoPlaylist;

class OrvViewVideoPlaylist {
public:
  OrvViewVideoPlaylist() = default;

  void setOrvPhotoAlbum(OrvVideoPlaylist* playlist) { m_playlist = playlist; }
  OrvVideoPlaylist* getOrvPhotoAlbum() const { return m_playlist; }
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
  OrvVideoPlaylist* m_playlist = nullptr;
  bool m_selected = false;
  bool m_focus = false;
};
