// CSystemClock: the reference clock of the process (CLSID_SystemClock).
// Its time is a steady clock in 100-ns units, never going backwards; tests
// may replace the time source for the whole process.
//
// Only GetTime is served; the advise calls (timed wake-ups) are not used by
// any component and answer E_NOTIMPL.
#pragma once

#include "dshow/interfaces.h"

#include <com/cunknown.h>

#include <functional>

class CSystemClock : public CUnknown, public IReferenceClock {
 public:
  CSystemClock(IUnknown* outer, HRESULT* phr);
  DECLARE_IUNKNOWN

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  STDMETHODIMP GetTime(REFERENCE_TIME* pTime) override;
  STDMETHODIMP AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                          DWORD_PTR* pdwAdviseCookie) override;
  STDMETHODIMP AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime,
                              HSEMAPHORE hSemaphore, DWORD_PTR* pdwAdviseCookie) override;
  STDMETHODIMP Unadvise(DWORD_PTR dwAdviseCookie) override;

  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr);
};

namespace dshow {
// The current reference time of the process (what every CSystemClock says).
REFERENCE_TIME referenceTime();
// Replaces the time source of every system clock (tests); null restores
// the steady clock.
void setReferenceTimeSource(std::function<REFERENCE_TIME()> source);
}  // namespace dshow
