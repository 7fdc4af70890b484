// The recording filter mapper object behind CLSID_FilterMapper2.
#pragma once

#include "dshow/filtermapper.h"

#include <com/cunknown.h>

// Derives from CUnknown for reference counting and aggregation and from IFilterMapper2 for the
// mapper interface; DECLARE_IUNKNOWN routes the interface's IUnknown calls to the CUnknown side.
class CFilterMapperRecorder : public CUnknown, public IFilterMapper2 {
 public:
  // Failures during construction are reported through phr, in the usual CUnknown pattern.
  CFilterMapperRecorder(IUnknown* outer, HRESULT* phr);
  DECLARE_IUNKNOWN

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP CreateCategory(REFCLSID clsidCategory, DWORD dwCategoryMerit,
                              LPCWSTR Description) override;
  STDMETHODIMP UnregisterFilter(const CLSID* pclsidCategory, LPCOLESTR szInstance,
                                REFCLSID Filter) override;
  STDMETHODIMP RegisterFilter(REFCLSID clsidFilter, LPCWSTR Name, IMoniker** ppMoniker,
                              const CLSID* pclsidCategory, LPCOLESTR szInstance,
                              const REGFILTER2* prf2) override;

  // Factory with the same shape as CMemAllocator::CreateInstance: it takes the outer unknown for
  // aggregation and reports errors through phr.
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr);
};
