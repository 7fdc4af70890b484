/*
 * An allocator-owned media sample that wraps a region of the allocator's buffer, which it does not
 * own. It stores the stream time, media time, the flag bits, a type-specific word, a stream id and
 * an owned copy of a media type. When its reference count reaches zero it is not deleted: it
 * clears its properties and hands itself back to its allocator through ReleaseBuffer.
 * GetProperties and SetProperties expose the same state as one AM_SAMPLE2_PROPERTIES block. The
 * media type is reported only while AM_SAMPLE_TYPECHANGED is set.
 */
#include "dshow/mediasample.h"

#include "dshow/baseallocator.h"
#include "dshow/mediatype.h"

#include <com/cunknown.h>

#include <algorithm>
#include <cstring>

// The actual length starts at the full buffer length.
CMediaSample::CMediaSample(const char* name, CBaseAllocator* allocator, HRESULT* phr, BYTE* buffer,
                           LONG length)
  : m_pBuffer(buffer),
    m_cbBuffer(length),
    m_lActual(length),
    m_Start(0),
    m_End(0),
    m_MediaStart(0),
    m_MediaEnd(0),
    m_bMediaTimeValid(false),
    m_dwFlags(0),
    m_dwTypeSpecificFlags(0),
    m_dwStreamId(AM_STREAM_MEDIA),
    m_pMediaType(nullptr),
    m_pAllocator(allocator),
    m_pName(name) {
  // Without an allocator the object is still built; the error reaches only phr.
  if (!allocator && phr) *phr = VFW_E_NEED_OWNER;
}

CMediaSample::~CMediaSample() { DeleteMediaType(m_pMediaType); }

STDMETHODIMP CMediaSample::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // All three IIDs hand out the same IMediaSample2 pointer through GetInterface.
  if (riid == IID_IUnknown || riid == IID_IMediaSample || riid == IID_IMediaSample2)
    return GetInterface(static_cast<IMediaSample2*>(this), ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMediaSample::AddRef() { return static_cast<ULONG>(++m_cRef); }

// The allocator owns the object's lifetime: properties are reset first, so the next user of this
// sample starts clean, and CMemAllocator::Free is what deletes it.
STDMETHODIMP_(ULONG) CMediaSample::Release() {
  const LONG count = --m_cRef;
  if (count == 0) {
    ResetProperties();
    m_pAllocator->ReleaseBuffer(this);  // may release the allocator: touch nothing after
  }
  return static_cast<ULONG>(count);
}

// Clearing the flags also invalidates the times, sync point, preroll, discontinuity and type
// change; m_Start and m_End keep stale values that nothing reports. The actual length goes back to
// the full buffer size.
void CMediaSample::ResetProperties() {
  m_dwFlags = 0;
  m_dwTypeSpecificFlags = 0;
  m_dwStreamId = AM_STREAM_MEDIA;
  m_bMediaTimeValid = false;
  m_lActual = m_cbBuffer;
  DeleteMediaType(m_pMediaType);
  m_pMediaType = nullptr;
}

// Moving the buffer also resets the actual length to the new full length.
HRESULT CMediaSample::SetPointer(BYTE* buffer, LONG length) {
  if (length < 0) return VFW_E_BUFFER_OVERFLOW;
  m_pBuffer = buffer;
  m_cbBuffer = length;
  m_lActual = length;
  return S_OK;
}

STDMETHODIMP CMediaSample::GetPointer(BYTE** ppBuffer) {
  if (!ppBuffer) return E_POINTER;
  *ppBuffer = m_pBuffer;
  return S_OK;
}

STDMETHODIMP_(LONG) CMediaSample::GetSize() { return m_cbBuffer; }

STDMETHODIMP CMediaSample::GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) {
  // Both pointers are required, even when the caller wants only the start.
  if (!pTimeStart || !pTimeEnd) return E_POINTER;
  if (!(m_dwFlags & AM_SAMPLE_TIMEVALID)) return VFW_E_SAMPLE_TIME_NOT_SET;
  *pTimeStart = m_Start;
  if (!(m_dwFlags & AM_SAMPLE_STOPVALID)) {
    *pTimeEnd = m_Start + 1;
    return VFW_S_NO_STOP_TIME;
  }
  *pTimeEnd = m_End;
  return S_OK;
}

