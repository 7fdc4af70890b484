// CBasePin: the IPin logic shared by input and output pins: connection with
// media type negotiation, the connection type, pin information and
// segments.
//
// A pin belongs to its filter: its AddRef and Release count on the filter,
// and the filter deletes it. A connection holds a reference on the other
// pin, and so on the other filter: connected filters keep each other alive
// until they are disconnected (FilterGraph disconnects when it lets go).
//
// Connection (Connect on the output side): when the given type is complete
// (major type and format type set) only that type is tried; otherwise the
// receiving pin's preferred types are tried first, then this pin's own
// (m_bTryMyTypesFirst reverses that), each only when it matches the partial
// type. A try runs CheckConnect, CheckMediaType, SetMediaType, the other
// pin's ReceiveConnection and CompleteConnect; a failed try is undone with
// BreakConnect.
//
// Required: CheckMediaType.
// Optional: GetMediaType (the preferred types, by position; S_OK for a
// type, VFW_S_NO_MORE_ITEMS past the last; default none), SetMediaType
// (call the base, which keeps the type), CheckConnect (call the base: it
// refuses a pin of the same direction), CompleteConnect, BreakConnect,
// Active, Inactive, Run, EndOfStream, NewSegment.
// Subclasses of CBasePin (CBaseInputPin, CBaseOutputPin) supply BeginFlush
// and EndFlush.
//
// Locking: m_pLock is the filter lock; connection calls take it.
#pragma once

#include "dshow/basefilter.h"
#include "dshow/mediatype.h"

#include <com/cunknown.h>

#include <QString>

#include <atomic>

class CBasePin : public CUnknown, public IPin {
 public:
  CBasePin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
           LPCWSTR pinName, PIN_DIRECTION dir);
  ~CBasePin() override;
  DECLARE_IUNKNOWN

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // A pin's references are its filter's.
  STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
  STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

  // IPin. Connect, ReceiveConnection and Disconnect need a stopped filter
  // (VFW_E_NOT_STOPPED) and an unconnected pin (VFW_E_ALREADY_CONNECTED).
  STDMETHODIMP Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;
  // S_FALSE when not connected.
  STDMETHODIMP Disconnect() override;
  STDMETHODIMP ConnectedTo(IPin** pPin) override;
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP QueryPinInfo(PIN_INFO* pInfo) override;
  STDMETHODIMP QueryDirection(PIN_DIRECTION* pPinDir) override;
  STDMETHODIMP QueryId(LPWSTR* Id) override;
  // S_OK when CheckMediaType accepts the type, else S_FALSE.
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
  STDMETHODIMP QueryInternalConnections(IPin** apPin, ULONG* nPin) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

  virtual HRESULT CheckMediaType(const CMediaType* pmt) = 0;
  virtual HRESULT GetMediaType(int position, CMediaType* pMediaType);
  virtual HRESULT SetMediaType(const CMediaType* pmt);
  virtual HRESULT CheckConnect(IPin* pPin);
  virtual HRESULT BreakConnect();
  virtual HRESULT CompleteConnect(IPin* pReceivePin);
  // Called by the filter when it leaves and enters the stopped state, and
  // when it runs.
  virtual HRESULT Active();
  virtual HRESULT Inactive();
  virtual HRESULT Run(REFERENCE_TIME tStart);

  bool IsConnected() const { return m_Connected != nullptr; }
  IPin* GetConnected() const { return m_Connected; }
  CMediaType& CurrentMediaType() { return m_mt; }
  bool IsStopped() { return m_pFilter->IsStopped(); }
  PIN_DIRECTION Direction() const { return m_dir; }
  QString Name() const { return m_name; }
  CBaseFilter* Filter() const { return m_pFilter; }
  LONG GetMediaTypeVersion() const { return m_TypeVersion; }
  void IncrementTypeVersion() { ++m_TypeVersion; }
  REFERENCE_TIME CurrentStartTime() const { return m_tStart; }
  REFERENCE_TIME CurrentStopTime() const { return m_tStop; }
  double CurrentRate() const { return m_dRate; }

 protected:
  // Connection steps (the lock is held).
  HRESULT AgreeMediaType(IPin* pReceivePin, const CMediaType* pmt);
  HRESULT TryMediaTypes(IPin* pReceivePin, const CMediaType* pmt, IEnumMediaTypes* pEnum);
  HRESULT AttemptConnection(IPin* pReceivePin, const CMediaType* pmt);
  void DisconnectInternal();

  CBaseFilter* m_pFilter;
  CCritSec* m_pLock;
  IPin* m_Connected = nullptr;  // referenced; guarded by m_pLock
  PIN_DIRECTION m_dir;
  CMediaType m_mt;                           // the connection type; guarded by m_pLock
  std::atomic<bool> m_bRunTimeError{false};  // read by the streaming thread
  bool m_bTryMyTypesFirst = false;
  LONG m_TypeVersion = 1;
  REFERENCE_TIME m_tStart = 0;
  REFERENCE_TIME m_tStop = MAX_TIME;
  double m_dRate = 1.0;

 private:
  QString m_name;
};
