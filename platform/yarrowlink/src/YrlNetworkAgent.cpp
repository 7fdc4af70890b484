// The network agent. Discovery and browsing over the network are not
// available in this build: every call fails and no callback ever runs.
#include "YrlBackend.h"

namespace {

class YrlNetworkAgent : public YrlBackend {
 public:
  int initialize(const char*, int, YrlServerCallback, void*) override { return YRL_E_FAIL; }
  int searchCapabilities(void*, int*) override { return YRL_E_UNKNOWN_SERVER; }
  int browse(YrlBrowseCallback, void*, const _BrowseContentParams&) override {
    return YRL_E_NOT_INITIALIZED;
  }
  int cancel(void*) override { return YRL_OK; }
  int uninitialize() override { return YRL_OK; }
};

}  // namespace

YrlBackend* yrlNetworkBackend() {
  static YrlNetworkAgent agent;
  return &agent;
}
