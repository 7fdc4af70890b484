/*
 * Implements the push-source filter that the host drives through IFrameFeed. DeliverSample runs
 * under the filter lock. It asks rate control for 0, 1 or 2 copies of the frame and copies each
 * into a buffer from the output pin's allocator, with its data, flags, times and extended
 * properties. It may restamp the copies from the filter's system clock, then delivers them
 * downstream on the caller's thread. Last, it compares the delivered count with the frames the
 * clock says are due, which sets the next frame's copy count. The pin forwards type checks and
 * buffer sizing here, and Stop clears the restamp bases and the count so each run starts fresh.
 */
#include "FrameFeedFilter.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "FrameFeedPin.h"

namespace {

// DecideBufferSize raises the requested buffer count to at least this, so a request for 4 buffers
// becomes 12.
constexpr LONG kMinBuffers = 12;
// A fixed sample size at least this large replaces the size worked out from the bitmap header.
constexpr ULONG kLargeSampleSize = 100000;
// Only the part of AM_SAMPLE2_PROPERTIES before pMediaType is read or written, so the properties
// calls here never touch a sample's media type pointer.
constexpr DWORD kPropertiesSize = offsetof(AM_SAMPLE2_PROPERTIES, pMediaType);

// Bytes of the bitmap a video format block describes, 0 for other blocks.
int64_t bitmapSize(const CMediaType& mt) {
  const BITMAPINFOHEADER* header = nullptr;
  const GUID& format = *mt.FormatType();
  // A type without a format block gives 0 before any header is looked at.
  if (!mt.Format()) return 0;
  // Each header is read only when the block is long enough to hold it; MPEG2VIDEOINFO only needs
  // to reach its sequence header.
  if (format == FORMAT_VideoInfo && mt.FormatLength() >= sizeof(VIDEOINFOHEADER))
    header = &reinterpret_cast<const VIDEOINFOHEADER*>(mt.Format())->bmiHeader;
  else if (format == FORMAT_VideoInfo2 && mt.FormatLength() >= sizeof(VIDEOINFOHEADER2))
    header = &reinterpret_cast<const VIDEOINFOHEADER2*>(mt.Format())->bmiHeader;
  else if (format == FORMAT_MPEG2Video &&
           mt.FormatLength() >= offsetof(MPEG2VIDEOINFO, dwSequenceHeader))
    header = &reinterpret_cast<const MPEG2VIDEOINFO*>(mt.Format())->hdr.bmiHeader;
  if (!header) return 0;
  const int64_t width = header->biWidth;
  // The sign of the height only marks top-down or bottom-up rows, so only its size counts.
  const int64_t height = std::llabs(header->biHeight);
  // Rows are padded to 4 bytes: 641 pixels at 24 bits is 15,384 bits, rounded up to 481 words of
  // 32 bits or 1,924 bytes, and 480 rows give 923,520.
  const int64_t size = height * ((width * header->biBitCount + 31) / 32 * 4);
  // A bit count of 0 makes the size 0, so 4 bytes per pixel is assumed instead.
  return size != 0 ? size : width * height * 4;
}

// The three flags of a sample, copied one by one; E_UNEXPECTED when the
// source answers neither S_OK nor S_FALSE.
HRESULT copyFlags(IMediaSample* in, IMediaSample* out) {
  // Getter and setter member pointers let the three flags share one loop.
  struct Flag {
    HRESULT (IMediaSample::*get)();
    HRESULT (IMediaSample::*set)(BOOL);
  };
  const Flag flags[] = {{&IMediaSample::IsSyncPoint, &IMediaSample::SetSyncPoint},
                        {&IMediaSample::IsPreroll, &IMediaSample::SetPreroll},
                        {&IMediaSample::IsDiscontinuity, &IMediaSample::SetDiscontinuity}};
  for (const Flag& flag : flags) {
    const HRESULT hr = (in->*flag.get)();
    // Flags handled before a failing one stay set on out.
    if (hr != S_OK && hr != S_FALSE) return E_UNEXPECTED;
    (out->*flag.set)(hr == S_OK);
  }
  return S_OK;
}

void copyTimes(IMediaSample* in, IMediaSample* out) {
  LONGLONG mediaStart = 0, mediaStop = 0;
  // Media times are copied only when the source has them.
  if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK) out->SetMediaTime(&mediaStart, &mediaStop);
  REFERENCE_TIME start = 0, stop = 0;
  const HRESULT hr = in->GetTime(&start, &stop);
  // A source with only a start time gives VFW_S_NO_STOP_TIME, and only the start is set on out.
  if (hr == S_OK)
    out->SetTime(&start, &stop);
  else if (hr == VFW_S_NO_STOP_TIME)
    out->SetTime(&start, nullptr);
}

