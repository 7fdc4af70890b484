/*
 * Supplies the class-object, unload and registration entry points for libraries described by
 * factory-template tables. AMovieDllGetClassObject finds a template by CLSID and returns a class
 * factory. That factory's CreateInstance runs the template's one-time init function, then builds
 * the object through dshow::createWith. AMovieDllCanUnloadNow reports the library unloadable only
 * when no CUnknown objects, live factories or server locks remain. AMovieDllRegisterServer2 writes
 * or deletes each template's CLSID key under HKEY_CLASSES_ROOT and registers or unregisters its
 * filter description through a filter mapper.
 */
#include "dshow/factory.h"

#include "dshow/filtermapper.h"

#include <com/registry.h>
#include <win32/wstring.h>

#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QtDebug>

#include <atomic>
#include <new>

#include <dlfcn.h>

namespace {

// Raised by each factory constructor and each LockServer(TRUE); lowered by each factory destructor
// and each LockServer(FALSE).
std::atomic<LONG> g_serverHolds{0};  // locked servers and live class factories

QMutex g_initLock;
QSet<const CFactoryTemplate*> g_initialised;  // guarded by g_initLock

void initialiseOnce(const CFactoryTemplate* entry) {
  if (!entry->m_lpfnInit) return;
  {
    QMutexLocker locker(&g_initLock);
    // The template is claimed under the lock before its init function runs, so concurrent first
    // calls invoke m_lpfnInit only once. The call itself happens outside the lock.
    if (g_initialised.contains(entry)) return;
    g_initialised.insert(entry);
  }
  entry->m_lpfnInit(TRUE, entry->m_ClsID);
}

class CTemplateClassFactory final : public IClassFactory {
 public:
  explicit CTemplateClassFactory(const CFactoryTemplate* entry) : m_entry(entry) {
    ++g_serverHolds;
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_cRef); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG count = --m_cRef;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // An aggregating caller must ask for IUnknown; any other interface is refused before the init
    // function runs.
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    initialiseOnce(m_entry);
    return dshow::createWith(m_entry->m_lpfnNew, outer, riid, ppv);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock)
      ++g_serverHolds;
    else
      --g_serverHolds;
    return S_OK;
  }

 private:
  // The destructor is private, so a factory ends only through Release. Its count starts at one,
  // and that reference goes to the caller of AMovieDllGetClassObject.
  ~CTemplateClassFactory() { --g_serverHolds; }
  const CFactoryTemplate* m_entry;
  std::atomic<LONG> m_cRef{1};
};

// Writes the class name as the key's default value, then an InprocServer32 subkey holding the
// module path and ThreadingModel "Both". Sizes include the terminating null: a 5-character name
// takes (5+1)*2 = 12 bytes.
LONG setDefaultAndThreading(HKEY classKey, const QString& name, const QString& path) {
  const auto setString = [](HKEY key, LPCWSTR valueName, const QString& value) {
    return RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.utf16()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
  };
  LONG error = setString(classKey, nullptr, name);
  if (error != ERROR_SUCCESS) return error;
  HKEY server = nullptr;
  error = RegCreateKeyExW(classKey, u"InprocServer32", 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_WRITE, nullptr, &server, nullptr);
  if (error != ERROR_SUCCESS) return error;
  error = setString(server, nullptr, path);
  if (error == ERROR_SUCCESS) error = setString(server, u"ThreadingModel", QStringLiteral("Both"));
  RegCloseKey(server);
  return error;
}

QString classKeyName(const CLSID& clsid) {
  return QStringLiteral("CLSID\\") + com::guidToString(clsid);
}

HRESULT registerClass(const CFactoryTemplate& entry, const QString& modulePath) {
  HKEY classKey = nullptr;
  LONG error =
      RegCreateKeyExW(HKEY_CLASSES_ROOT, win32::wptr(classKeyName(*entry.m_ClsID)), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &classKey, nullptr);
  if (error == ERROR_SUCCESS) {
    error = setDefaultAndThreading(classKey, win32::toQString(entry.m_Name), modulePath);
    RegCloseKey(classKey);
  }
  // Every registry failure is reported as SELFREG_E_CLASS.
  return error == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

HRESULT unregisterClass(const CFactoryTemplate& entry) {
  const LONG error = RegDeleteTreeW(HKEY_CLASSES_ROOT, win32::wptr(classKeyName(*entry.m_ClsID)));
  // A key that is already gone counts as success, so unregistering twice does no harm.
  return (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND) ? S_OK : SELFREG_E_CLASS;
}

HRESULT registerWithMapper(IFilterMapper2* mapper, const AMOVIESETUP_FILTER& setup,
                           BOOL bRegister) {
  // Unregistration targets the legacy filter category with the default instance name.
  if (!bRegister)
    return mapper->UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, *setup.clsID);
  // Builds a version-1 REGFILTER2 from the setup record; the pin array is passed by pointer.
  REGFILTER2 filter{};
  filter.dwVersion = 1;
  filter.dwMerit = setup.dwMerit;
  filter.cPins = setup.nPins;
  filter.rgPins = setup.lpPin;
  return mapper->RegisterFilter(*setup.clsID, setup.strName, nullptr, &CLSID_LegacyAmFilterCategory,
                                nullptr, &filter);
}

