// CBaseFilter: the IBaseFilter logic shared by filters: state, clock, graph
// membership, pin enumeration and event posting.
//
// Required: GetPinCount() and GetPin(n) (pins stay owned by the filter; a
// pin's references count on the filter).
// Optional: Stop, Pause, Run (call the base after your own work; the base
// makes connected pins Inactive on Stop, Active on leaving Stop and calls
// their Run on Run), GetSetupData (registration data, null by default),
// NonDelegatingQueryInterface for further interfaces.
//
// Locking: m_pLock is the filter lock given by the subclass; state changes
// and pin enumeration take it.
#pragma once

#include "dshow/critsec.h"
#include "dshow/interfaces.h"

#include <com/cunknown.h>

#include <QString>

#include <atomic>

class CBasePin;
struct AMOVIESETUP_FILTER;

class CBaseFilter : public CUnknown, public IBaseFilter {
 public:
  CBaseFilter(const char* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid);
  CBaseFilter(const char* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid, HRESULT* phr);
  ~CBaseFilter() override;
  DECLARE_IUNKNOWN

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IPersist
  STDMETHODIMP GetClassID(CLSID* pClsID) override;
  // IMediaFilter
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME tStart) override;
  STDMETHODIMP GetState(DWORD dwMSecs, FILTER_STATE* State) override;
  // Holds a reference on the clock; null removes it.
  STDMETHODIMP SetSyncSource(IReferenceClock* pClock) override;
  STDMETHODIMP GetSyncSource(IReferenceClock** pClock) override;
  // IBaseFilter
  STDMETHODIMP EnumPins(IEnumPins** ppEnum) override;
  // Finds a pin by its name (QueryId); VFW_E_NOT_FOUND otherwise.
  STDMETHODIMP FindPin(LPCWSTR Id, IPin** ppPin) override;
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* pInfo) override;
  // Keeps the graph without a reference (the graph owns the filter) and
  // finds its IMediaEventSink for NotifyEvent.
  STDMETHODIMP JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) override;
  STDMETHODIMP QueryVendorInfo(LPWSTR* pVendorInfo) override;

  virtual int GetPinCount() = 0;
  virtual CBasePin* GetPin(int n) = 0;
  virtual AMOVIESETUP_FILTER* GetSetupData() { return nullptr; }

  // Posts an event to the graph's event sink; E_NOTIMPL outside a graph.
  // EC_COMPLETE carries this filter as its second parameter.
  HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);

  bool IsActive();
  bool IsStopped();
  FILTER_STATE State() { return m_State; }
  // Incremented when pins come or go, so pin enumerators notice.
  LONG GetPinVersion() const { return m_PinVersion; }
  void IncrementPinVersion() { ++m_PinVersion; }
  IFilterGraph* GetFilterGraph() const { return m_pGraph; }
  // The name given by JoinFilterGraph.
  QString FilterName() const { return m_name; }

 protected:
  // Written under m_pLock; atomic because streaming threads read it.
  std::atomic<FILTER_STATE> m_State{State_Stopped};
  IReferenceClock* m_pClock = nullptr;  // guarded by m_pLock
  REFERENCE_TIME m_tStart = 0;          // stream start time given to Run
  CLSID m_clsid;
  CCritSec* m_pLock;
  IFilterGraph* m_pGraph = nullptr;    // not referenced
  IMediaEventSink* m_pSink = nullptr;  // not referenced: part of the graph
  LONG m_PinVersion = 1;

 private:
  QString m_name;
};
