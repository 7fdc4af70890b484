// One entry of a view of media servers: a borrowed item with selected and
// focus flags.
#pragma once

#include "ViewEntryFlags.h"

class OrvUPnPServer;

class OrvViewUPnPServer : public ViewEntryFlags {
 public:
  OrvViewUPnPServer() = default;

  void setOrvPhotoFile(OrvUPnPServer* file) { m_file = file; }
  OrvUPnPServer* getOrvPhotoFile() const { return m_file; }

 private:
  OrvUPnPServer* m_file = nullptr;
};
