// Class factory templates and the in-process server helpers of a filter
// library.
//
// A filter library lists its classes in a table and forwards its exports
// to the helpers, passing the table explicitly (several filter libraries
// live in one process, each with its own table):
//
//   static const AMOVIESETUP_PIN pins[] = {...};
//   static const AMOVIESETUP_FILTER setup = {&CLSID_MyFilter, u"My filter",
//                                            MERIT_DO_NOT_USE, 2, pins};
//   static const CFactoryTemplate templates[] = {
//       {u"My filter", &CLSID_MyFilter, CMyFilter::CreateInstance, nullptr, &setup}};
//   ZELO_DSHOW_SERVER_EXPORTS(templates, 1)
//
// The macro defines DllGetClassObject, DllCanUnloadNow, DllRegisterServer
// and DllUnregisterServer with C linkage and default visibility.
#pragma once

#include "dshow/interfaces.h"

#include <com/cunknown.h>

typedef REGPINTYPES AMOVIESETUP_MEDIATYPE;
typedef REGFILTERPINS AMOVIESETUP_PIN;

// Registration data of one filter.
struct AMOVIESETUP_FILTER {
  const CLSID* clsID;
  LPCWSTR strName;
  DWORD dwMerit;
  UINT nPins;
  const AMOVIESETUP_PIN* lpPin;
};

// Creates an object with a count of 0; sets *phr on failure (the object,
// if any, is then deleted by the caller).
typedef CUnknown* (*LPFNNewCOMObject)(IUnknown* outer, HRESULT* phr);
// Called with TRUE before the first object of the class is made in the
// process (once per table entry).
typedef void (*LPFNInitRoutine)(BOOL bLoading, const CLSID* rclsid);

class CFactoryTemplate {
 public:
  LPCWSTR m_Name;
  const CLSID* m_ClsID;
  LPFNNewCOMObject m_lpfnNew;
  LPFNInitRoutine m_lpfnInit;
  const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;

  BOOL IsClassID(REFCLSID rclsid) const { return *m_ClsID == rclsid ? TRUE : FALSE; }
  // E_OUTOFMEMORY in *phr when the creator returns null.
  CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr) const;
};

// A class factory for the table entry of clsid, asked for riid;
// CLASS_E_CLASSNOTAVAILABLE for a class the table lacks.
HRESULT AMovieDllGetClassObject(const CFactoryTemplate* templates, int count, REFCLSID rClsID,
                                REFIID riid, void** pv);
// S_OK when no object made by any of the helpers' factories (or any other
// CUnknown object of the process) is alive and no factory is locked or held.
HRESULT AMovieDllCanUnloadNow();
// Registers (TRUE) or unregisters (FALSE) every class of the table:
// HKCR\CLSID\{clsid} named after the template, with InprocServer32 = the
// library's file and ThreadingModel "Both"; entries with setup data are
// also registered with the filter mapper under CLSID_LegacyAmFilterCategory.
// The library is the one that holds `templates`.
HRESULT AMovieDllRegisterServer2(BOOL bRegister, const CFactoryTemplate* templates, int count);

namespace dshow {
// Makes an object through a creator and asks it for riid (the object dies
// again when that fails). For class factories of this library's own classes.
HRESULT createWith(LPFNNewCOMObject create, IUnknown* outer, REFIID riid, void** ppv);
}  // namespace dshow

#define ZELO_DSHOW_SERVER_EXPORTS(templates, count)                                 \
  extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(      \
      REFCLSID rclsid, REFIID riid, void** pv) {                                    \
    return AMovieDllGetClassObject(templates, count, rclsid, riid, pv);             \
  }                                                                                 \
  extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {     \
    return AMovieDllCanUnloadNow();                                                 \
  }                                                                                 \
  extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {   \
    return AMovieDllRegisterServer2(TRUE, templates, count);                        \
  }                                                                                 \
  extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() { \
    return AMovieDllRegisterServer2(FALSE, templates, count);                       \
  }
