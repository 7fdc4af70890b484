/*
 * A sink filter with one input pin that accepts a configurable set of media types and records
 * every sample it receives: a copy of the data, the timing, the flags and any media type change.
 * It also counts end-of-stream and flush calls and keeps the start time of each segment.
 * Configuration sits under the filter lock m_lock, which the pin also uses as its own lock.
 * Recordings, counters and held samples sit under the std::mutex m_recordLock. Callers can block
 * on the condition variable m_recorded until a given number of samples has arrived. Samples can be
 * held, which keeps their buffers out of the allocator until the filter goes inactive or is
 * destroyed.
 */
#include "dshow/graphsink.h"

#include <chrono>
#include <new>

namespace dshow {

// Class id of the graph's own sink; it is never registered.
static const CLSID kGraphSinkClsid = {
    0x9D4C2E71, 0x3B06, 0x4A8F, {0xB2, 0x7E, 0x61, 0x0F, 0x95, 0xC3, 0x2A, 0x48}};

// Keeps a back-pointer to the filter so the pin can read the sink's configuration and recordings
// directly.
GraphSinkPin::GraphSinkPin(GraphSink* filter, CCritSec* lock, HRESULT* phr)
  : CBaseInputPin("GraphSink input pin", filter, lock, phr, u"In"), m_pSink(filter) {}

HRESULT GraphSinkPin::CheckMediaType(const CMediaType* pmt) {
  if (!pmt) return E_POINTER;
  CAutoLock locker(m_pLock);
  // With no configured types, any type whose major type is set is accepted. Otherwise the types
  // are matched partially, so an entry that gives only a major type accepts every subtype of it.
  if (m_pSink->m_accepted.isEmpty()) return pmt->IsValid() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  for (const CMediaType& accepted : m_pSink->m_accepted)
    if (pmt->MatchesPartial(&accepted)) return S_OK;
  return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT GraphSinkPin::GetMediaType(int position, CMediaType* pmt) {
  if (!pmt) return E_POINTER;
  CAutoLock locker(m_pLock);
  if (position < 0) return E_INVALIDARG;
  // Running past the end returns VFW_S_NO_MORE_ITEMS, which ends enumeration; with an empty list,
  // position 0 already ends it.
  if (position >= m_pSink->m_accepted.size()) return VFW_S_NO_MORE_ITEMS;
  return pmt->Set(m_pSink->m_accepted.at(position));
}

STDMETHODIMP GraphSinkPin::GetAllocator(IMemAllocator** ppAllocator) {
  if (!ppAllocator) return E_POINTER;
  // Refusing makes an upstream pin such as GraphSourcePin fall back to an allocator of its own.
  if (m_pSink->m_refuseAllocator) {
    *ppAllocator = nullptr;
    return VFW_E_NO_ALLOCATOR;
  }
  return CBaseInputPin::GetAllocator(ppAllocator);
}

STDMETHODIMP GraphSinkPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) {
  if (!pProps) return E_POINTER;
  // Returns E_NOTIMPL until setAllocatorRequirements is called; GraphSourcePin::DecideAllocator
  // then keeps zeroed requirements.
  if (!m_pSink->m_hasRequirements) return E_NOTIMPL;
  *pProps = m_pSink->m_requirements;
  return S_OK;
}

STDMETHODIMP GraphSinkPin::Receive(IMediaSample* pSample) {
  const HRESULT hr = CBaseInputPin::Receive(pSample);
  // Only S_OK from the base class lets the sample be recorded and passed on; S_FALSE and failures
  // go straight back upstream.
  if (hr != S_OK) return hr;
  // The sample is recorded before the callback runs, so the callback already sees it counted. A
  // callback's result replaces m_receiveResult.
  if (m_pSink->m_recordSamples) m_pSink->record(pSample, m_SampleProps);
  if (m_pSink->m_callback) return m_pSink->m_callback(pSample, m_SampleProps);
  return m_pSink->m_receiveResult;
}

STDMETHODIMP GraphSinkPin::EndOfStream() {
  {
    std::lock_guard<std::mutex> locker(m_pSink->m_recordLock);
    ++m_pSink->m_endOfStreams;
  }
  // The notify also wakes waitForSamples, but its predicate checks only the sample count, so an
  // end of stream alone does not satisfy it.
  m_pSink->m_recorded.notify_all();
  // EC_COMPLETE is sent only while the filter is paused or running; a stopped pin just counts the
  // call.
  if (!IsStopped()) m_pSink->NotifyEvent(EC_COMPLETE, S_OK, 0);
  return S_OK;
}

STDMETHODIMP GraphSinkPin::BeginFlush() {
  {
    std::lock_guard<std::mutex> locker(m_pSink->m_recordLock);
    ++m_pSink->m_beginFlushes;
  }
  return CBaseInputPin::BeginFlush();
}

STDMETHODIMP GraphSinkPin::EndFlush() {
  {
    std::lock_guard<std::mutex> locker(m_pSink->m_recordLock);
    ++m_pSink->m_endFlushes;
  }
  return CBaseInputPin::EndFlush();
}

STDMETHODIMP GraphSinkPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  {
    std::lock_guard<std::mutex> locker(m_pSink->m_recordLock);
    // Only the start time is kept; the stop time and rate reach only the base class.
    m_pSink->m_segments.append(tStart);
  }
  return CBaseInputPin::NewSegment(tStart, tStop, dRate);
}

HRESULT GraphSinkPin::Inactive() {
  m_pSink->releaseHeldSamples();  // held buffers would keep the allocator from freeing
  return CBaseInputPin::Inactive();
}

GraphSink::GraphSink()
  : CBaseFilter("GraphSink", nullptr, &m_lock, kGraphSinkClsid), m_pin(this, &m_lock, nullptr) {}

