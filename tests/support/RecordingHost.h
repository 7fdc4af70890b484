// A media host that records the calls it receives, and one registered as
// the media host's class object, so that whatever creates the media host
// through COM reaches it. For tests that link the plug-in interface.
#pragma once

#include "IOrvPluginHost.h"

#include "com/classfactory.h"

#include <QString>
#include <QStringList>

// Each call as "Name(arguments)", in the order received (never deleted
// through Release; the test owns it).
class RecordingHost : public IOrvPluginHost {
 public:
  QStringList calls;
  int flags = 0;
  ULONG refs = 1;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IOrvPluginHost) {
      *ppv = static_cast<IOrvPluginHost*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP Reserved3() override { return S_OK; }
  STDMETHODIMP Reserved4() override { return S_OK; }
  STDMETHODIMP Reserved5() override { return S_OK; }
  STDMETHODIMP Reserved6() override { return S_OK; }
  STDMETHODIMP GetHostFlags(int* out) override {
    calls << QStringLiteral("GetHostFlags");
    if (out) *out = flags;
    return S_OK;
  }
  STDMETHODIMP SetHostFlags(int value) override {
    calls << QStringLiteral("SetHostFlags(%1)").arg(value);
    flags = value;
    return S_OK;
  }
  STDMETHODIMP AttachPlugin(int context, int kind) override {
    calls << QStringLiteral("AttachPlugin(%1,%2)").arg(context).arg(kind);
    return S_OK;
  }
  STDMETHODIMP DetachPlugin(int context, int kind) override {
    calls << QStringLiteral("DetachPlugin(%1,%2)").arg(context).arg(kind);
    return S_OK;
  }
  STDMETHODIMP SwitchToPlugin(BSTR classId, VARIANT argument) override {
    const BSTR text = argument.vt == VT_BSTR ? argument.bstrVal : nullptr;
    calls << QStringLiteral("SwitchToPlugin(%1,%2)")
                 .arg(QString::fromUtf16(classId), QString::fromUtf16(text));
    return S_OK;
  }
  STDMETHODIMP Reserved12() override { return S_OK; }
  STDMETHODIMP SetBusy(int busy) override {
    calls << QStringLiteral("SetBusy(%1)").arg(busy);
    return S_OK;
  }
  STDMETHODIMP Reserved14() override { return S_OK; }
  STDMETHODIMP SetHelpNavigation(VARIANT_BOOL back, VARIANT_BOOL forward) override {
    calls << QStringLiteral("SetHelpNavigation(%1,%2)").arg(back).arg(forward);
    return S_OK;
  }
};

// A recording host registered as the media host's class object while it
// lives.
class RegisteredHost {
 public:
  RegisteredHost() {
    CoInitialize(nullptr);
    s_host = &host;
    auto* factory = new com::ClassFactory(&Create);
    CoRegisterClassObject(CLSID_OrvPluginHost, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                          &m_cookie);
    factory->Release();
  }
  ~RegisteredHost() {
    CoRevokeClassObject(m_cookie);
    s_host = nullptr;
  }
  RegisteredHost(const RegisteredHost&) = delete;
  RegisteredHost& operator=(const RegisteredHost&) = delete;

  bool registered() const { return m_cookie != 0; }
  RecordingHost host;

 private:
  static HRESULT Create(IUnknown*, REFIID riid, void** ppv) {
    return s_host ? s_host->QueryInterface(riid, ppv) : E_FAIL;
  }
  static inline RecordingHost* s_host = nullptr;
  DWORD m_cookie = 0;
};
