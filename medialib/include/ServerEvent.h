// Posted to the server list when the agent reports a server appearing or
// going away. The event owns its copy of the server record.
#pragma once

#include <QEvent>

#include "Yarrowlink.h"

class ServerEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = QEvent::Type(1100);
  // Copies the handle and the name (at most kUPnPDeviceNameMax bytes) of
  // device into a zero-filled record; a null device gives a null record.
  ServerEvent(const UPnPDeviceInfo* device, int added);
  ~ServerEvent() override;

  UPnPDeviceInfo* m_device;  // owned; null for a null device
  int m_added;               // non-zero: appeared; 0: went away

 private:
  ServerEvent(const ServerEvent&) = delete;
  ServerEvent& operator=(const ServerEvent&) = delete;
};
