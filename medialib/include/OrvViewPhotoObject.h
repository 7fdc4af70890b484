// One entry of the mixed photo view: a local photo, local album, online
// photo or online album (borrowed), with select and focus flags.
#pragma once

#include "ViewEntryFlags.h"

class OrvPhotoAlbum;
class OrvPhotoFile;
class OrvPhotoOnlineAlbum;
class OrvPhotoOnlineFile;

// The kind: isFile alone a local photo, isFile and isOnline an online
// photo, neither a local album, isOnline alone an online album.
class OrvViewPhotoObject : public ViewEntryFlags {
 public:
  OrvViewPhotoObject(bool isFile, bool isOnline) : m_isFile(isFile), m_isOnline(isOnline) {}

  bool isFile() const { return m_isFile; }
  bool isOnline() const { return m_isOnline; }
  void setOrvPhotoFile(OrvPhotoFile* file) { m_file = file; }
  void setOrvPhotoAlbum(OrvPhotoAlbum* album) { m_album = album; }
  void setOrvPhotoOnlineFile(OrvPhotoOnlineFile* file) { m_onlineFile = file; }
  void setOrvPhotoOnlineAlbum(OrvPhotoOnlineAlbum* album) { m_onlineAlbum = album; }
  OrvPhotoFile* getOrvPhotoFile() const { return m_file; }
  OrvPhotoAlbum* getOrvPhotoAlbum() const { return m_album; }
  OrvPhotoOnlineFile* getOrvPhotoOnlineFile() const { return m_onlineFile; }
  OrvPhotoOnlineAlbum* getOrvPhotoOnlineAlbum() const { return m_onlineAlbum; }
  // The view family's select flag under this entry's own names.
  void setSelect(bool select) { setSelected(select); }
  bool isSelect() const { return isSelected(); }

 private:
  bool m_isFile;
  bool m_isOnline;
  OrvPhotoFile* m_file = nullptr;
  OrvPhotoAlbum* m_album = nullptr;
  OrvPhotoOnlineFile* m_onlineFile = nullptr;
  OrvPhotoOnlineAlbum* m_onlineAlbum = nullptr;
};
