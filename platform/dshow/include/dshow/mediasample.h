// CMediaSample: one buffer of an allocator, handed out by GetBuffer.
//
// A sample is not deleted by its last Release: it clears its times, flags
// and media type and goes back to its allocator (ReleaseBuffer), waking a
// thread that waits for a buffer. Only its allocator deletes it.
#pragma once

#include "dshow/interfaces.h"

#include <atomic>

class CBaseAllocator;

class CMediaSample : public IMediaSample2 {
 public:
  // buffer: length bytes that the sample describes (owned by the allocator).
  CMediaSample(const char* name, CBaseAllocator* allocator, HRESULT* phr, BYTE* buffer = nullptr,
               LONG length = 0);
  virtual ~CMediaSample();
  CMediaSample(const CMediaSample&) = delete;
  CMediaSample& operator=(const CMediaSample&) = delete;

  // IUnknown: IMediaSample, IMediaSample2 and IUnknown.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // Points the sample at another buffer (allocators only).
  HRESULT SetPointer(BYTE* buffer, LONG length);

  // IMediaSample
  STDMETHODIMP GetPointer(BYTE** ppBuffer) override;
  STDMETHODIMP_(LONG) GetSize() override;
  // VFW_E_SAMPLE_TIME_NOT_SET without a start; VFW_S_NO_STOP_TIME when only
  // the start is set (*pTimeEnd is then start + 1).
  STDMETHODIMP GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) override;
  // A null start clears both times; a null end sets the start only.
  STDMETHODIMP SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) override;
  STDMETHODIMP IsSyncPoint() override;
  STDMETHODIMP SetSyncPoint(BOOL value) override;
  STDMETHODIMP IsPreroll() override;
  STDMETHODIMP SetPreroll(BOOL value) override;
  STDMETHODIMP_(LONG) GetActualDataLength() override;
  // VFW_E_BUFFER_OVERFLOW for a length above the buffer size or below 0.
  STDMETHODIMP SetActualDataLength(LONG length) override;
  // S_FALSE and *ppMediaType null when the type did not change.
  STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** ppMediaType) override;
  // Null clears the type-changed mark.
  STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* pMediaType) override;
  STDMETHODIMP IsDiscontinuity() override;
  STDMETHODIMP SetDiscontinuity(BOOL value) override;
  STDMETHODIMP GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) override;
  // A null start clears the media times.
  STDMETHODIMP SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) override;

  // IMediaSample2. GetProperties writes the first cbProperties bytes of the
  // record (cbData = cbProperties). SetProperties reads the first
  // cbProperties bytes; it needs at least the fields up to dwStreamId, a
  // given pMediaType counts only with AM_SAMPLE_TYPECHANGED, and a given
  // buffer pointer or size must be the sample's own.
  STDMETHODIMP GetProperties(DWORD cbProperties, BYTE* pbProperties) override;
  STDMETHODIMP SetProperties(DWORD cbProperties, const BYTE* pbProperties) override;

 protected:
  friend class CBaseAllocator;
  // Clears times, flags, type and stream id before the sample is reused.
  void ResetProperties();

  BYTE* m_pBuffer;
  LONG m_cbBuffer;
  LONG m_lActual;
  REFERENCE_TIME m_Start;
  REFERENCE_TIME m_End;
  LONGLONG m_MediaStart;
  LONGLONG m_MediaEnd;
  bool m_bMediaTimeValid;
  DWORD m_dwFlags;  // AM_SAMPLE_* flags
  DWORD m_dwTypeSpecificFlags;
  DWORD m_dwStreamId;
  AM_MEDIA_TYPE* m_pMediaType;  // owned; set while AM_SAMPLE_TYPECHANGED
  CBaseAllocator* m_pAllocator;
  std::atomic<LONG> m_cRef{0};
  const char* m_pName;
};
