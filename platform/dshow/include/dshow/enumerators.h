// Enumerators over a filter's pins and a pin's preferred media types. Both
// notice when the filter's pins or the pin's types change
// (VFW_E_ENUM_OUT_OF_SYNC until Reset).
#pragma once

#include "dshow/interfaces.h"

#include <atomic>

class CBaseFilter;
class CBasePin;

class CEnumPins : public IEnumPins {
 public:
  // Holds a reference on the filter.
  CEnumPins(CBaseFilter* filter, CEnumPins* copyFrom = nullptr);
  virtual ~CEnumPins();

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) override;
  STDMETHODIMP Skip(ULONG cPins) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumPins** ppEnum) override;

 private:
  CBaseFilter* m_pFilter;
  int m_position = 0;
  LONG m_version;
  std::atomic<LONG> m_cRef{1};
};

// Types come from the pin's GetMediaType(0, 1, ...) until it stops
// answering S_OK.
class CEnumMediaTypes : public IEnumMediaTypes {
 public:
  // Holds a reference on the pin.
  CEnumMediaTypes(CBasePin* pin, CEnumMediaTypes* copyFrom = nullptr);
  virtual ~CEnumMediaTypes();

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) override;
  STDMETHODIMP Skip(ULONG cMediaTypes) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumMediaTypes** ppEnum) override;

 private:
  CBasePin* m_pPin;
  int m_position = 0;
  LONG m_version;
  std::atomic<LONG> m_cRef{1};
};
