/*
 * Implements an IFilterMapper2 object that records each category creation, filter registration and
 * unregistration in a process-wide list. Filter registrations are also mirrored as instance keys
 * under HKEY_CLASSES_ROOT. filterMapperCalls reads the list back and clearFilterMapperCalls
 * empties it, both under the same mutex used for recording. Each call is recorded before its
 * registry work, so it appears in the list even if that work fails. createFilterMapper builds an
 * unaggregated instance and returns its IFilterMapper2 interface.
 */
#include "dshow/filtermapper.h"

#include "filtermapper_p.h"

#include <com/registry.h>
#include <win32/wstring.h>

#include <QMutex>

#include <new>

namespace {

QMutex g_callLock;
QVector<dshow::FilterMapperCall> g_calls;  // guarded by g_callLock

void record(const dshow::FilterMapperCall& call) {
  QMutexLocker locker(&g_callLock);
  g_calls.append(call);
}

// The path has the form CLSID\{category GUID}\Instance\{instance}.
QString instanceKey(const CLSID& category, const QString& instance) {
  return QStringLiteral("CLSID\\") + com::guidToString(category) + QStringLiteral("\\Instance\\") +
         instance;
}

// The byte count includes the terminating null: "Demo" takes (4+1)*2 = 10 bytes.
LONG setString(HKEY key, const char16_t* name, const QString& value) {
  const QByteArray bytes(reinterpret_cast<const char*>(value.utf16()),
                         (value.size() + 1) * static_cast<int>(sizeof(WCHAR)));
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.constData()),
                        static_cast<DWORD>(bytes.size()));
}

QVector<dshow::RegisteredPin> pinsOf(const REGFILTER2* filter) {
  QVector<dshow::RegisteredPin> pins;
  // Only version-1 descriptions are read; any other version, or a null pin array, gives an empty
  // list.
  if (!filter || filter->dwVersion != 1 || !filter->rgPins) return pins;
  for (ULONG i = 0; i < filter->cPins; ++i) {
    const REGFILTERPINS& source = filter->rgPins[i];
    dshow::RegisteredPin pin;
    pin.name = win32::toQString(source.strName);
    pin.rendered = source.bRendered != FALSE;
    pin.output = source.bOutput != FALSE;
    pin.zero = source.bZero != FALSE;
    pin.many = source.bMany != FALSE;
    // connectsToFilter keeps its default when no class is given.
    if (source.clsConnectsToFilter) pin.connectsToFilter = *source.clsConnectsToFilter;
    pin.connectsToPin = win32::toQString(source.strConnectsToPin);
    for (UINT t = 0; source.lpMediaType && t < source.nMediaTypes; ++t) {
      const REGPINTYPES& type = source.lpMediaType[t];
      // A missing major or minor type becomes GUID_NULL; a null type array leaves the pin with no
      // types.
      pin.mediaTypes.append(qMakePair(type.clsMajorType ? *type.clsMajorType : GUID_NULL,
                                      type.clsMinorType ? *type.clsMinorType : GUID_NULL));
    }
    pins.append(pin);
  }
  return pins;
}

}  // namespace

CFilterMapperRecorder::CFilterMapperRecorder(IUnknown* outer, HRESULT* phr)
  : CUnknown("CFilterMapperRecorder", outer, phr) {}

CUnknown* CFilterMapperRecorder::CreateInstance(IUnknown* outer, HRESULT* phr) {
  CUnknown* mapper = new (std::nothrow) CFilterMapperRecorder(outer, phr);
  if (!mapper && phr) *phr = E_OUTOFMEMORY;
  return mapper;
}

