// One entry of a photo view: a borrowed item with selected and focus flags.
#pragma once

#include "ViewEntryFlags.h"

class OrvPhotoFile;

class OrvViewPhotoFile : public ViewEntryFlags {
 public:
  OrvViewPhotoFile() = default;

  void setOrvPhotoFile(OrvPhotoFile* file) { m_file = file; }
  OrvPhotoFile* getOrvPhotoFile() const { return m_file; }

 private:
  OrvPhotoFile* m_file = nullptr;
};
