// The push-source filter: class id and the interface through which a host
// pushes frames into it.
#pragma once

#include <streams.h>

DEFINE_GUID(CLSID_NimSource, 0xEE74406F, 0x23A6, 0x4F49, 0xAD, 0x60, 0x90, 0x92, 0x76, 0x0F, 0x98,
            0xE7);
DEFINE_GUID(IID_IFrameFeed, 0x0404985D, 0xADFD, 0x4459, 0xA5, 0x62, 0xAC, 0x56, 0xD7, 0x97, 0x95,
            0x3D);

// Slot order is the contract with hosts built separately.
struct IFrameFeed : public IUnknown {
  // The one type the output pin offers and accepts (copied).
  STDMETHOD(SetMediaType)(const AM_MEDIA_TYPE* mt) PURE;
  // Copies the frame into an output buffer and delivers it on this thread.
  STDMETHOD(DeliverSample)(IMediaSample* sample) PURE;
  STDMETHOD(SetTimestampMode)(BOOL restamp, BOOL startAtZero) PURE;
  STDMETHOD(EnableRateControl)(BOOL on) PURE;
  STDMETHOD(GetFrameRate)(double* rate) PURE;
  STDMETHOD(SetFrameRate)(double rate) PURE;

 protected:
  ~IFrameFeed() = default;
};

ZELO_DECLARE_IID(IFrameFeed, IID_IFrameFeed);