// The file of the library that holds `address`; empty when unknown.
QString moduleFileOf(const void* address) {
  Dl_info info{};
  // dladdr maps an address inside a loaded library to that library's file, so the address of the
  // template table names the library that defines it.
  if (!dladdr(address, &info) || !info.dli_fname) return QString();
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

}  // namespace

CUnknown* CFactoryTemplate::CreateInstance(IUnknown* outer, HRESULT* phr) const {
  CUnknown* object = m_lpfnNew ? m_lpfnNew(outer, phr) : nullptr;
  // A null object with a success code becomes E_OUTOFMEMORY, so callers never see a null object
  // alongside a success code.
  if (!object && phr && SUCCEEDED(*phr)) *phr = E_OUTOFMEMORY;
  return object;
}

namespace dshow {

HRESULT createWith(LPFNNewCOMObject create, IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  HRESULT hr = S_OK;
  CUnknown* object = create ? create(outer, &hr) : nullptr;
  // A creator may report failure as null plus a failure code, which is passed through; a null with
  // a success code becomes out of memory.
  if (!object) return FAILED(hr) ? hr : E_OUTOFMEMORY;
  // The temporary reference brackets the query. After the release, the interface reference from a
  // successful query is the one the caller holds.
  object->NonDelegatingAddRef();
  if (SUCCEEDED(hr)) hr = object->NonDelegatingQueryInterface(riid, ppv);
  object->NonDelegatingRelease();  // deletes the object when the query failed
  return hr;
}

}  // namespace dshow

HRESULT AMovieDllGetClassObject(const CFactoryTemplate* templates, int count, REFCLSID rClsID,
                                REFIID riid, void** pv) {
  if (!pv) return E_POINTER;
  *pv = nullptr;
  // Class objects are offered only as IUnknown or IClassFactory.
  if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
  for (int i = 0; templates && i < count; ++i) {
    if (!templates[i].IsClassID(rClsID)) continue;
    auto* factory = new (std::nothrow) CTemplateClassFactory(&templates[i]);
    if (!factory) return E_OUTOFMEMORY;
    *pv = static_cast<IClassFactory*>(factory);
    return S_OK;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT AMovieDllCanUnloadNow() {
  // Both counts must be zero: live objects, and factories or locks.
  return (CUnknown::ObjectCount() == 0 && g_serverHolds == 0) ? S_OK : S_FALSE;
}

HRESULT AMovieDllRegisterServer2(BOOL bRegister, const CFactoryTemplate* templates, int count) {
  if (!templates || count < 0) return E_POINTER;
  const QString modulePath = moduleFileOf(templates);
  // Only registration needs the module path; unregistering proceeds even when the path is unknown.
  if (bRegister && modulePath.isEmpty()) {
    qWarning("dshow: cannot find the library that holds the factory templates");
    return E_FAIL;
  }
  IFilterMapper2* mapper = nullptr;
  HRESULT hr = dshow::createFilterMapper(&mapper);
  if (FAILED(hr)) return hr;
  // The loop stops at the first failed step in either direction, leaving earlier entries as they
  // are. When unregistering, mapper results are ignored and only the class-key deletion decides
  // hr.
  for (int i = 0; i < count && SUCCEEDED(hr); ++i) {
    const CFactoryTemplate& entry = templates[i];
    if (bRegister) {
      hr = registerClass(entry, modulePath);
      if (SUCCEEDED(hr) && entry.m_pAMovieSetup_Filter)
        hr = registerWithMapper(mapper, *entry.m_pAMovieSetup_Filter, TRUE);
    } else {
      if (entry.m_pAMovieSetup_Filter)
        registerWithMapper(mapper, *entry.m_pAMovieSetup_Filter, FALSE);
      hr = unregisterClass(entry);
    }
  }
  mapper->Release();
  return hr;
}
