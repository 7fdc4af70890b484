// One UPnP media server as the server list keeps it (in memory only).
#pragma once

#include <QString>

class DBUPnPServerInfo {
 public:
  DBUPnPServerInfo() = default;
  DBUPnPServerInfo(const DBUPnPServerInfo&) = default;
  DBUPnPServerInfo& operator=(const DBUPnPServerInfo&) = default;

  void* serverHandle = nullptr;  // the agent's opaque handle
  QString name;
};
