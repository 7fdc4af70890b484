// CTintletFilter: accepts YUY2 video and runs each frame in place through
// its one list of effect plug-ins before passing the same sample on.
//
// Threads: Transform runs on the upstream streaming thread, the
// IEffectChain methods on any thread; both take the settings lock, so no
// plug-in is added, moved or removed while a frame is inside it.
#pragma once

#include <streams.h>

#include "EffectList.h"
#include "TintletInterfaces.h"

class CTintletFilter : public CTransInPlaceFilter, public IEffectChain {
 public:
  DECLARE_IUNKNOWN

  // Factory-template creator; E_OUTOFMEMORY when the filter or its input
  // pin cannot be made.
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr);
  CTintletFilter(IUnknown* outer, HRESULT* phr);
  ~CTintletFilter() override;

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // E_POINTER for null, E_INVALIDARG for a format other than the two
  // video-info blocks, E_FAIL for anything but YUY2 video of positive size.
  // Stores the frame size.
  HRESULT CheckInputType(const CMediaType* mtIn) override;
  // Runs every plug-in on the frame; their results are ignored.
  HRESULT Transform(IMediaSample* pSample) override;

  // IEffectChain (under the settings lock)
  STDMETHODIMP AddEffect(LPCWSTR path, const int* params) override;
  STDMETHODIMP SetEffectParam(LPCWSTR path, const int* params) override;
  STDMETHODIMP MoveEffect(LPCWSTR path, int index) override;
  STDMETHODIMP ApplyEffects(IMediaSample* sample) override;

  // The type the input pin offers: stays empty.
  const CMediaType& AcceptedType() const { return m_acceptedType; }

 private:
  CMediaType m_acceptedType;
  CCritSec m_settingsLock;
  int m_frameWidth = 0;   // guarded by m_settingsLock
  int m_frameHeight = 0;  // guarded by m_settingsLock
  CEffectList m_effects;  // guarded by m_settingsLock
};
