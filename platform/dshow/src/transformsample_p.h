// Private helpers shared by the copying and the in-place transform filters:
// making their pins, carrying an input sample's marks onto an output buffer
// and acting on Transform's answer.
#pragma once

#include "dshow/interfaces.h"
#include "dshow/transformoutputpin.h"

#include <new>

namespace dshow {
namespace detail {

// A pin made without throwing; null when out of memory or when its
// constructor reports a failure.
template <class Pin, class Filter>
Pin* newPin(const char* objectName, Filter* filter, LPCWSTR pinName) {
  HRESULT hr = S_OK;
  Pin* pin = new (std::nothrow) Pin(objectName, filter, &hr, pinName);
  if (pin && FAILED(hr)) {
    delete pin;
    return nullptr;
  }
  return pin;
}

// GetDeliveryBuffer flags for an output buffer that follows the input sample.
inline DWORD deliveryBufferFlags(const AM_SAMPLE2_PROPERTIES& in, bool previousSkipped) {
  DWORD flags = previousSkipped ? AM_GBF_PREVFRAMESKIPPED : 0;
  if (!(in.dwSampleFlags & AM_SAMPLE_SPLICEPOINT)) flags |= AM_GBF_NOTASYNCPOINT;
  return flags;
}

// For samples without IMediaSample2: the input's times (start and stop as
// passed to GetDeliveryBuffer) and its sync point, discontinuity and preroll
// marks, through the plain setters.
inline void copySampleMarks(const AM_SAMPLE2_PROPERTIES& in, REFERENCE_TIME* start,
                            REFERENCE_TIME* stop, IMediaSample* out) {
  if (in.dwSampleFlags & AM_SAMPLE_TIMEVALID)
    out->SetTime(start, (in.dwSampleFlags & AM_SAMPLE_STOPVALID) ? stop : nullptr);
  out->SetSyncPoint((in.dwSampleFlags & AM_SAMPLE_SPLICEPOINT) != 0);
  out->SetDiscontinuity((in.dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY) != 0);
  out->SetPreroll((in.dwSampleFlags & AM_SAMPLE_PREROLL) != 0);
}

// The source's media time, when it has one.
inline void copyMediaTime(IMediaSample* source, IMediaSample* dest) {
  LONGLONG mediaStart = 0, mediaEnd = 0;
  if (source->GetMediaTime(&mediaStart, &mediaEnd) == S_OK)
    dest->SetMediaTime(&mediaStart, &mediaEnd);
}

// Acts on Transform's answer: S_OK delivers the sample, S_FALSE drops it and
// counts as success; either sets whether the next buffer follows a skipped
// frame. A failure is returned as it is.
inline HRESULT deliverTransformed(HRESULT transformResult, CTransformOutputPin* output,
                                  IMediaSample* sample, bool* sampleSkipped) {
  if (transformResult == S_OK) {
    const HRESULT hr = output->Deliver(sample);
    *sampleSkipped = false;
    return hr;
  }
  if (transformResult == S_FALSE) {
    *sampleSkipped = true;
    return S_OK;
  }
  return transformResult;
}

}  // namespace detail
}  // namespace dshow