// Held samples are released here as well, so their allocator can get them back even if the filter
// never went inactive.
GraphSink::~GraphSink() { releaseHeldSamples(); }

// The caller owns the single reference taken here. Returns nullptr if allocation fails.
GraphSink* GraphSink::create() {
  auto* sink = new (std::nothrow) GraphSink();
  if (sink) sink->NonDelegatingAddRef();
  return sink;
}

CBasePin* GraphSink::GetPin(int n) { return n == 0 ? &m_pin : nullptr; }

void GraphSink::setAcceptedTypes(const QVector<CMediaType>& types) {
  CAutoLock locker(&m_lock);
  m_accepted = types;
  // Bumps the pin's type version so media type enumerators created earlier can detect the change.
  m_pin.IncrementTypeVersion();
}

void GraphSink::setAllocatorRequirements(const ALLOCATOR_PROPERTIES& props) {
  CAutoLock locker(&m_lock);
  m_requirements = props;
  m_hasRequirements = true;
}

void GraphSink::setRefuseOwnAllocator(bool refuse) { m_refuseAllocator = refuse; }

// Affects only samples recorded after the call. Samples already held stay held until
// releaseHeldSamples.
void GraphSink::setHoldSamples(bool hold) { m_holdSamples = hold; }

void GraphSink::releaseHeldSamples() {
  // Swapping empties m_held in one step, so a concurrent record appends to a fresh list rather
  // than one being released.
  QVector<IMediaSample*> held;
  {
    std::lock_guard<std::mutex> locker(m_recordLock);
    held.swap(m_held);
  }
  for (IMediaSample* sample : held) sample->Release();  // outside the lock: wakes waiters
}

void GraphSink::setReceiveResult(HRESULT result) { m_receiveResult = result; }

void GraphSink::setRecordSamples(bool record) { m_recordSamples = record; }

void GraphSink::setSampleCallback(SampleCallback callback) {
  CAutoLock locker(&m_lock);
  m_callback = std::move(callback);
}

// The buffer address and size are recorded as they are; only the bytes up to the actual length are
// copied into data.
void GraphSink::record(IMediaSample* sample, const AM_SAMPLE2_PROPERTIES& props) {
  ReceivedSample received;
  BYTE* buffer = nullptr;
  sample->GetPointer(&buffer);
  received.buffer = buffer;
  received.bufferSize = sample->GetSize();
  const LONG length = sample->GetActualDataLength();
  // A null buffer or a zero length leaves data empty.
  if (buffer && length > 0)
    received.data = QByteArray(reinterpret_cast<const char*>(buffer), length);
  received.sampleFlags = props.dwSampleFlags;
  received.typeSpecificFlags = props.dwTypeSpecificFlags;
  received.streamId = props.dwStreamId;
  // hasTime and hasStop come from the flags, while start and stop are copied either way, so
  // readers must check the flags first.
  received.hasTime = (props.dwSampleFlags & AM_SAMPLE_TIMEVALID) != 0;
  received.hasStop = (props.dwSampleFlags & AM_SAMPLE_STOPVALID) != 0;
  received.start = props.tStart;
  received.stop = props.tStop;
  // True only when GetMediaTime returns S_OK; a CMediaSample without a media time returns
  // VFW_E_MEDIA_TIME_NOT_SET instead.
  received.hasMediaTime = sample->GetMediaTime(&received.mediaStart, &received.mediaStop) == S_OK;
  received.syncPoint = sample->IsSyncPoint() == S_OK;
  received.preroll = sample->IsPreroll() == S_OK;
  received.discontinuity = sample->IsDiscontinuity() == S_OK;
  if ((props.dwSampleFlags & AM_SAMPLE_TYPECHANGED) && props.pMediaType)
    received.mediaType.Set(*props.pMediaType);
  {
    std::lock_guard<std::mutex> locker(m_recordLock);
    m_samples.append(received);
    if (m_holdSamples) {
      // The extra reference keeps the sample checked out of its allocator after the sender
      // releases it, until releaseHeldSamples.
      sample->AddRef();
      m_held.append(sample);
    }
  }
  // Notified after the mutex is unlocked, so woken waiters do not block on it straight away.
  m_recorded.notify_all();
}

QVector<ReceivedSample> GraphSink::samples() const {
  std::lock_guard<std::mutex> locker(m_recordLock);
  // Returns a copy, so callers can iterate over it without holding the lock.
  return m_samples;
}

int GraphSink::sampleCount() const {
  std::lock_guard<std::mutex> locker(m_recordLock);
  return m_samples.size();
}

// Clears only the recorded samples; held samples, counters and segment starts are kept.
void GraphSink::clearSamples() {
  std::lock_guard<std::mutex> locker(m_recordLock);
  m_samples.clear();
}

bool GraphSink::waitForSamples(int count, int timeoutMs) const {
  std::unique_lock<std::mutex> locker(m_recordLock);
  // The predicate is checked before waiting, so a count that is already reached returns true at
  // once. A false result means the timeout passed first.
  return m_recorded.wait_for(locker, std::chrono::milliseconds(timeoutMs),
                             [&] { return m_samples.size() >= count; });
}

int GraphSink::endOfStreamCount() const {
  std::lock_guard<std::mutex> locker(m_recordLock);
  return m_endOfStreams;
}

int GraphSink::beginFlushCount() const {
  std::lock_guard<std::mutex> locker(m_recordLock);
  return m_beginFlushes;
}

int GraphSink::endFlushCount() const {
  std::lock_guard<std::mutex> locker(m_recordLock);
  return m_endFlushes;
}

QVector<REFERENCE_TIME> GraphSink::segmentStarts() const {
  std::lock_guard<std::mutex> locker(m_recordLock);
  return m_segments;
}

}  // namespace dshow
