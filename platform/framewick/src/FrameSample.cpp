#include "FrameSample.h"

namespace framewick {

HRESULT FrameSample::QueryInterface(const void*, void** out) {
  if (out) *out = nullptr;
  return E_NOINTERFACE;
}
ULONG FrameSample::AddRef() { return 1; }
ULONG FrameSample::Release() { return 1; }
HRESULT FrameSample::GetPointer(BYTE** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = m_buffer;
  return S_OK;
}
LONG FrameSample::GetSize() { return m_length; }
HRESULT FrameSample::GetTime(LONGLONG*, LONGLONG*) { return E_NOTIMPL; }
HRESULT FrameSample::SetTime(LONGLONG*, LONGLONG*) { return E_NOTIMPL; }
HRESULT FrameSample::IsSyncPoint() { return S_OK; }
HRESULT FrameSample::SetSyncPoint(BOOL) { return E_NOTIMPL; }
HRESULT FrameSample::IsPreroll() { return S_FALSE; }
HRESULT FrameSample::SetPreroll(BOOL) { return E_NOTIMPL; }
LONG FrameSample::GetActualDataLength() { return m_length; }
HRESULT FrameSample::SetActualDataLength(LONG) { return E_NOTIMPL; }
HRESULT FrameSample::GetMediaType(void** type) {
  if (type) *type = nullptr;
  return S_FALSE;
}
HRESULT FrameSample::SetMediaType(void*) { return E_NOTIMPL; }
HRESULT FrameSample::IsDiscontinuity() { return S_FALSE; }
HRESULT FrameSample::SetDiscontinuity(BOOL) { return E_NOTIMPL; }
HRESULT FrameSample::GetMediaTime(LONGLONG*, LONGLONG*) { return E_NOTIMPL; }
HRESULT FrameSample::SetMediaTime(LONGLONG*, LONGLONG*) { return E_NOTIMPL; }

}  // namespace framewick