// Returns a reference the caller must Release, or null when the sample lacks IMediaSample2.
IMediaSample2* extended(IMediaSample* sample) {
  IMediaSample2* sample2 = nullptr;
  if (FAILED(sample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&sample2))))
    return nullptr;
  return sample2;
}

}  // namespace

CUnknown* CFrameFeedFilter::CreateInstance(IUnknown* outer, HRESULT* phr) {
  auto* filter = new (std::nothrow) CFrameFeedFilter(outer, phr);
  if (!filter) {
    if (phr) *phr = E_OUTOFMEMORY;
    return nullptr;
  }
  // With nothrow the pin may be null; a filter without its pin is deleted rather than returned.
  if (!filter->m_pin) {
    delete filter;
    if (phr) *phr = E_OUTOFMEMORY;
    return nullptr;
  }
  return filter;
}

CFrameFeedFilter::CFrameFeedFilter(IUnknown* outer, HRESULT* phr)
  : CBaseFilter("Nimbrel Source Filter", outer, &m_lock, CLSID_NimSource) {
  // The pin is given the filter lock, so pin negotiation and filter state share m_lock.
  m_pin.reset(new (std::nothrow) CFrameFeedPin(this, &m_lock, phr));
  // If the clock cannot be made, m_clock stays null and stamp and decideRate read a time of 0; the
  // QueryInterface reference is the one the destructor releases.
  CUnknown* clock = CSystemClock::CreateInstance(nullptr, phr);
  if (clock)
    clock->NonDelegatingQueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&m_clock));
}

CFrameFeedFilter::~CFrameFeedFilter() {
  if (m_clock) m_clock->Release();
}

