// What the yrl* entry points forward to: the network agent or the fake.
#pragma once

#include "Yarrowlink.h"

class YrlBackend {
 public:
  virtual ~YrlBackend() = default;
  virtual int initialize(const char* clientName, int discoveryMode, YrlServerCallback callback,
                         void* context) = 0;
  virtual int searchCapabilities(void* serverHandle, int* capabilities) = 0;
  virtual int browse(YrlBrowseCallback callback, void* context,
                     const _BrowseContentParams& request) = 0;
  virtual int cancel(void* context) = 0;
  virtual int end(void* context) = 0;
  virtual int uninitialize() = 0;
};

// The fake installs itself here while it exists; null means the network.
void yrlSetFakeBackend(YrlBackend* backend);
// The process's network agent (created on first use).
YrlBackend* yrlNetworkBackend();
