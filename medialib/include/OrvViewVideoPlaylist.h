// One entry of a play-list view: a borrowed play list with selected and
// focus flags.
#pragma once

#include "ViewEntryFlags.h"

class OrvVideoPlaylist;

class OrvViewVideoPlaylist : public ViewEntryFlags {
 public:
  OrvViewVideoPlaylist() = default;

  void setOrvPhotoAlbum(OrvVideoPlaylist* playlist) { m_playlist = playlist; }
  OrvVideoPlaylist* getOrvPhotoAlbum() const { return m_playlist; }

 private:
  OrvVideoPlaylist* m_playlist = nullptr;
};
