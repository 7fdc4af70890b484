// One entry of an online photo view: a borrowed item with selected and
// focus flags.
#pragma once

#include "ViewEntryFlags.h"

class OrvPhotoOnlineFile;

class OrvViewPhotoOnlineFile : public ViewEntryFlags {
 public:
  OrvViewPhotoOnlineFile() = default;

  void setOrvPhotoOnlineFile(OrvPhotoOnlineFile* file) { m_file = file; }
  OrvPhotoOnlineFile* getOrvPhotoOnlineFile() const { return m_file; }

 private:
  OrvPhotoOnlineFile* m_file = nullptr;
};
