// Media type helpers and CMediaType, an AM_MEDIA_TYPE that owns its format
// block (CoTaskMemAlloc) and its pUnk reference.
#pragma once

#include "dshow/dshowtypes.h"

// Makes dst a deep copy of src (format block and pUnk reference).
// E_OUTOFMEMORY leaves dst without a format block.
HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src);
// Frees the format block and the pUnk reference; the record stays.
void FreeMediaType(AM_MEDIA_TYPE& mt);
// A CoTaskMemAlloc'ed deep copy of src; null when out of memory.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* src);
// Frees a record made by CreateMediaType (null is allowed).
void DeleteMediaType(AM_MEDIA_TYPE* pmt);

class CMediaType : public AM_MEDIA_TYPE {
 public:
  // An empty type: null GUIDs, fixed-size samples of 1 byte, no format.
  CMediaType();
  explicit CMediaType(const GUID* majortype);
  CMediaType(const AM_MEDIA_TYPE& mt, HRESULT* phr = nullptr);
  CMediaType(const CMediaType& mt, HRESULT* phr = nullptr);
  ~CMediaType();

  CMediaType& operator=(const AM_MEDIA_TYPE& mt);
  CMediaType& operator=(const CMediaType& mt);
  // Equal when major type, subtype, format type and format bytes are equal.
  bool operator==(const CMediaType& mt) const;
  bool operator!=(const CMediaType& mt) const { return !(*this == mt); }

  HRESULT Set(const CMediaType& mt);
  HRESULT Set(const AM_MEDIA_TYPE& mt);
  bool IsValid() const;  // a major type is set

  const GUID* Type() const { return &majortype; }
  void SetType(const GUID* type) { majortype = *type; }
  const GUID* Subtype() const { return &subtype; }
  void SetSubtype(const GUID* type) { subtype = *type; }
  const GUID* FormatType() const { return &formattype; }
  void SetFormatType(const GUID* type) { formattype = *type; }
  BOOL IsFixedSize() const { return bFixedSizeSamples; }
  BOOL IsTemporalCompressed() const { return bTemporalCompression; }
  ULONG GetSampleSize() const;
  // 0 means variable-size samples.
  void SetSampleSize(ULONG size);
  void SetVariableSize();
  void SetTemporalCompression(BOOL compressed);

  BYTE* Format() const { return pbFormat; }
  ULONG FormatLength() const { return cbFormat; }
  // Copies length bytes as the new format block; false when out of memory.
  bool SetFormat(const BYTE* format, ULONG length);
  void ResetFormatBuffer();
  // A zero-filled format block of length bytes (replacing the old one); null
  // when out of memory.
  BYTE* AllocFormatBuffer(ULONG length);
  // Grows or shrinks the block keeping its leading bytes; null when out of memory.
  BYTE* ReallocFormatBuffer(ULONG length);

  void InitMediaType();
  // True when the major type or the format type is left open.
  bool IsPartiallySpecified() const;
  // True when every field that `partial` sets (non-null GUIDs, a format
  // block when its format type is set) equals this type's.
  bool MatchesPartial(const CMediaType* partial) const;
};
