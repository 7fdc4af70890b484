/*
 * A source filter with one output pin that offers a configurable list of media types and pushes
 * caller-supplied bytes downstream as samples. During connection the pin tries the downstream
 * allocator first and then one of its own. It sizes buffers from the downstream request merged
 * with the values given to setBufferRequest. pushFrame goes through getBuffer, copies the bytes,
 * sets the length, applies the timing and flags, then delivers and releases the sample. The media
 * types are guarded by m_typesLock; the buffer settings and read-only flag are guarded by the
 * filter lock m_lock, which is also the pin's lock.
 */
#include "dshow/graphsource.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace dshow {

// Class id of the graph's own source; it is never registered.
static const CLSID kGraphSourceClsid = {
    0x5B1B0D43, 0x7C8E, 0x4F3A, {0x9E, 0x51, 0x2D, 0x6A, 0x0C, 0x4B, 0x73, 0x10}};

// Keeps a back-pointer to the filter so the pin can read its types and buffer settings.
GraphSourcePin::GraphSourcePin(GraphSource* filter, CCritSec* lock, HRESULT* phr)
  : CBaseOutputPin("GraphSource output pin", filter, lock, phr, u"Out"), m_pSource(filter) {}

HRESULT GraphSourcePin::CheckMediaType(const CMediaType* pmt) {
  if (!pmt) return E_POINTER;
  CAutoLock locker(&m_pSource->m_typesLock);
  // Requires an exact match under operator==, unlike GraphSink's partial match. A type that
  // differs only in subtype is refused, while one that differs only in sample size is accepted.
  for (const CMediaType& type : m_pSource->m_types)
    if (type == *pmt) return S_OK;
  return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT GraphSourcePin::GetMediaType(int position, CMediaType* pmt) {
  if (!pmt) return E_POINTER;
  CAutoLock locker(&m_pSource->m_typesLock);
  if (position < 0) return E_INVALIDARG;
  if (position >= m_pSource->m_types.size()) return VFW_S_NO_MORE_ITEMS;
  return pmt->Set(m_pSource->m_types.at(position));
}

// Count and alignment are each the larger of downstream's request and the configured value. The
// size is the configured size, or else the connected type's fixed sample size, and never below 1.
// For example, downstream asks for 1 buffer of 0 bytes at alignment 1, setBufferRequest(4, 0, 16)
// was called, and the type is fixed at 1000 bytes: the request becomes 4 buffers of 1000 bytes at
// alignment 16.
HRESULT GraphSourcePin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  if (!pAlloc || !pProps) return E_POINTER;
  CAutoLock locker(m_pLock);
  ALLOCATOR_PROPERTIES request = *pProps;
  const LONG size = m_pSource->m_bufferSize > 0 ? m_pSource->m_bufferSize
                                                : static_cast<LONG>(m_mt.GetSampleSize());
  request.cBuffers = std::max(request.cBuffers, m_pSource->m_bufferCount);
  request.cbBuffer = std::max<LONG>(std::max(request.cbBuffer, size), 1);
  request.cbAlign = std::max(request.cbAlign, m_pSource->m_bufferAlign);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = pAlloc->SetProperties(&request, &actual);
  if (FAILED(hr)) return hr;
  // An allocator that grants fewer or smaller buffers counts as a failure, so DecideAllocator
  // moves on to its next choice.
  if (actual.cBuffers < request.cBuffers || actual.cbBuffer < request.cbBuffer) return E_FAIL;
  return S_OK;
}

HRESULT GraphSourcePin::DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) {
  if (!pPin || !ppAlloc) return E_POINTER;
  const BOOL readOnly = m_pSource->m_readOnly ? TRUE : FALSE;
  ALLOCATOR_PROPERTIES required{};
  // The result is ignored; if the input pin does not fill the structure, the zeroed requirements
  // stand, and an alignment of 0 is raised to 1.
  pPin->GetAllocatorRequirements(&required);
  if (required.cbAlign == 0) required.cbAlign = 1;
  HRESULT hr = E_FAIL;
  // Downstream's allocator first, then one of our own.
  for (int attempt = 0; attempt < 2; ++attempt) {
    *ppAlloc = nullptr;
    // Attempt 0 takes downstream's allocator; attempt 1 creates one of our own through
    // InitAllocator. If both fail, the last failure is returned.
    hr = attempt == 0 ? pPin->GetAllocator(ppAlloc) : InitAllocator(ppAlloc);
    if (SUCCEEDED(hr)) {
      ALLOCATOR_PROPERTIES props = required;
      hr = DecideBufferSize(*ppAlloc, &props);
      // Tells downstream which allocator was chosen and whether its buffers are read-only; a
      // failure here also moves on to the next attempt.
      if (SUCCEEDED(hr)) hr = pPin->NotifyAllocator(*ppAlloc, readOnly);
      if (SUCCEEDED(hr)) return S_OK;
    }
    // A rejected allocator is released, so a failed call returns with *ppAlloc null.
    if (*ppAlloc) {
      (*ppAlloc)->Release();
      *ppAlloc = nullptr;
    }
  }
  return hr;
}

GraphSource::GraphSource()
  : CBaseFilter("GraphSource", nullptr, &m_lock, kGraphSourceClsid),
    m_pin(this, &m_lock, nullptr) {}