STDMETHODIMP CFrameFeedFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IFrameFeed) return GetInterface(static_cast<IFrameFeed*>(this), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CFrameFeedFilter::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

STDMETHODIMP CFrameFeedFilter::Stop() {
  CAutoLock locker(&m_lock);
  // MAX_TIME marks both bases unset, so stamp rebases on the first frame of the next run.
  m_lastClockTime = MAX_TIME;
  m_lastStamp = MAX_TIME;
  m_delivered = 0;
  m_elapsed = 0;
  m_sendTwiceNext = FALSE;
  m_dropNext = FALSE;
  return CBaseFilter::Stop();
}

// --- Pin operations ----------------------------------------------------------

HRESULT CFrameFeedFilter::CheckMediaType(const CMediaType* mt) {
  if (!mt) return E_POINTER;
  CAutoLock locker(&m_typeLock);
  // Only a type equal to the one last set through SetMediaType is accepted.
  return *mt == m_offered ? S_OK : E_FAIL;
}

HRESULT CFrameFeedFilter::GetMediaType(int position, CMediaType* mt) {
  if (!mt) return E_POINTER;
  CAutoLock locker(&m_typeLock);
  if (position != 0) return E_INVALIDARG;
  return mt->Set(m_offered);
}

HRESULT CFrameFeedFilter::DecideBufferSize(IMemAllocator* allocator,
                                           ALLOCATOR_PROPERTIES* request) {
  if (!allocator || !request) return E_POINTER;
  // Filter lock first, then the type lock, which is released before the allocator is called.
  CAutoLock locker(&m_lock);
  CMediaType offered;
  {
    CAutoLock typeLocker(&m_typeLock);
    offered = m_offered;
  }
  // For example, 640x480 RGB24 gives 921,600 bytes; a fixed sample size of 921,600 is large enough
  // to replace it, and a request of 0 leaves it as it is.
  int64_t size = bitmapSize(offered);
  if (offered.IsFixedSize() && offered.GetSampleSize() >= kLargeSampleSize)
    size = offered.GetSampleSize();
  size = std::max<int64_t>(size, request->cbBuffer);
  // A size that does not fit a LONG is refused rather than cut.
  if (size > LONG_MAX) return E_FAIL;
  ALLOCATOR_PROPERTIES wanted = *request;
  wanted.cBuffers = std::max(request->cBuffers, kMinBuffers);
  wanted.cbBuffer = static_cast<LONG>(size);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(&wanted, &actual);
  if (FAILED(hr)) return hr;
  // The allocator may grant less; buffers smaller than asked are refused, while fewer buffers are
  // accepted.
  return actual.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK;
}

// --- IFrameFeed --------------------------------------------------------------

STDMETHODIMP CFrameFeedFilter::SetMediaType(const AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  CAutoLock locker(&m_typeLock);
  // Only the type lock is taken, so the offered type can change while frames are being delivered.
  return m_offered.Set(*mt);
}

STDMETHODIMP CFrameFeedFilter::DeliverSample(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  CAutoLock locker(&m_lock);
  // Frames that arrive while paused or stopped are dropped but reported as S_OK.
  if (m_State != State_Running) return S_OK;
  // A count of 0 drops this frame, yet decideRate still runs afterwards.
  const int count = copiesOfNextFrame();
  IMediaSample* copies[2] = {nullptr, nullptr};
  HRESULT hr = S_OK;
  // Copying stops at the first failure; later entries stay null.
  for (int i = 0; i < count && SUCCEEDED(hr); ++i) hr = makeCopy(sample, &copies[i]);
  // Restamping needs every copy made, and there must be at least one.
  if (SUCCEEDED(hr) && m_restamp && count > 0) stamp(copies, count);
  for (int i = 0; i < count && SUCCEEDED(hr); ++i) {
    hr = m_pin->Deliver(copies[i]);
    // Each delivered copy counts, so a frame sent twice adds 2 to the total rate control compares.
    if (SUCCEEDED(hr)) ++m_delivered;
  }
  // Every copy made is released here, delivered or not.
  for (IMediaSample* copy : copies)
    if (copy) copy->Release();
  if (FAILED(hr)) return hr;
  if (m_rateControl) decideRate();
  return S_OK;
}

STDMETHODIMP CFrameFeedFilter::SetTimestampMode(BOOL restamp, BOOL startAtZero) {
  CAutoLock locker(&m_lock);
  m_restamp = restamp;
  m_startAtZero = startAtZero;
  return S_OK;
}

STDMETHODIMP CFrameFeedFilter::EnableRateControl(BOOL on) {
  CAutoLock locker(&m_lock);
  m_rateControl = on;
  return S_OK;
}

STDMETHODIMP CFrameFeedFilter::GetFrameRate(double* rate) {
  if (!rate) return E_POINTER;
  CAutoLock locker(&m_lock);
  *rate = m_frameRate;
  return S_OK;
}

STDMETHODIMP CFrameFeedFilter::SetFrameRate(double rate) {
  // Below one frame per second the whole rate would be 0, above 1e7 the
  // duration would be 0: both would later divide by zero.
  if (!(rate >= 1.0 && rate <= 1e7)) return S_OK;
  CAutoLock locker(&m_lock);
  // The rate is truncated: 29.97 becomes 29, so each frame lasts 10,000,000 / 29 = 344,827 units.
  m_frameRate = static_cast<int>(rate);
  m_frameDuration = UNITS / m_frameRate;
  return S_OK;
}

// --- Delivery steps (lock held) ----------------------------------------------

int CFrameFeedFilter::copiesOfNextFrame() const {
  if (!m_rateControl) return 1;
  // Sending twice wins over dropping; rate control off always gives one copy.
  if (m_sendTwiceNext) return 2;
  if (m_dropNext) return 0;
  return 1;
}

HRESULT CFrameFeedFilter::makeCopy(IMediaSample* in, IMediaSample** copy) {
  // With AM_GBF_NOWAIT a busy allocator fails at once, and DeliverSample returns that failure
  // instead of blocking the caller.
  HRESULT hr = m_pin->GetDeliveryBuffer(copy, nullptr, nullptr, AM_GBF_NOWAIT);
  if (FAILED(hr)) return hr;
  IMediaSample* out = *copy;
  IMediaSample2* out2 = extended(out);
  AM_SAMPLE2_PROPERTIES props{};
  if (out2) {
    out2->GetProperties(kPropertiesSize, reinterpret_cast<BYTE*>(&props));
    props.dwTypeSpecificFlags = 0;
    // The buffer's leftover properties from earlier use are cleared, except the type-changed flag,
    // so a pending type change survives.
    props.dwSampleFlags &= AM_SAMPLE_TYPECHANGED;
    props.tStart = 0;
    props.tStop = 0;
    out2->SetProperties(kPropertiesSize, reinterpret_cast<const BYTE*>(&props));
  } else {
    LONGLONG mediaStart = 0, mediaStop = 0;
    if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK)
      out->SetMediaTime(&mediaStart, &mediaStop);
  }

  // A frame longer than the delivery buffer is refused, never cut or
  // written past the buffer.
  const LONG length = in->GetActualDataLength();
  BYTE* source = nullptr;
  BYTE* target = nullptr;
  // A negative length is refused as well.
  if (length < 0 || length > out->GetSize())
    hr = VFW_E_BUFFER_OVERFLOW;
  else if (FAILED(in->GetPointer(&source)) || FAILED(out->GetPointer(&target)) || !source ||
           !target)
    hr = E_UNEXPECTED;
  if (SUCCEEDED(hr)) {
    std::memcpy(target, source, static_cast<size_t>(length));
    hr = out->SetActualDataLength(length);
  }
  // Flags and times are copied only after the data is in place.
  if (SUCCEEDED(hr)) hr = copyFlags(in, out);
  if (SUCCEEDED(hr)) copyTimes(in, out);

  // The source's extended properties are read only when everything before them succeeded.
  IMediaSample2* in2 = SUCCEEDED(hr) ? extended(in) : nullptr;
  AM_SAMPLE2_PROPERTIES inProps{};
  if (in2 && out2 &&
      SUCCEEDED(in2->GetProperties(kPropertiesSize, reinterpret_cast<BYTE*>(&inProps))) &&
      SUCCEEDED(out2->GetProperties(kPropertiesSize, reinterpret_cast<BYTE*>(&props)))) {
    // The output keeps its own type-changed bit and takes every other sample flag from the source.
    props.dwSampleFlags = (props.dwSampleFlags & AM_SAMPLE_TYPECHANGED) |
                          (inProps.dwSampleFlags & ~AM_SAMPLE_TYPECHANGED);
    props.dwTypeSpecificFlags = inProps.dwTypeSpecificFlags;
    // These times replace the ones copyTimes set; stamp replaces them again when restamping is on.
    props.tStart = inProps.tStart;
    props.tStop = inProps.tStop;
    out2->SetProperties(kPropertiesSize, reinterpret_cast<const BYTE*>(&props));
  }
  if (in2) in2->Release();
  if (out2) out2->Release();
  return hr;
}

