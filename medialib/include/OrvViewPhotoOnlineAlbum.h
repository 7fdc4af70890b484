// One entry of an online album view: a borrowed album with selected and focus flags.
#pragma once

#include "ViewEntryFlags.h"

class OrvPhotoOnlineAlbum;

class OrvViewPhotoOnlineAlbum : public ViewEntryFlags {
 public:
  OrvViewPhotoOnlineAlbum() = default;

  void setOrvPhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) { m_album = album; }
  OrvPhotoOnlineAlbum* getOrvPhotoOnlineAlbum() const { return m_album; }

 private:
  OrvPhotoOnlineAlbum* m_album = nullptr;
};