STDMETHODIMP CMediaSample::SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) {
  // A null start clears both validity flags, whatever pTimeEnd is.
  if (!pTimeStart) {
    m_dwFlags &= ~(AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
    return S_OK;
  }
  m_Start = *pTimeStart;
  m_dwFlags |= AM_SAMPLE_TIMEVALID;
  if (pTimeEnd) {
    m_End = *pTimeEnd;
    m_dwFlags |= AM_SAMPLE_STOPVALID;
  } else {
    m_dwFlags &= ~AM_SAMPLE_STOPVALID;
  }
  return S_OK;
}

namespace {
// Maps a flag bit to S_OK or S_FALSE, where S_FALSE means no rather than failure.
HRESULT flagResult(DWORD flags, DWORD flag) { return (flags & flag) ? S_OK : S_FALSE; }
// Any nonzero BOOL sets the bit.
void setFlag(DWORD* flags, DWORD flag, BOOL on) {
  if (on)
    *flags |= flag;
  else
    *flags &= ~flag;
}
}  // namespace

// The sync point is stored as the AM_SAMPLE_SPLICEPOINT bit.
STDMETHODIMP CMediaSample::IsSyncPoint() { return flagResult(m_dwFlags, AM_SAMPLE_SPLICEPOINT); }
STDMETHODIMP CMediaSample::SetSyncPoint(BOOL value) {
  setFlag(&m_dwFlags, AM_SAMPLE_SPLICEPOINT, value);
  return S_OK;
}
STDMETHODIMP CMediaSample::IsPreroll() { return flagResult(m_dwFlags, AM_SAMPLE_PREROLL); }
STDMETHODIMP CMediaSample::SetPreroll(BOOL value) {
  setFlag(&m_dwFlags, AM_SAMPLE_PREROLL, value);
  return S_OK;
}
STDMETHODIMP CMediaSample::IsDiscontinuity() {
  return flagResult(m_dwFlags, AM_SAMPLE_DATADISCONTINUITY);
}
STDMETHODIMP CMediaSample::SetDiscontinuity(BOOL value) {
  setFlag(&m_dwFlags, AM_SAMPLE_DATADISCONTINUITY, value);
  return S_OK;
}

STDMETHODIMP_(LONG) CMediaSample::GetActualDataLength() { return m_lActual; }

STDMETHODIMP CMediaSample::SetActualDataLength(LONG length) {
  // With a 4096-byte buffer, 4096 is accepted and 4097 gives VFW_E_BUFFER_OVERFLOW.
  if (length < 0 || length > m_cbBuffer) return VFW_E_BUFFER_OVERFLOW;
  m_lActual = length;
  return S_OK;
}

// Returns a copy that the caller owns and frees with DeleteMediaType; S_FALSE means the type did
// not change.
STDMETHODIMP CMediaSample::GetMediaType(AM_MEDIA_TYPE** ppMediaType) {
  if (!ppMediaType) return E_POINTER;
  *ppMediaType = nullptr;
  if (!(m_dwFlags & AM_SAMPLE_TYPECHANGED) || !m_pMediaType) return S_FALSE;
  *ppMediaType = CreateMediaType(m_pMediaType);
  return *ppMediaType ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CMediaSample::SetMediaType(AM_MEDIA_TYPE* pMediaType) {
  // The old type is freed first, so if the copy fails the sample is left with no type and the flag
  // cleared.
  DeleteMediaType(m_pMediaType);
  m_pMediaType = nullptr;
  if (!pMediaType) {
    m_dwFlags &= ~AM_SAMPLE_TYPECHANGED;
    return S_OK;
  }
  m_pMediaType = CreateMediaType(pMediaType);
  if (!m_pMediaType) {
    m_dwFlags &= ~AM_SAMPLE_TYPECHANGED;
    return E_OUTOFMEMORY;
  }
  m_dwFlags |= AM_SAMPLE_TYPECHANGED;
  return S_OK;
}

// The validity of the media time is a separate bool rather than a flag bit, so it does not appear
// in dwSampleFlags and SetProperties leaves it alone.
STDMETHODIMP CMediaSample::GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) {
  if (!pTimeStart || !pTimeEnd) return E_POINTER;
  if (!m_bMediaTimeValid) return VFW_E_MEDIA_TIME_NOT_SET;
  *pTimeStart = m_MediaStart;
  *pTimeEnd = m_MediaEnd;
  return S_OK;
}

STDMETHODIMP CMediaSample::SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) {
  if (!pTimeStart) {
    m_bMediaTimeValid = false;
    return S_OK;
  }
  // A start without an end is refused, and the previous media time is kept.
  if (!pTimeEnd) return E_POINTER;
  m_MediaStart = *pTimeStart;
  m_MediaEnd = *pTimeEnd;
  m_bMediaTimeValid = true;
  return S_OK;
}

