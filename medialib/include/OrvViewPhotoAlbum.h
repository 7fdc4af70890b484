// One entry of an album view: a borrowed album with selected and focus flags.
#pragma once

#include "ViewEntryFlags.h"

class OrvPhotoAlbum;

class OrvViewPhotoAlbum : public ViewEntryFlags {
 public:
  OrvViewPhotoAlbum() = default;

  void setOrvPhotoAlbum(OrvPhotoAlbum* album) { m_album = album; }
  OrvPhotoAlbum* getOrvPhotoAlbum() const { return m_album; }

 private:
  OrvPhotoAlbum* m_album = nullptr;
};
