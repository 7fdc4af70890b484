// The media host's interface, through which the embedded camera page and
// the help pane report back to the host that embeds them.
#pragma once

#include <objbase.h>

// The host's class and its interface.
DEFINE_GUID(CLSID_OrvPluginHost, 0xF47B88A1, 0x1DEE, 0x43e1, 0x97, 0xDA, 0xD5, 0x28, 0xD5, 0xA6,
            0xE1, 0xE7);
DEFINE_GUID(IID_IOrvPluginHost, 0x26011B02, 0x8AEA, 0x4FF4, 0x91, 0xA1, 0x8A, 0x7C, 0xEE, 0x8A,
            0x99, 0x81);

// Slot order after IUnknown is the contract with the host. The program
// calls slots 7 to 11, 13 and 15 and never looks at a result; the reserved
// slots are the host's own.
struct IOrvPluginHost : public IUnknown {
  STDMETHOD(Reserved3)() PURE;
  STDMETHOD(Reserved4)() PURE;
  STDMETHOD(Reserved5)() PURE;
  STDMETHOD(Reserved6)() PURE;
  STDMETHOD(GetHostFlags)(int* flags) PURE;
  STDMETHOD(SetHostFlags)(int flags) PURE;
  STDMETHOD(AttachPlugin)(int hostContext, int kind) PURE;
  STDMETHOD(DetachPlugin)(int hostContext, int kind) PURE;
  STDMETHOD(SwitchToPlugin)(BSTR classId, VARIANT argument) PURE;
  STDMETHOD(Reserved12)() PURE;
  // -1 busy, 0 free.
  STDMETHOD(SetBusy)(int busy) PURE;
  STDMETHOD(Reserved14)() PURE;
  STDMETHOD(SetHelpNavigation)(VARIANT_BOOL canGoBack, VARIANT_BOOL canGoForward) PURE;

 protected:
  ~IOrvPluginHost() = default;
};
ZELO_DECLARE_IID(IOrvPluginHost, IID_IOrvPluginHost);

// Creates an instance of the host's class and returns its IOrvPluginHost
// (one reference, released by the caller), or null when the host class is
// not available or does not answer the interface.
IOrvPluginHost* ConnectOrvPluginHost();
