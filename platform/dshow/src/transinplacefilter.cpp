/*
 * Implements a filter that transforms samples in the buffer they arrive in, and copies only when
 * the output pin uses a different allocator from the input. Its pins are the in-place variants,
 * each made independently on first GetPin; MadeInputPin and MadeOutputPin return what exists
 * without creating anything. Type checks accept any pair and no output types are offered, since
 * the pins pass types straight through. Receive copies when needed, calls the one-argument
 * Transform and delivers through the shared helper.
 */
#include "dshow/transinplacefilter.h"

#include "transformsample_p.h"

#include <algorithm>
#include <cstring>

using namespace dshow::detail;

CTransInPlaceFilter::CTransInPlaceFilter(const char* name, IUnknown* outer, REFCLSID clsid,
                                         HRESULT*, bool modifiesData)
  : CTransformFilter(name, outer, clsid), m_bModifiesData(modifiesData) {}

CBasePin* CTransInPlaceFilter::GetPin(int n) {
  CAutoLock locker(&m_csFilter);  // pins are made on first use, from any thread
  if (!m_pInput) m_pInput = newPin<CTransInPlaceInputPin>("TransInPlace input pin", this, u"Input");
  // Unlike the copying filter, the output pin is attempted even when the input pin could not be
  // made.
  if (!m_pOutput)
    m_pOutput = newPin<CTransInPlaceOutputPin>("TransInPlace output pin", this, u"Output");
  if (n == 0) return m_pInput;
  if (n == 1) return m_pOutput;
  return nullptr;
}

CTransInPlaceInputPin* CTransInPlaceFilter::InputPin() {
  GetPin(0);
  return static_cast<CTransInPlaceInputPin*>(m_pInput);
}

CTransInPlaceOutputPin* CTransInPlaceFilter::OutputPin() {
  GetPin(1);
  return static_cast<CTransInPlaceOutputPin*>(m_pOutput);
}

CTransInPlaceInputPin* CTransInPlaceFilter::MadeInputPin() const {
  return static_cast<CTransInPlaceInputPin*>(m_pInput);
}

CTransInPlaceOutputPin* CTransInPlaceFilter::MadeOutputPin() const {
  return static_cast<CTransInPlaceOutputPin*>(m_pOutput);
}

HRESULT CTransInPlaceFilter::CheckTransform(const CMediaType*, const CMediaType*) { return S_OK; }

HRESULT CTransInPlaceFilter::GetMediaType(int, CMediaType*) { return E_UNEXPECTED; }

HRESULT CTransInPlaceFilter::DecideBufferSize(IMemAllocator* pAllocator,
                                              ALLOCATOR_PROPERTIES* pProp) {
  if (!pAllocator || !pProp) return E_POINTER;
  // Each field takes the larger of downstream's request and the input allocator's value, so one
  // buffer suits both sides. A request for 2 buffers of 4096 against an input of 4 buffers of 8192
  // becomes 4 of 8192.
  ALLOCATOR_PROPERTIES request = *pProp;
  IMemAllocator* inputAllocator =
      m_pInput && m_pInput->IsConnected() ? m_pInput->PeekAllocator() : nullptr;
  if (inputAllocator) {
    ALLOCATOR_PROPERTIES in{};
    inputAllocator->GetProperties(&in);
    request.cBuffers = std::max(request.cBuffers, in.cBuffers);
    request.cbBuffer = std::max(request.cbBuffer, in.cbBuffer);
    request.cbAlign = std::max(request.cbAlign, in.cbAlign);
    request.cbPrefix = std::max(request.cbPrefix, in.cbPrefix);
  }
  // Zero or negative counts, sizes and alignments are raised to 1; the prefix is not.
  request.cBuffers = std::max<LONG>(request.cBuffers, 1);
  request.cbBuffer = std::max<LONG>(request.cbBuffer, 1);
  request.cbAlign = std::max<LONG>(request.cbAlign, 1);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = pAllocator->SetProperties(&request, &actual);
  if (FAILED(hr)) return hr;
  // An allocator that grants fewer or smaller buffers than asked fails the decision even when
  // SetProperties succeeded.
  if (actual.cBuffers < request.cBuffers || actual.cbBuffer < request.cbBuffer) return E_FAIL;
  return S_OK;
}

