// One entry of the mixed video view: a borrowed video or play list.
#pragma once

#include "ViewEntryFlags.h"

class OrvVideoFile;
class OrvVideoPlaylist;

class OrvViewVideoObj : public ViewEntryFlags {
 public:
  explicit OrvViewVideoObj(bool isFile) : m_isFile(isFile) {}

  bool IsFile() const { return m_isFile; }
  void setOrvPhotoFile(OrvVideoFile* file) { m_file = file; }
  void setOrvPhotoFile(OrvVideoPlaylist* playlist) { m_playlist = playlist; }
  OrvVideoFile* getOrvPhotoFile() const { return m_file; }
  OrvVideoPlaylist* getOrvPhotoPlaylist() const { return m_playlist; }

 private:
  OrvVideoFile* m_file = nullptr;
  OrvVideoPlaylist* m_playlist = nullptr;
  bool m_isFile;
};
