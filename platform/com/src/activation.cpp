/*
 * Resolves a class id to a class object. Objects registered in this process are tried first, then
 * an in-process server named under HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32. A class
 * registered only under LocalServer32 gets a warning and REGDB_E_CLASSNOTREG. CoCreateInstance
 * builds on CoGetClassObject by asking for IClassFactory and then calling CreateInstance.
 */
#include "com/activation.h"

#include "classtable.h"
#include "com/apartment.h"
#include "com/hresult.h"
#include "com/registry.h"

#include <QtDebug>

namespace {

// The in-process server path registered for a class; empty when none.
QString inprocServerPath(REFCLSID clsid) {
  const QString key =
      QStringLiteral("CLSID\\") + com::guidToString(clsid) + QStringLiteral("\\InprocServer32");
  // An empty value name reads the key's default value, which holds the library path.
  return com::registryString(HKEY_CLASSES_ROOT, key, QString());
}

bool hasLocalServer(REFCLSID clsid) {
  const QString key =
      QStringLiteral("CLSID\\") + com::guidToString(clsid) + QStringLiteral("\\LocalServer32");
  return !com::registryString(HKEY_CLASSES_ROOT, key, QString()).isNull();
}

}  // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, COSERVERINFO*, REFIID riid,
                         LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!com::isThreadInitialized()) return CO_E_NOTINITIALIZED;
  IUnknown* registered = nullptr;
  // The table hands back its own AddRef'ed reference, which is dropped here once QueryInterface
  // has taken the one returned to the caller.
  if (com::detail::takeRegisteredClassObject(clsid, clsContext, &registered)) {
    const HRESULT hr = registered->QueryInterface(riid, ppv);
    registered->Release();
    return hr;
  }
  if (clsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)) {
    const QString path = inprocServerPath(clsid);
    if (!path.isEmpty()) return com::detail::inprocClassObject(path, clsid, riid, ppv);
  }
  if ((clsContext & CLSCTX_LOCAL_SERVER) && hasLocalServer(clsid))
    qWarning("com: class %s is registered only as a local server, which is not started",
             qPrintable(com::guidToString(clsid)));
  return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid,
                         LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // An aggregating caller may only receive the inner IUnknown; this is checked before any class
  // lookup.
  if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, clsContext, nullptr, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, riid, ppv);
  // Only the instance is kept; the factory reference ends here whatever CreateInstance returned.
  factory->Release();
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}