GraphSource* GraphSource::create() {
  auto* source = new (std::nothrow) GraphSource();
  // The caller owns the single reference taken here. Returns nullptr if allocation fails.
  if (source) source->NonDelegatingAddRef();
  return source;
}

CBasePin* GraphSource::GetPin(int n) { return n == 0 ? &m_pin : nullptr; }

void GraphSource::setMediaTypes(const QVector<CMediaType>& types) {
  CAutoLock locker(&m_typesLock);
  m_types = types;
  // Bumps the pin's type version so media type enumerators created earlier can detect the change.
  m_pin.IncrementTypeVersion();
}

// A size of zero or less means the media type's sample size is used. Count and alignment can only
// raise downstream's request, never lower it. The values apply at the next allocator decision.
void GraphSource::setBufferRequest(LONG count, LONG size, LONG align) {
  CAutoLock locker(&m_lock);
  m_bufferCount = count;
  m_bufferSize = size;
  m_bufferAlign = align;
}

void GraphSource::setReadOnlyBuffers(bool readOnly) {
  CAutoLock locker(&m_lock);
  m_readOnly = readOnly;
}

HRESULT GraphSource::getBuffer(IMediaSample** sample, DWORD flags) {
  // The flags are passed through unchanged, with no start or stop times given to the allocator.
  return m_pin.GetDeliveryBuffer(sample, nullptr, nullptr, flags);
}

HRESULT GraphSource::deliver(IMediaSample* sample) { return m_pin.Deliver(sample); }

HRESULT GraphSource::deliverEndOfStream() { return m_pin.DeliverEndOfStream(); }

namespace {

// Reads, modifies and writes back the whole AM_SAMPLE2_PROPERTIES, so flags that applyProperties
// already set survive. The sample's own media type pointer also comes back unchanged, so
// CMediaSample keeps its copy rather than making a new one. timeDiscontinuity can only add its
// flag here, never clear it.
HRESULT applyExtendedProperties(IMediaSample* sample, const FrameProperties& props) {
  IMediaSample2* sample2 = nullptr;
  if (FAILED(sample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&sample2))))
    return S_OK;  // a plain sample carries no extended properties
  AM_SAMPLE2_PROPERTIES extended{};
  HRESULT hr = sample2->GetProperties(sizeof(extended), reinterpret_cast<BYTE*>(&extended));
  if (SUCCEEDED(hr)) {
    extended.dwTypeSpecificFlags = props.typeSpecificFlags;
    extended.dwStreamId = props.streamId;
    if (props.timeDiscontinuity) extended.dwSampleFlags |= AM_SAMPLE_TIMEDISCONTINUITY;
    hr = sample2->SetProperties(sizeof(extended), reinterpret_cast<BYTE*>(&extended));
  }
  sample2->Release();
  return hr;
}

HRESULT applyProperties(IMediaSample* sample, const FrameProperties& props) {
  REFERENCE_TIME start = props.start, stop = props.stop;
  // The stop time is passed only when both hasTime and hasStop are set. With a start of 1000 and
  // no stop, a CMediaSample later reports 1000 to 1001 with VFW_S_NO_STOP_TIME.
  sample->SetTime(props.hasTime ? &start : nullptr,
                  props.hasTime && props.hasStop ? &stop : nullptr);
  LONGLONG mediaStart = props.mediaStart, mediaStop = props.mediaStop;
  sample->SetMediaTime(props.hasMediaTime ? &mediaStart : nullptr,
                       props.hasMediaTime ? &mediaStop : nullptr);
  // The results of the timing and flag setters are ignored; only a failed media type copy stops
  // the frame.
  sample->SetSyncPoint(props.syncPoint);
  sample->SetPreroll(props.preroll);
  sample->SetDiscontinuity(props.discontinuity);
  // With no mediaType the sample keeps whatever type it carries; a CMediaSample drops its type
  // when it is released back to the allocator.
  if (props.mediaType) {
    const HRESULT hr = sample->SetMediaType(const_cast<AM_MEDIA_TYPE*>(props.mediaType));
    if (FAILED(hr)) return hr;
  }
  // Runs last so that it reads back the flags set above.
  return applyExtendedProperties(sample, props);
}

}  // namespace

HRESULT GraphSource::pushFrame(const QByteArray& data, const FrameProperties& props,
                               DWORD getBufferFlags) {
  IMediaSample* sample = nullptr;
  HRESULT hr = getBuffer(&sample, getBufferFlags);
  if (FAILED(hr)) return hr;
  BYTE* buffer = nullptr;
  hr = sample->GetPointer(&buffer);
  // For example, 5000 bytes into a 4096-byte buffer gives VFW_E_BUFFER_OVERFLOW without copying,
  // and the sample is still released below.
  if (SUCCEEDED(hr) && data.size() > sample->GetSize()) hr = VFW_E_BUFFER_OVERFLOW;
  if (SUCCEEDED(hr)) {
    // Empty data skips memcpy and sets the actual length to 0.
    if (!data.isEmpty()) std::memcpy(buffer, data.constData(), static_cast<size_t>(data.size()));
    hr = sample->SetActualDataLength(data.size());
  }
  if (SUCCEEDED(hr)) hr = applyProperties(sample, props);
  if (SUCCEEDED(hr)) hr = deliver(sample);
  // Dropped on every path once getBuffer succeeded. A downstream pin that wants to keep the sample
  // must AddRef it, as GraphSink does when holding samples.
  sample->Release();
  return hr;
}

}  // namespace dshow