bool CTransInPlaceFilter::UsingDifferentAllocators() const {
  IMemAllocator* out = m_pOutput ? m_pOutput->PeekAllocator() : nullptr;
  if (!out) return false;  // nothing to copy into: delivery reports the missing connection
  // The same allocator on both sides means the sample can be written and delivered as it is.
  return m_pInput->PeekAllocator() != out;
}

IMediaSample* CTransInPlaceFilter::Copy(IMediaSample* source) {
  const AM_SAMPLE2_PROPERTIES* in = m_pInput->SampleProps();
  REFERENCE_TIME start = in->tStart, stop = in->tStop;
  IMediaSample* dest = nullptr;
  if (FAILED(m_pOutput->GetDeliveryBuffer(&dest, &start, &stop,
                                          deliveryBufferFlags(*in, m_bSampleSkipped))))
    return nullptr;

  BYTE* from = nullptr;
  BYTE* to = nullptr;
  const LONG length = source->GetActualDataLength();
  // A negative length, or one larger than the destination, drops the copy and releases the buffer;
  // 6000 bytes aimed at a 4096-byte buffer returns null.
  if (FAILED(source->GetPointer(&from)) || FAILED(dest->GetPointer(&to)) || length < 0 ||
      length > dest->GetSize()) {
    dest->Release();
    return nullptr;
  }
  if (length > 0) std::memcpy(to, from, static_cast<size_t>(length));

  IMediaSample2* dest2 = nullptr;
  if (SUCCEEDED(dest->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&dest2)))) {
    AM_SAMPLE2_PROPERTIES props{};
    // Every field, including the stream id, comes from the input, and lActual is the copied
    // length.
    dest2->GetProperties(sizeof(props), reinterpret_cast<BYTE*>(&props));
    props.dwTypeSpecificFlags = in->dwTypeSpecificFlags;
    props.dwSampleFlags = in->dwSampleFlags;
    props.lActual = length;
    props.tStart = in->tStart;
    props.tStop = in->tStop;
    props.dwStreamId = in->dwStreamId;
    // The media type pointer goes across only with the type-changed flag; otherwise null is
    // written.
    props.pMediaType = (in->dwSampleFlags & AM_SAMPLE_TYPECHANGED) ? in->pMediaType : nullptr;
    const HRESULT hr = dest2->SetProperties(sizeof(props), reinterpret_cast<BYTE*>(&props));
    dest2->Release();
    if (FAILED(hr)) {
      dest->Release();
      return nullptr;
    }
  } else {
    dest->SetActualDataLength(length);
    copySampleMarks(*in, &start, &stop, dest);
  }
  copyMediaTime(source, dest);
  return dest;
}

HRESULT CTransInPlaceFilter::Receive(IMediaSample* pSample) {
  // Non-media samples go downstream untouched, or are dropped with S_OK while the output is
  // unconnected.
  if (m_pInput->SampleProps()->dwStreamId != AM_STREAM_MEDIA)
    return m_pOutput->IsConnected() ? m_pOutput->Deliver(pSample) : S_OK;
  IMediaSample* work = pSample;
  const bool copied = UsingDifferentAllocators();
  if (copied) {
    work = Copy(pSample);
    // A failed copy, whatever its cause, is reported as E_UNEXPECTED.
    if (!work) return E_UNEXPECTED;
  }
  const HRESULT hr = deliverTransformed(Transform(work), m_pOutput, work, &m_bSampleSkipped);
  // Only the copy is released; the caller owns the reference to the input sample.
  if (copied) work->Release();
  return hr;
}
