// CBaseOutputPin: an output pin that delivers samples to a connected
// IMemInputPin through an agreed allocator.
//
// Allocator agreement (DecideAllocator, at CompleteConnect): the downstream
// pin's requirements (GetAllocatorRequirements) are read, its allocator is
// tried first and a new CMemAllocator second; DecideBufferSize sets the
// properties on the candidate and the downstream pin is told with
// NotifyAllocator(allocator, FALSE).
//
// Required: CheckMediaType, DecideBufferSize.
// Optional: GetMediaType, DecideAllocator, InitAllocator, CheckConnect,
// CompleteConnect, BreakConnect (call the base for each).
// Active commits the allocator, Inactive decommits it.
#pragma once

#include "dshow/basepin.h"

class CBaseOutputPin : public CBasePin {
 public:
  CBaseOutputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                 LPCWSTR pinName);
  ~CBaseOutputPin() override;

  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  // Upstream calls on an output pin are refused (E_UNEXPECTED).
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

  virtual HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) = 0;
  virtual HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc);
  // A new CMemAllocator with one reference.
  virtual HRESULT InitAllocator(IMemAllocator** ppAlloc);

  // A buffer of the agreed allocator; VFW_E_NO_ALLOCATOR before agreement.
  virtual HRESULT GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime,
                                    REFERENCE_TIME* pEndTime, DWORD dwFlags);
  // Hands a sample to the connected input pin; VFW_E_NOT_CONNECTED otherwise.
  virtual HRESULT Deliver(IMediaSample* pSample);
  virtual HRESULT DeliverEndOfStream();
  virtual HRESULT DeliverBeginFlush();
  virtual HRESULT DeliverEndFlush();
  virtual HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

  // The agreed allocator, without a reference (null before agreement).
  IMemAllocator* PeekAllocator() const { return m_pAllocator; }
  // Replaces the agreed allocator (takes its own reference).
  void SetAllocator(IMemAllocator* pAllocator);
  // The connected pin's IMemInputPin, without a reference.
  IMemInputPin* ConnectedIMemInputPin() const { return m_pInputPin; }

 protected:
  IMemAllocator* m_pAllocator = nullptr;  // referenced
  IMemInputPin* m_pInputPin = nullptr;    // referenced while connected
};
