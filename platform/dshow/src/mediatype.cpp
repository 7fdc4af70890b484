/*
 * Ownership helpers for AM_MEDIA_TYPE, whose format block lives in CoTaskMem memory and whose pUnk
 * holds a reference. CopyMediaType makes a deep copy, FreeMediaType releases the owned parts, and
 * CreateMediaType and DeleteMediaType do the same for a heap-allocated struct. CMediaType wraps
 * the struct with owning copy semantics built on Set, plus exact comparison and wildcard matching
 * used during pin type negotiation.
 */
#include "dshow/mediatype.h"

#include <com/taskmem.h>

#include <cstring>

// dst's previous contents are overwritten without being freed, so callers must free them first, as
// Set does. On failure dst is left with no format and no pUnk.
HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src) {
  if (!dst || !src) return E_POINTER;
  *dst = *src;
  // A size without a block, or a block without a size, gives a type with no format at all.
  if (src->cbFormat && src->pbFormat) {
    dst->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(src->cbFormat));
    if (!dst->pbFormat) {
      dst->cbFormat = 0;
      dst->pUnk = nullptr;
      return E_OUTOFMEMORY;
    }
    std::memcpy(dst->pbFormat, src->pbFormat, src->cbFormat);
  } else {
    dst->pbFormat = nullptr;
    dst->cbFormat = 0;
  }
  // The reference is taken only after the copy succeeded, so a failed copy owns nothing.
  if (dst->pUnk) dst->pUnk->AddRef();
  return S_OK;
}

// Only the format block and pUnk are released; the GUIDs and size fields stay as they were.
void FreeMediaType(AM_MEDIA_TYPE& mt) {
  CoTaskMemFree(mt.pbFormat);
  mt.pbFormat = nullptr;
  mt.cbFormat = 0;
  if (mt.pUnk) {
    mt.pUnk->Release();
    mt.pUnk = nullptr;
  }
}

// Returns null for a null source, a failed allocation or a failed copy; free the result with
// DeleteMediaType.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* src) {
  if (!src) return nullptr;
  auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!mt) return nullptr;
  if (FAILED(CopyMediaType(mt, src))) {
    CoTaskMemFree(mt);
    return nullptr;
  }
  return mt;
}

void DeleteMediaType(AM_MEDIA_TYPE* pmt) {
  if (!pmt) return;
  FreeMediaType(*pmt);
  CoTaskMemFree(pmt);
}

CMediaType::CMediaType() { InitMediaType(); }

CMediaType::CMediaType(const GUID* type) {
  InitMediaType();
  if (type) majortype = *type;
}

// phr is written only on failure, so callers must set it beforehand.
CMediaType::CMediaType(const AM_MEDIA_TYPE& mt, HRESULT* phr) {
  InitMediaType();
  const HRESULT hr = Set(mt);
  if (phr && FAILED(hr)) *phr = hr;
}

CMediaType::CMediaType(const CMediaType& mt, HRESULT* phr) : AM_MEDIA_TYPE() {
  InitMediaType();
  const HRESULT hr = Set(mt);
  if (phr && FAILED(hr)) *phr = hr;
}

CMediaType::~CMediaType() { FreeMediaType(*this); }

// A failed Set is ignored here; the object is then left with no format.
CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& mt) {
  Set(mt);
  return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& mt) {
  Set(mt);
  return *this;
}

bool CMediaType::operator==(const CMediaType& mt) const {
  // The sample size, fixed-size flag, temporal compression and pUnk are not compared, so two types
  // that differ only in lSampleSize are equal.
  return majortype == mt.majortype && subtype == mt.subtype && formattype == mt.formattype &&
         cbFormat == mt.cbFormat &&
         (cbFormat == 0 || std::memcmp(pbFormat, mt.pbFormat, cbFormat) == 0);
}

HRESULT CMediaType::Set(const CMediaType& mt) { return Set(static_cast<const AM_MEDIA_TYPE&>(mt)); }

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& mt) {
  // Without this check FreeMediaType would free the source's own block before it is copied.
  if (&mt == this) return S_OK;
  FreeMediaType(*this);
  return CopyMediaType(this, &mt);
}

// Only the major type is checked.
bool CMediaType::IsValid() const { return majortype != GUID_NULL; }

// Variable-size types report 0, which GraphSourcePin::DecideBufferSize replaces with a size of its
// own.
ULONG CMediaType::GetSampleSize() const { return bFixedSizeSamples ? lSampleSize : 0; }

void CMediaType::SetSampleSize(ULONG size) {
  // A size of 0 means variable-size samples.
  if (size == 0) {
    SetVariableSize();
    return;
  }
  bFixedSizeSamples = TRUE;
  lSampleSize = size;
}

void CMediaType::SetVariableSize() { bFixedSizeSamples = FALSE; }

void CMediaType::SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }

// format must hold length bytes. Returns false only when a nonzero allocation fails; a length of 0
// just clears the format.
bool CMediaType::SetFormat(const BYTE* format, ULONG length) {
  BYTE* block = AllocFormatBuffer(length);
  if (!block && length) return false;
  if (length) std::memcpy(block, format, length);
  return true;
}

// pUnk is left alone.
void CMediaType::ResetFormatBuffer() {
  CoTaskMemFree(pbFormat);
  pbFormat = nullptr;
  cbFormat = 0;
}

// The old block is freed even if the new allocation fails, and cbFormat then stays 0. The new
// block is zero-filled.
BYTE* CMediaType::AllocFormatBuffer(ULONG length) {
  ResetFormatBuffer();
  if (length == 0) return nullptr;
  pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!pbFormat) return nullptr;
  std::memset(pbFormat, 0, length);
  cbFormat = length;
  return pbFormat;
}

// Keeps the old bytes up to the smaller of the two sizes and zero-fills the rest, so growing from
// 8 to 16 keeps 8 bytes. If allocation fails, the old block is kept and null is returned.
BYTE* CMediaType::ReallocFormatBuffer(ULONG length) {
  if (length == 0) {
    ResetFormatBuffer();
    return nullptr;
  }
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!block) return nullptr;
  std::memset(block, 0, length);
  if (pbFormat) std::memcpy(block, pbFormat, cbFormat < length ? cbFormat : length);
  CoTaskMemFree(pbFormat);
  pbFormat = block;
  cbFormat = length;
  return pbFormat;
}

// A new type has no GUIDs, no format and a fixed sample size of 1.
void CMediaType::InitMediaType() {
  majortype = GUID_NULL;
  subtype = GUID_NULL;
  formattype = GUID_NULL;
  bFixedSizeSamples = TRUE;
  bTemporalCompression = FALSE;
  lSampleSize = 1;
  pUnk = nullptr;
  cbFormat = 0;
  pbFormat = nullptr;
}

bool CMediaType::IsPartiallySpecified() const {
  return majortype == GUID_NULL || formattype == GUID_NULL;
}

// GUID_NULL fields in partial act as wildcards. Format type, length and bytes are compared only
// when partial names a format type, so {Video, NULL, NULL} matches every video type.
bool CMediaType::MatchesPartial(const CMediaType* partial) const {
  if (partial->majortype != GUID_NULL && majortype != partial->majortype) return false;
  if (partial->subtype != GUID_NULL && subtype != partial->subtype) return false;
  if (partial->formattype == GUID_NULL) return true;
  if (formattype != partial->formattype || cbFormat != partial->cbFormat) return false;
  return cbFormat == 0 || std::memcmp(pbFormat, partial->pbFormat, cbFormat) == 0;
}
