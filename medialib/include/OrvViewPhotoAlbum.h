// One entry of an album view: a borrowed album with selected and focus flags.
#pragma once

#include "ViewChangeCount.h"

class OrvPhotoAlbum;

class OrvViewPhotoAlbum {
public:
  OrvViewPhotoAlbum() = default;

  void setOrvPhotoAlbum(OrvPhotoAlbum* album) { m_album = album; }
  OrvPhotoAlbum* getOrvPhotoAlbum() const { return m_album; }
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
  OrvPhotoAlbum* m_album = nullptr;
  bool m_selected = false;
  bool m_focus = false;
};