// One copy lasts the real time since the previous frame; two copies split
// it in halves. The first frame after a reset starts at 0 (or at the clock
// time) and lasts one frame duration.
void CFrameFeedFilter::stamp(IMediaSample** copies, int count) {
  REFERENCE_TIME now = 0;
  if (m_clock) m_clock->GetTime(&now);
  // On the first frame the previous one is placed one frame duration back, so the first interval
  // is one frame duration.
  if (m_lastClockTime == MAX_TIME) m_lastClockTime = now - m_frameDuration;
  if (m_lastStamp == MAX_TIME)
    m_lastStamp = m_startAtZero ? -m_frameDuration : now - m_frameDuration;
  const REFERENCE_TIME interval = now - m_lastClockTime;
  // A frame 400,000 units after one stamped at 0 runs from 400,000 to 800,000.
  REFERENCE_TIME start = m_lastStamp + interval;
  if (count == 1) {
    REFERENCE_TIME stop = start + interval;
    copies[0]->SetTime(&start, &stop);
  } else {
    // An odd interval loses one unit: 400,001 gives two halves of 200,000.
    const REFERENCE_TIME half = interval / 2;
    REFERENCE_TIME middle = start + half;
    REFERENCE_TIME end = start + 2 * half;
    copies[0]->SetTime(&start, &middle);
    copies[1]->SetTime(&middle, &end);
  }
  // The base is the start of this frame's first copy, not its end.
  m_lastStamp = start;
  m_lastClockTime = now;
}

void CFrameFeedFilter::decideRate() {
  REFERENCE_TIME now = 0;
  if (m_clock) m_clock->GetTime(&now);
  // m_tStart is the base filter's run start, so this is stream time since Run.
  m_elapsed = now - m_tStart;
  const LONGLONG expected = m_elapsed / m_frameDuration;
  // For example, 1,000,000 units at 333,333 per frame expect 3: with 2 delivered the next frame
  // goes twice, with 4 it is dropped.
  m_sendTwiceNext = m_delivered < expected;
  m_dropNext = m_delivered > expected;
}
