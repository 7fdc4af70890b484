/*
 * Creates the host's object through COM, asks it for IOrvPluginHost, and releases the first
 * reference, so the caller holds only the interface.
 */
#include "IOrvPluginHost.h"

IOrvPluginHost* ConnectOrvPluginHost() {
  IUnknown* unknown = nullptr;
  if (FAILED(CoCreateInstance(CLSID_OrvPluginHost, nullptr, CLSCTX_ALL, IID_IUnknown,
                              reinterpret_cast<void**>(&unknown))) ||
      !unknown)
    return nullptr;
  IOrvPluginHost* host = nullptr;
  // A failed query leaves no reference to release.
  if (FAILED(unknown->QueryInterface(IID_IOrvPluginHost, reinterpret_cast<void**>(&host))))
    host = nullptr;
  unknown->Release();
  return host;
}
