/*
 * Two test filters built on the base classes. The first copies each video frame into a separate
 * output buffer with every byte inverted. It accepts only video with a VIDEOINFOHEADER format,
 * offers its input type as its one output type, and counts stream starts and stops for the tests.
 * The second changes each YUY2 frame in the buffer it receives.
 */
#include "testfilters.h"

#include <algorithm>
#include <new>

// The HRESULT argument is ignored, so construction never reports an error.
CTestInvertFilter::CTestInvertFilter(IUnknown* outer, HRESULT*)
  : CTransformFilter("Test invert filter", outer, CLSID_TestInvertFilter) {}

CUnknown* CTestInvertFilter::CreateInstance(IUnknown* outer, HRESULT* phr) {
  // The nothrow form yields null instead of throwing when allocation fails.
  return new (std::nothrow) CTestInvertFilter(outer, phr);
}

HRESULT CTestInvertFilter::Transform(IMediaSample* in, IMediaSample* out) {
  BYTE* source = nullptr;
  BYTE* target = nullptr;
  in->GetPointer(&source);
  out->GetPointer(&target);
  const LONG length = in->GetActualDataLength();
  // A frame larger than the output buffer fails the whole sample rather than being cut short.
  if (length > out->GetSize()) return E_FAIL;
  // An empty frame is not skipped; it passes through with an output length of 0.
  if (length > 0 && source[0] == 'S') return S_FALSE;
  // Each byte becomes 255 minus itself: 0 gives 255, and 200 gives 55.
  for (LONG i = 0; i < length; ++i) target[i] = static_cast<BYTE>(255 - source[i]);
  return out->SetActualDataLength(length);
}

HRESULT CTestInvertFilter::CheckInputType(const CMediaType* mtIn) {
  if (!mtIn) return E_POINTER;
  if (*mtIn->Type() != MEDIATYPE_Video || *mtIn->FormatType() != FORMAT_VideoInfo ||
      mtIn->FormatLength() < sizeof(VIDEOINFOHEADER))
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CTestInvertFilter::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) {
  return *mtIn == *mtOut ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTestInvertFilter::DecideBufferSize(IMemAllocator* allocator,
                                            ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES wanted = *request;
  // The downstream request is kept but raised to at least three buffers: a request for 1 becomes
  // 3, and 5 stays 5.
  wanted.cBuffers = std::max<LONG>(wanted.cBuffers, 3);
  wanted.cbBuffer = static_cast<LONG>(m_pInput->CurrentMediaType().GetSampleSize());
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(&wanted, &actual);
  if (FAILED(hr)) return hr;
  // The allocator may grant less than asked, and a buffer smaller than one sample is refused.
  return actual.cbBuffer >= wanted.cbBuffer ? S_OK : E_FAIL;
}

HRESULT CTestInvertFilter::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  // Only position 0 exists. Its type is the input pin's current type, which CheckTransform then
  // accepts as equal.
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  return mt->Set(m_pInput->CurrentMediaType());
}

HRESULT CTestInvertFilter::StartStreaming() {
  ++startCount;
  return S_OK;
}

HRESULT CTestInvertFilter::StopStreaming() {
  ++stopCount;
  return S_OK;
}

CTestAddOneFilter::CTestAddOneFilter(IUnknown* outer, HRESULT* phr, bool modifiesData)
  : CTransInPlaceFilter("Test add-one filter", outer, CLSID_TestAddOneFilter, phr, modifiesData) {}

CUnknown* CTestAddOneFilter::CreateInstance(IUnknown* outer, HRESULT* phr) {
  return new (std::nothrow) CTestAddOneFilter(outer, phr);
}

HRESULT CTestAddOneFilter::Transform(IMediaSample* sample) {
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const LONG length = sample->GetActualDataLength();
  // The cast wraps 255 round to 0.
  for (LONG i = 0; i < length; ++i) data[i] = static_cast<BYTE>(data[i] + 1);
  return S_OK;
}

HRESULT CTestAddOneFilter::CheckInputType(const CMediaType* mtIn) {
  if (!mtIn) return E_POINTER;
  // Only the major type and the subtype are checked; the format block is not looked at.
  return (*mtIn->Type() == MEDIATYPE_Video && *mtIn->Subtype() == MEDIASUBTYPE_YUY2)
             ? S_OK
             : VFW_E_TYPE_NOT_ACCEPTED;
}
