// One entry of a view of browsed items: a borrowed item with selected and
// focus flags, and a copy of the rank of the item's title key, so that a
// view sorted by title compares most entries without reading their items.
#pragma once

#include "ViewEntryFlags.h"
#include "upnp/UPnPTitleOrder.h"

class OrvUPnPFile;

class OrvViewUPnPFile : public ViewEntryFlags {
 public:
  OrvViewUPnPFile() = default;

  void setOrvPhotoFile(OrvUPnPFile* file) { m_file = file; }
  OrvUPnPFile* getOrvPhotoFile() const { return m_file; }
  void setTitleRank(const UPnPTitleRank& rank) { m_titleRank = rank; }
  const UPnPTitleRank& titleRank() const { return m_titleRank; }

 private:
  OrvUPnPFile* m_file = nullptr;
  UPnPTitleRank m_titleRank;
};
