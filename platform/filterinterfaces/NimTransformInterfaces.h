// The transform filter: class id, its custom interfaces and the frame sink
// that a host hands to it.
#pragma once

#include <streams.h>

DEFINE_GUID(CLSID_NimTransform, 0x0DC20149, 0x088D, 0x4A5F, 0x85, 0x57, 0x95, 0x36, 0xDF, 0x27,
            0xB0, 0x8C);
DEFINE_GUID(IID_ITransformFormat, 0x865367A5, 0x4A74, 0x4884, 0x84, 0xB2, 0xBE, 0x6C, 0xEF, 0x82,
            0xB9, 0xA2);
DEFINE_GUID(IID_IFrameOutputControl, 0x493A1A3E, 0xAE49, 0x4E66, 0xA3, 0x62, 0x5C, 0xFF, 0x5C, 0xED,
            0xB0, 0x7B);
DEFINE_GUID(IID_IVideoOrientation, 0xD8C31E3C, 0xE601, 0x4C80, 0x84, 0x80, 0xB3, 0xD8, 0xEA, 0xF4,
            0x2F, 0x86);
DEFINE_GUID(IID_IFrameSinkHost, 0xE3F68BA7, 0x5F84, 0x483F, 0x98, 0xC6, 0x9B, 0xA3, 0x0A, 0x14,
            0x06, 0x88);
// The effect interface id; NimTransform answers it with IEffectGroupChain,
// TintletFilter with IEffectChain.
DEFINE_GUID(IID_IEffectGroupChain, 0xDE87C8EF, 0x608C, 0x4C98, 0xA2, 0x6A, 0xA4, 0x28, 0xE6, 0xC7,
            0x31, 0x23);

// Receives each snapshot bitmap (header and pixels, size bytes, owned by the
// filter until the next snapshot); reserved is 0. The result is ignored.
typedef HRESULT (*FrameSnapshotCallback)(BYTE* bitmap, LONG size, LONG reserved, LONG_PTR user);

// Slot order in every interface below is the contract with hosts built
// separately; never reorder.
struct ITransformFormat : public IUnknown {
  STDMETHOD(SetFormatType)(BOOL input, const GUID* formatType) PURE;
  STDMETHOD(GetFormatType)(BOOL input, GUID* formatType) PURE;
  STDMETHOD(SetAspectRatio)(int x, int y) PURE;
  STDMETHOD(GetAspectRatio)(int* x, int* y) PURE;
  STDMETHOD(GetSubtype)(BOOL input, GUID* subtype) PURE;
  STDMETHOD(SetSubtype)(BOOL input, const GUID* subtype) PURE;
  STDMETHOD(SetBufferCount)(int count) PURE;

 protected:
  ~ITransformFormat() = default;
};

struct IFrameOutputControl : public IUnknown {
  STDMETHOD(SetFrameEventCode)(long code) PURE;
  STDMETHOD(SetSnapshotCallback)(FrameSnapshotCallback callback, LONG_PTR user) PURE;
  STDMETHOD(EnableSnapshot)(BOOL on) PURE;
  STDMETHOD(TakeSnapshot)() PURE;
  // *out: GlobalAlloc memory holding the bitmap; the caller frees it.
  STDMETHOD(GetSnapshot)(HGLOBAL* out) PURE;
  STDMETHOD(SetDeliver)(BOOL on) PURE;
  STDMETHOD(SetTimestampMode)(BOOL keepTimes, BOOL restamp) PURE;

 protected:
  ~IFrameOutputControl() = default;
};

struct IVideoOrientation : public IUnknown {
  STDMETHOD(SetMirrorFlip)(BOOL mirror, BOOL flip) PURE;
  STDMETHOD(SetRotation)(int degrees) PURE;

 protected:
  ~IVideoOrientation() = default;
};

struct IEffectGroupChain : public IUnknown {
  STDMETHOD(SelectEffectGroup)(int group) PURE;
  STDMETHOD(AddEffect)(LPCWSTR path, const int* params) PURE;
  STDMETHOD(SetEffectParam)(LPCWSTR path, const int* params) PURE;
  STDMETHOD(MoveEffect)(LPCWSTR path, int index) PURE;
  STDMETHOD(ApplyEffects)(IMediaSample* sample) PURE;

 protected:
  ~IEffectGroupChain() = default;
};

// Implemented by the host; the filter never asks it for an interface and
// ignores its results. OnFrame runs on the streaming thread while the
// filter holds its settings lock: it must not call back into the filter.
struct IFrameSink : public IUnknown {
  STDMETHOD(OnMediaType)(AM_MEDIA_TYPE* mt) PURE;
  STDMETHOD(OnFrame)(IMediaSample* sample) PURE;

 protected:
  ~IFrameSink() = default;
};

struct IFrameSinkHost : public IUnknown {
  // Kept without a reference; null clears it.
  STDMETHOD(SetFrameSink)(IFrameSink* sink) PURE;
  // The input connection type as the rotation turns it; free with FreeMediaType.
  STDMETHOD(GetRotatedInputType)(AM_MEDIA_TYPE* mt) PURE;

 protected:
  ~IFrameSinkHost() = default;
};

ZELO_DECLARE_IID(ITransformFormat, IID_ITransformFormat);
ZELO_DECLARE_IID(IFrameOutputControl, IID_IFrameOutputControl);
ZELO_DECLARE_IID(IVideoOrientation, IID_IVideoOrientation);
ZELO_DECLARE_IID(IEffectGroupChain, IID_IEffectGroupChain);
ZELO_DECLARE_IID(IFrameSinkHost, IID_IFrameSinkHost);
