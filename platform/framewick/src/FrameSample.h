// The media sample handed to a frame plug-in's AddFrame: a frame buffer seen
// through the media-sample interface (slot order of that interface). It
// lives on the caller's stack for one call; reference counting is a no-op.
#pragma once

#include <windows.h>

namespace framewick {

class FrameSample {
 public:
  FrameSample(BYTE* buffer, LONG length) : m_buffer(buffer), m_length(length) {}

  virtual HRESULT QueryInterface(const void* iid, void** out);
  virtual ULONG AddRef();
  virtual ULONG Release();
  virtual HRESULT GetPointer(BYTE** buffer);
  virtual LONG GetSize();
  virtual HRESULT GetTime(LONGLONG* start, LONGLONG* end);
  virtual HRESULT SetTime(LONGLONG* start, LONGLONG* end);
  virtual HRESULT IsSyncPoint();
  virtual HRESULT SetSyncPoint(BOOL value);
  virtual HRESULT IsPreroll();
  virtual HRESULT SetPreroll(BOOL value);
  virtual LONG GetActualDataLength();
  virtual HRESULT SetActualDataLength(LONG length);
  virtual HRESULT GetMediaType(void** type);
  virtual HRESULT SetMediaType(void* type);
  virtual HRESULT IsDiscontinuity();
  virtual HRESULT SetDiscontinuity(BOOL value);
  virtual HRESULT GetMediaTime(LONGLONG* start, LONGLONG* end);
  virtual HRESULT SetMediaTime(LONGLONG* start, LONGLONG* end);

 protected:
  ~FrameSample() = default;

 private:
  BYTE* m_buffer;
  LONG m_length;
};

// A sample that may be created on the stack.
class StackFrameSample final : public FrameSample {
 public:
  using FrameSample::FrameSample;
};

}  // namespace framewick
