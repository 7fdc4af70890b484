// CBaseInputPin: an input pin that receives samples through IMemInputPin.
//
// Receive (the base) checks the streaming state (VFW_E_WRONG_STATE while
// stopped, S_FALSE while flushing, VFW_E_RUNTIME_ERROR after a run-time
// error), reads the sample's properties into m_SampleProps (SampleProps())
// and checks a changed media type with CheckMediaType
// (VFW_E_INVALIDMEDIATYPE, after posting EC_ERRORABORT). Subclasses call it
// first and then process the sample.
//
// Required: CheckMediaType.
// Optional: Receive (call the base first), GetAllocator, NotifyAllocator,
// GetAllocatorRequirements (E_NOTIMPL by default: no requirements),
// EndOfStream, BeginFlush, EndFlush (call the base for flushes),
// BreakConnect, Inactive.
#pragma once

#include "dshow/basepin.h"

class CBaseInputPin : public CBasePin, public IMemInputPin {
 public:
  CBaseInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                LPCWSTR pinName);
  ~CBaseInputPin() override;
  DECLARE_IUNKNOWN

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IMemInputPin. GetAllocator offers the pin's own CMemAllocator (made on
  // first use); NotifyAllocator keeps the allocator upstream chose.
  STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override;
  STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override;
  STDMETHODIMP Receive(IMediaSample* pSample) override;
  // Receives each sample in turn; stops at the first result other than S_OK.
  STDMETHODIMP ReceiveMultiple(IMediaSample** pSamples, long nSamples,
                               long* nSamplesProcessed) override;
  STDMETHODIMP ReceiveCanBlock() override;

  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

  HRESULT BreakConnect() override;
  HRESULT Inactive() override;

  // S_OK when samples may be processed now (see Receive).
  HRESULT CheckStreaming();
  bool IsReadOnly() const { return m_bReadOnly; }
  bool IsFlushing() const { return m_bFlushing; }
  // The properties of the sample being received (valid inside Receive).
  AM_SAMPLE2_PROPERTIES* SampleProps() { return &m_SampleProps; }
  // The allocator in use, without a reference (null before agreement).
  IMemAllocator* PeekAllocator() const { return m_pAllocator; }

 protected:
  IMemAllocator* m_pAllocator = nullptr;  // referenced
  bool m_bReadOnly = false;
  std::atomic<bool> m_bFlushing{false};  // read by the streaming thread
  AM_SAMPLE2_PROPERTIES m_SampleProps{};

 private:
  // The changed type read from a sample without IMediaSample2 (freed at
  // the next Receive).
  AM_MEDIA_TYPE* m_pReceivedType = nullptr;
  void ReadSampleProps(IMediaSample* pSample);
};