// Copies min(cbProperties, sizeof) bytes, so a caller with a smaller struct gets its leading
// fields; cbData holds the size the caller gave. pMediaType is the sample's own pointer, not a
// copy, so the caller must not free it.
STDMETHODIMP CMediaSample::GetProperties(DWORD cbProperties, BYTE* pbProperties) {
  if (!pbProperties) return E_POINTER;
  AM_SAMPLE2_PROPERTIES props{};
  props.cbData = cbProperties;
  props.dwTypeSpecificFlags = m_dwTypeSpecificFlags;
  props.dwSampleFlags = m_dwFlags;
  props.lActual = m_lActual;
  props.tStart = m_Start;
  props.tStop = m_End;
  props.dwStreamId = m_dwStreamId;
  props.pMediaType = (m_dwFlags & AM_SAMPLE_TYPECHANGED) ? m_pMediaType : nullptr;
  props.pbBuffer = m_pBuffer;
  props.cbBuffer = m_cbBuffer;
  std::memcpy(pbProperties, &props, std::min<size_t>(cbProperties, sizeof(props)));
  return S_OK;
}

STDMETHODIMP CMediaSample::SetProperties(DWORD cbProperties, const BYTE* pbProperties) {
  if (!pbProperties) return E_POINTER;
  // The block must reach at least to dwStreamId. Any fields beyond the given size keep their
  // current values through the prefill below.
  if (cbProperties < offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId)) return E_INVALIDARG;
  AM_SAMPLE2_PROPERTIES props{};
  props.dwStreamId = m_dwStreamId;
  props.pMediaType = m_pMediaType;
  props.pbBuffer = m_pBuffer;
  props.cbBuffer = m_cbBuffer;
  std::memcpy(&props, pbProperties, std::min<size_t>(cbProperties, sizeof(props)));
  // SetProperties cannot move the buffer or change its size.
  if (props.pbBuffer != m_pBuffer || props.cbBuffer != m_cbBuffer) return E_INVALIDARG;
  if (props.lActual < 0 || props.lActual > m_cbBuffer) return VFW_E_BUFFER_OVERFLOW;
  // A cleared TYPECHANGED drops the type, the same pointer keeps the existing copy, and a
  // different pointer is copied; the flag set with a null type is rejected.
  if (!(props.dwSampleFlags & AM_SAMPLE_TYPECHANGED)) {
    SetMediaType(nullptr);
  } else if (props.pMediaType != m_pMediaType) {
    if (!props.pMediaType) return E_INVALIDARG;
    const HRESULT hr = SetMediaType(props.pMediaType);
    if (FAILED(hr)) return hr;
  }
  // The remaining fields are written only after the type step has succeeded; a failed copy has
  // already dropped the old type.
  m_dwFlags = props.dwSampleFlags;
  m_dwTypeSpecificFlags = props.dwTypeSpecificFlags;
  m_lActual = props.lActual;
  m_Start = props.tStart;
  m_End = props.tStop;
  m_dwStreamId = props.dwStreamId;
  return S_OK;
}