STDMETHODIMP CFilterMapperRecorder::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IFilterMapper2) return GetInterface(static_cast<IFilterMapper2*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CFilterMapperRecorder::CreateCategory(REFCLSID clsidCategory, DWORD dwCategoryMerit,
                                                   LPCWSTR Description) {
  dshow::FilterMapperCall call;
  // Only recorded; nothing is written to the registry.
  call.kind = dshow::FilterMapperCall::CreateCategory;
  call.category = clsidCategory;
  call.merit = dwCategoryMerit;
  call.name = win32::toQString(Description);
  record(call);
  return S_OK;
}

STDMETHODIMP CFilterMapperRecorder::UnregisterFilter(const CLSID* pclsidCategory,
                                                     LPCOLESTR szInstance, REFCLSID Filter) {
  dshow::FilterMapperCall call;
  call.kind = dshow::FilterMapperCall::UnregisterFilter;
  call.filter = Filter;
  // The defaults here are the legacy category and the filter's CLSID text as instance name. They
  // match RegisterFilter's defaults, so unregistering finds the key that registering created.
  call.category = pclsidCategory ? *pclsidCategory : CLSID_LegacyAmFilterCategory;
  call.instance = szInstance ? win32::toQString(szInstance) : com::guidToString(Filter);
  record(call);
  const QString key = instanceKey(call.category, call.instance);
  const LONG error = RegDeleteTreeW(HKEY_CLASSES_ROOT, win32::wptr(key));
  // A key that is already gone counts as success.
  if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return HRESULT_FROM_WIN32(error);
  return S_OK;
}

STDMETHODIMP CFilterMapperRecorder::RegisterFilter(REFCLSID clsidFilter, LPCWSTR Name,
                                                   IMoniker** ppMoniker,
                                                   const CLSID* pclsidCategory,
                                                   LPCOLESTR szInstance, const REGFILTER2* prf2) {
  if (ppMoniker) *ppMoniker = nullptr;  // no monikers in this stand-in
  if (!prf2) return E_POINTER;
  // Descriptions of any other version are refused before anything is recorded.
  if (prf2->dwVersion != 1) return E_INVALIDARG;
  dshow::FilterMapperCall call;
  call.kind = dshow::FilterMapperCall::RegisterFilter;
  call.filter = clsidFilter;
  call.category = pclsidCategory ? *pclsidCategory : CLSID_LegacyAmFilterCategory;
  call.name = win32::toQString(Name);
  call.instance = szInstance ? win32::toQString(szInstance) : com::guidToString(clsidFilter);
  call.merit = prf2->dwMerit;
  call.pins = pinsOf(prf2);
  record(call);

  const QString keyName = instanceKey(call.category, call.instance);
  HKEY key = nullptr;
  LONG error = RegCreateKeyExW(HKEY_CLASSES_ROOT, win32::wptr(keyName), 0, nullptr,
                               REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
  if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
  // Writes FriendlyName, the CLSID text and Merit as a DWORD, stopping at the first failure; the
  // key is closed either way.
  error = setString(key, u"FriendlyName", call.name);
  if (error == ERROR_SUCCESS) error = setString(key, u"CLSID", com::guidToString(clsidFilter));
  if (error == ERROR_SUCCESS) {
    const DWORD merit = call.merit;
    error = RegSetValueExW(key, u"Merit", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&merit),
                           sizeof(merit));
  }
  RegCloseKey(key);
  return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
}

namespace dshow {

QVector<FilterMapperCall> filterMapperCalls() {
  QMutexLocker locker(&g_callLock);
  // Returns a copy, so callers may read it without holding the lock.
  return g_calls;
}

void clearFilterMapperCalls() {
  QMutexLocker locker(&g_callLock);
  g_calls.clear();
}

HRESULT createFilterMapper(IFilterMapper2** mapper) {
  if (!mapper) return E_POINTER;
  *mapper = nullptr;
  HRESULT hr = S_OK;
  CUnknown* object = CFilterMapperRecorder::CreateInstance(nullptr, &hr);
  if (!object) return E_OUTOFMEMORY;
  // The temporary reference brackets the query, and the interface reference from a successful
  // query is what the caller keeps.
  object->NonDelegatingAddRef();
  if (SUCCEEDED(hr))
    hr = object->NonDelegatingQueryInterface(IID_IFilterMapper2, reinterpret_cast<void**>(mapper));
  object->NonDelegatingRelease();
  return hr;
}

}  // namespace dshow
