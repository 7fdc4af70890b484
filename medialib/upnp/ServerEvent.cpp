#include "ServerEvent.h"

#include <cstring>

ServerEvent::ServerEvent(const UPnPDeviceInfo* device, int added)
  : QEvent(kType), m_device(nullptr), m_added(added) {
  if (!device) return;
  m_device = new UPnPDeviceInfo();
  m_device->serverHandle = device->serverHandle;
  // The agent's name may lack a terminator inside the record: copy within it.
  const size_t length = strnlen(device->name, kUPnPDeviceNameMax);
  std::memcpy(m_device->name, device->name, length);
}

ServerEvent::~ServerEvent() { delete m_device; }
