/*
 * Provides a reference clock whose GetTime reads dshow::referenceTime. That function returns the
 * installed source's value under a mutex, or the steady clock in 100-nanosecond units when no
 * source is set. The source is one global, so setReferenceTimeSource changes the time every clock
 * reports at once.
 */
#include "dshow/systemclock.h"

#include <QMutex>

#include <chrono>
#include <new>

namespace {

QMutex g_sourceLock;
std::function<REFERENCE_TIME()> g_source;  // guarded by g_sourceLock

REFERENCE_TIME steadyTime() {
  using namespace std::chrono;
  const auto since = steady_clock::now().time_since_epoch();
  // REFERENCE_TIME counts 100 ns units, so 1,500,000,000 ns on the steady clock becomes
  // 15,000,000, which is 1.5 s.
  return duration_cast<nanoseconds>(since).count() / 100;
}

}  // namespace

CSystemClock::CSystemClock(IUnknown* outer, HRESULT* phr) : CUnknown("CSystemClock", outer, phr) {}

CUnknown* CSystemClock::CreateInstance(IUnknown* outer, HRESULT* phr) {
  CUnknown* clock = new (std::nothrow) CSystemClock(outer, phr);
  if (!clock && phr) *phr = E_OUTOFMEMORY;
  return clock;
}

STDMETHODIMP CSystemClock::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IReferenceClock) return GetInterface(static_cast<IReferenceClock*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CSystemClock::GetTime(REFERENCE_TIME* pTime) {
  if (!pTime) return E_POINTER;
  *pTime = dshow::referenceTime();
  return S_OK;
}

STDMETHODIMP CSystemClock::AdviseTime(REFERENCE_TIME, REFERENCE_TIME, HEVENT, DWORD_PTR*) {
  return E_NOTIMPL;
}

STDMETHODIMP CSystemClock::AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, HSEMAPHORE, DWORD_PTR*) {
  return E_NOTIMPL;
}

STDMETHODIMP CSystemClock::Unadvise(DWORD_PTR) { return E_NOTIMPL; }

namespace dshow {

REFERENCE_TIME referenceTime() {
  QMutexLocker locker(&g_sourceLock);
  // The source runs while the non-recursive lock is held, so a source must not call referenceTime
  // or setReferenceTimeSource itself. An empty function falls back to steady time, so setting an
  // empty one restores the default.
  return g_source ? g_source() : steadyTime();
}

void setReferenceTimeSource(std::function<REFERENCE_TIME()> source) {
  QMutexLocker locker(&g_sourceLock);
  g_source = std::move(source);
}

}  // namespace dshow
