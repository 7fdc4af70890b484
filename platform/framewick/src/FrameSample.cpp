/*
 * Answers a plug-in's media-sample calls over a borrowed buffer. Reads give the pointer and
 * length, and time and media-time queries report nothing set. The sample always counts as a sync
 * point, with no preroll and no discontinuity, and every setter returns E_NOTIMPL.
 */
#include "FrameSample.h"

namespace framewick {

STDMETHODIMP FrameSample::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IMediaSample) {
    *out = static_cast<IMediaSample*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
// The count is fixed because the sample lives on the caller's stack and is never freed through
// Release.
STDMETHODIMP_(ULONG) FrameSample::AddRef() { return 1; }
STDMETHODIMP_(ULONG) FrameSample::Release() { return 1; }
STDMETHODIMP FrameSample::GetPointer(BYTE** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = m_buffer;
  return S_OK;
}
STDMETHODIMP_(LONG) FrameSample::GetSize() { return m_length; }
STDMETHODIMP FrameSample::GetTime(REFERENCE_TIME*, REFERENCE_TIME*) {
  return VFW_E_SAMPLE_TIME_NOT_SET;
}
STDMETHODIMP FrameSample::SetTime(REFERENCE_TIME*, REFERENCE_TIME*) { return E_NOTIMPL; }
STDMETHODIMP FrameSample::IsSyncPoint() { return S_OK; }
STDMETHODIMP FrameSample::SetSyncPoint(BOOL) { return E_NOTIMPL; }
STDMETHODIMP FrameSample::IsPreroll() { return S_FALSE; }
STDMETHODIMP FrameSample::SetPreroll(BOOL) { return E_NOTIMPL; }
// Both sizes equal the whole buffer, since the length cannot be changed.
STDMETHODIMP_(LONG) FrameSample::GetActualDataLength() { return m_length; }
STDMETHODIMP FrameSample::SetActualDataLength(LONG) { return E_NOTIMPL; }
STDMETHODIMP FrameSample::GetMediaType(AM_MEDIA_TYPE** type) {
  if (!type) return E_POINTER;
  *type = nullptr;
  return S_FALSE;  // the type has not changed
}
STDMETHODIMP FrameSample::SetMediaType(AM_MEDIA_TYPE*) { return E_NOTIMPL; }
STDMETHODIMP FrameSample::IsDiscontinuity() { return S_FALSE; }
STDMETHODIMP FrameSample::SetDiscontinuity(BOOL) { return E_NOTIMPL; }
STDMETHODIMP FrameSample::GetMediaTime(LONGLONG*, LONGLONG*) { return VFW_E_MEDIA_TIME_NOT_SET; }
STDMETHODIMP FrameSample::SetMediaTime(LONGLONG*, LONGLONG*) { return E_NOTIMPL; }

}  // namespace framewick
