/*
 * These C entry points reject null arguments, then forward each call to the backend that is
 * installed at that moment. That is the fake while one exists, and the process's network agent
 * otherwise.
 */
#include "Yarrowlink.h"

#include <atomic>

#include "YrlBackend.h"

namespace {

// Atomic, so the fake can be installed or removed on one thread while calls are made on others.
std::atomic<YrlBackend*> g_fake{nullptr};

YrlBackend* backend() {
  YrlBackend* fake = g_fake.load();
  return fake ? fake : yrlNetworkBackend();
}

}  // namespace

void yrlSetFakeBackend(YrlBackend* backend) { g_fake.store(backend); }

extern "C" {

int yrlInitialize(const char* clientName, int discoveryMode, YrlServerCallback serverCallback,
                  void* context) {
  // A null name or server callback never reaches a backend.
  if (!clientName || !serverCallback) return YRL_E_INVALID_ARG;
  return backend()->initialize(clientName, discoveryMode, serverCallback, context);
}

int yrlGetSearchCapabilities(void* serverHandle, int* capabilities) {
  if (!capabilities) return YRL_E_INVALID_ARG;
  return backend()->searchCapabilities(serverHandle, capabilities);
}

int yrlBrowseServerContent(YrlBrowseCallback callback, void* context, _BrowseContentParams* request,
                           int /*flags*/) {
  // The flags argument is ignored. A request without an objectId is refused before it reaches any
  // backend.
  if (!callback || !request || !request->objectId) return YRL_E_INVALID_ARG;
  return backend()->browse(callback, context, *request);
}

int yrlCancelBrowsingContent(void* context) { return backend()->cancel(context); }

int yrlEndBrowsingContent(void* context) { return backend()->end(context); }

int yrlUninitialize() { return backend()->uninitialize(); }

}  // extern "C"
