// CFrameFeedFilter: a source filter without a streaming thread of its own.
// The host pushes frames through IFrameFeed; each is copied into a buffer
// of the output pin's allocator and delivered on the caller's thread,
// optionally restamped from the filter's own clock and held to a target
// frame rate by sending a frame twice or dropping one.
//
// Locking: m_lock (the filter lock) serialises DeliverSample, the setters,
// the pin's buffer negotiation and Stop. The offered type has a lock of
// its own, taken last and never held while taking another: a downstream
// filter that connects asks for the type while it holds its own lock.
#pragma once

#include <streams.h>

#include <memory>

#include "NimSourceInterfaces.h"

class CFrameFeedPin;

class CFrameFeedFilter : public CBaseFilter, public IFrameFeed {
 public:
  DECLARE_IUNKNOWN

  // Factory-template creator; E_OUTOFMEMORY when the filter or its pin
  // cannot be made.
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr);
  CFrameFeedFilter(IUnknown* outer, HRESULT* phr);
  ~CFrameFeedFilter() override;

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;
  // Resets the restamp bases, the delivered count and the rate decisions.
  STDMETHODIMP Stop() override;

  // The pin's operations (under the filter lock).
  // S_OK only for exactly the offered type.
  HRESULT CheckMediaType(const CMediaType* mt);
  // Position 0: the offered type; any other E_INVALIDARG.
  HRESULT GetMediaType(int position, CMediaType* mt);
  // At least 12 buffers of the frame size.
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request);

  // IFrameFeed (under the filter lock)
  STDMETHODIMP SetMediaType(const AM_MEDIA_TYPE* mt) override;
  // S_OK without delivering while not running; VFW_E_BUFFER_OVERFLOW for a
  // frame larger than the delivery buffer.
  STDMETHODIMP DeliverSample(IMediaSample* sample) override;
  STDMETHODIMP SetTimestampMode(BOOL restamp, BOOL startAtZero) override;
  STDMETHODIMP EnableRateControl(BOOL on) override;
  STDMETHODIMP GetFrameRate(double* rate) override;
  // Rates from 1 to 10,000,000 frames per second; others are ignored.
  STDMETHODIMP SetFrameRate(double rate) override;

 private:
  int copiesOfNextFrame() const;
  // A delivery buffer holding a copy of in's data and properties.
  HRESULT makeCopy(IMediaSample* in, IMediaSample** copy);
  void stamp(IMediaSample** copies, int count);
  void decideRate();

  CCritSec m_lock;
  std::unique_ptr<CFrameFeedPin> m_pin;
  CCritSec m_typeLock;
  CMediaType m_offered;                       // guarded by m_typeLock
  BOOL m_restamp = TRUE;                      // guarded by m_lock
  BOOL m_startAtZero = TRUE;                  // guarded by m_lock
  REFERENCE_TIME m_lastClockTime = MAX_TIME;  // guarded by m_lock
  REFERENCE_TIME m_lastStamp = MAX_TIME;      // guarded by m_lock
  IReferenceClock* m_clock = nullptr;         // referenced
  LONGLONG m_delivered = 0;                   // guarded by m_lock
  LONGLONG m_elapsed = 0;                     // guarded by m_lock
  BOOL m_sendTwiceNext = FALSE;               // guarded by m_lock
  BOOL m_dropNext = FALSE;                    // guarded by m_lock
  BOOL m_rateControl = FALSE;                 // guarded by m_lock
  int m_frameRate = 30;                       // guarded by m_lock
  LONGLONG m_frameDuration = 333333;          // guarded by m_lock
};
