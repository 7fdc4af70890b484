// The plug-in interfaces through which a media host embeds the camera page
// and drives the help pane.
#pragma once

#include <objbase.h>

// The class, interface, type-library and AppID identifiers; the registry scripts in
// OrvCameraPlugin.cpp spell out the same class and type-library values, so the two must change
// together.
DEFINE_GUID(CLSID_OrvPlugin, 0xC18C74E8, 0x5648, 0x4172, 0xB0, 0x3C, 0x74, 0x4D, 0x11, 0x1B, 0x2D,
            0x25);
DEFINE_GUID(IID_IOrvPlugin, 0x7879EEB7, 0xA446, 0x47AB, 0x8E, 0xB5, 0xDE, 0xA1, 0x02, 0xDB, 0x93,
            0x9B);
DEFINE_GUID(IID_IOrvCameraPlugin, 0x76BF9CD0, 0x133F, 0x42BE, 0x8A, 0x98, 0xC0, 0xF1, 0x95, 0x91,
            0xF2, 0xE3);
DEFINE_GUID(LIBID_OrvCameraPluginLib, 0x1BE0DCA8, 0x4367, 0x4E51, 0xAF, 0xDB, 0xB0, 0x0A, 0x3C,
            0x87, 0x8F, 0x4D);
DEFINE_GUID(APPID_OrvCamera, 0x13D64061, 0x93C7, 0x4a52, 0xAC, 0x13, 0x80, 0xE9, 0xF8, 0x4B, 0x18,
            0x77);

// Dual interface without members of its own.
struct IOrvCameraPlugin : public IDispatch {
 protected:
  // Protected and non-virtual, so nobody deletes through the interface; lifetime goes through
  // Release.
  ~IOrvCameraPlugin() = default;
};
ZELO_DECLARE_IID(IOrvCameraPlugin, IID_IOrvCameraPlugin);

// Slot order after IUnknown is the contract with the host. Every method
// returns S_OK.
struct IOrvPlugin : public IUnknown {
  STDMETHOD(SetHostContext)(int context) PURE;
  STDMETHOD(DestroyPage)() PURE;
  STDMETHOD(ShowPage)(HWND parent) PURE;
  STDMETHOD(ShowPageEx)(HWND parent, int a, int b, int c, int d) PURE;
  STDMETHOD(HidePage)() PURE;
  STDMETHOD(ResizePage)(int x, int y, int width, int height) PURE;
  STDMETHOD(OpenHelp)(HWND parent) PURE;
  STDMETHOD(CloseHelp)() PURE;
  STDMETHOD(SearchHelp)(LPCWSTR text) PURE;
  STDMETHOD(HelpBack)() PURE;
  STDMETHOD(HelpForward)() PURE;
  STDMETHOD(ResizeHelp)(int x, int y, int width, int height) PURE;
  // The four stubs take their arguments and do nothing.
  STDMETHOD(StubA)(int a) PURE;
  STDMETHOD(StubB)() PURE;
  STDMETHOD(StubC)(int a) PURE;
  STDMETHOD(StubD)(int a, int b, int c, int d) PURE;
  // *jpeg receives a new byte array that the caller owns, or null when no picture is taken.
  STDMETHOD(GetPageSnapshot)
  (SAFEARRAY** jpeg, VARIANT_BOOL prepare, int width, int height, int reserved) PURE;
  STDMETHOD(HidePage2)(int reserved) PURE;
  STDMETHOD(SetBackgroundImage)(LPCWSTR path, int reserved) PURE;
  // *window stays unchanged when no page exists.
  STDMETHOD(GetPageWindow)(HWND* window) PURE;
  STDMETHOD(QueryFlagA)(short* flag) PURE;
  STDMETHOD(QueryFlagB)(short* flag) PURE;

 protected:
  ~IOrvPlugin() = default;
};
ZELO_DECLARE_IID(IOrvPlugin, IID_IOrvPlugin);
