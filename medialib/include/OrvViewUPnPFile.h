// One entry of a view of browsed items: a borrowed item with selected and
// focus flags.
#pragma once

#include "ViewEntryFlags.h"

class OrvUPnPFile;

class OrvViewUPnPFile : public ViewEntryFlags {
 public:
  OrvViewUPnPFile() = default;

  void setOrvPhotoFile(OrvUPnPFile* file) { m_file = file; }
  OrvUPnPFile* getOrvPhotoFile() const { return m_file; }

 private:
  OrvUPnPFile* m_file = nullptr;
};
