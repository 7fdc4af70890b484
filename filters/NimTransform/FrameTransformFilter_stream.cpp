// Per-frame work of the transform filter: Receive and Transform.
#include <cstdlib>

#include "BlockCopy.h"
#include "FrameConverter.h"
#include "FrameTransformFilter.h"
#include "MediaKinds.h"
#include "Orientation.h"
#include "Rotation.h"

namespace {

constexpr REFERENCE_TIME kDefaultFrameTime = 333333;

}  // namespace

HRESULT CFrameTransformFilter::Receive(IMediaSample* pSample) {
  if (m_pInput->SampleProps()->dwStreamId != AM_STREAM_MEDIA) return m_pOutput->Deliver(pSample);
  if (!m_deliver) {
    postFrameEvent();
    storeUnturnedFrame(pSample);
    return S_OK;
  }
  IMediaSample* out = nullptr;
  HRESULT hr = InitializeOutputSample(pSample, &out);
  if (FAILED(hr)) return hr;
  hr = Transform(pSample, out);
  postFrameEvent();
  if (hr == S_OK) {
    hr = m_pOutput->Deliver(out);
  } else if (hr == S_FALSE) {
    hr = S_OK;  // the frame is dropped; streaming goes on
  }
  out->Release();
  return hr;
}

HRESULT CFrameTransformFilter::Transform(IMediaSample* pIn, IMediaSample* pOut) {
  HRESULT hr = adoptOutputTypeChange(pOut);
  if (FAILED(hr)) return hr;
  BYTE* source = nullptr;
  BYTE* target = nullptr;
  if (FAILED(pIn->GetPointer(&source)) || !source || FAILED(pOut->GetPointer(&target)) || !target)
    return S_FALSE;
  // A frame of another size than the negotiated one is dropped, never
  // converted from or into memory it does not fill.
  const LONG length = pIn->GetActualDataLength();
  const uint32_t expected = static_cast<uint32_t>(m_inHeight) *
                            static_cast<uint32_t>(nim::PaddedStride(m_inWidth, m_inBits));
  if (static_cast<uint32_t>(length) != expected ||
      static_cast<size_t>(length) < nim::FrameSize(m_inKind, m_inWidth, m_inHeight))
    return S_FALSE;

  int rotation = 0, mode = 0;
  {
    CAutoLock locker(&m_settingsLock);
    rotation = m_rotation;
    mode = m_mirrorFlipMode;
  }
  // Only YUY2 frames are turned; every other kind keeps its size.
  const bool turned = m_inKind == nim::FRAME_YUY2 && (rotation == 90 || rotation == 270);
  const int frameWidth = turned ? m_inHeight : m_inWidth;
  const int frameHeight = turned ? m_inWidth : m_inHeight;
  if (!fitOutputTo(pOut, frameWidth, frameHeight)) return S_FALSE;

  if (m_inKind == nim::FRAME_YUY2) {
    if (!orientYuy2(source, length, pIn->GetSize(), rotation, mode)) return S_FALSE;
    runGroup(m_groups[2], pIn, frameWidth, frameHeight);
    runGroup(m_groups[0], pIn, frameWidth, frameHeight);
    storeFrame(pIn, frameWidth, frameHeight, 0);
    passToSink(pIn, turned);
    runGroup(m_groups[1], pIn, frameWidth, frameHeight);
  } else if (m_inKind == nim::FRAME_UYVY) {
    if (rotation == 0 && mode != 0)
      nim::OrientPacked422(source, nim::PaddedStride(m_inWidth, 16), m_inWidth, m_inHeight, mode,
                           nim::kUyvyOrder);
    storeFrame(pIn, frameWidth, frameHeight, 0);
  } else {
    storeFrame(pIn, frameWidth, frameHeight, 0);
  }

  copySampleProperties(pIn, pOut);

  const int outRows = std::abs(m_outHeight);
  const LONG outLength = outRows * nim::PaddedStride(m_outWidth, m_outBits);
  const size_t outNeeded = nim::FrameSize(m_outKind, m_outWidth, outRows);
  if (outLength > pOut->GetSize() || outNeeded > static_cast<size_t>(pOut->GetSize()))
    return S_FALSE;
  nim::VexloHandOver handOver{m_vexlo.convert(), &m_conversionBuffer, static_cast<size_t>(length)};
  nim::ConvertFrame(m_inKind, m_outKind, source, target, frameWidth, frameHeight, m_inBits,
                    m_outWidth, m_outHeight, m_outBits, m_vexlo.isLoaded() ? &handOver : nullptr);
  pOut->SetActualDataLength(outLength);
  stampOutput(pOut);
  return S_OK;
}

// The output connection describes frames of one size. A frame of another
// size (the rotation changed while streaming) leaves with the output type
// changed on its sample when downstream accepts that type and the buffer
// holds it; otherwise it is dropped, never converted into the old size.
bool CFrameTransformFilter::fitOutputTo(IMediaSample* out, int width, int height) {
  if (width == m_outWidth && height == std::abs(m_outHeight)) return true;
  IPin* peer = m_pOutput->GetConnected();
  if (!peer) return false;
  const LONG signedHeight = m_outHeight < 0 ? -height : height;
  CMediaType type(m_pOutput->CurrentMediaType());
  if (!nim::TurnVideoType(&type, width, signedHeight)) return false;
  if (type.GetSampleSize() > static_cast<ULONG>(out->GetSize())) return false;
  if (peer->QueryAccept(&type) != S_OK || FAILED(out->SetMediaType(&type))) return false;
  m_outWidth = width;
  m_outHeight = signedHeight;
  return SUCCEEDED(m_pOutput->SetMediaType(&type));
}

// The host's sink hears of a changed turn before the first frame of it.
// The input pin exists while frames flow; InputPin() would take the filter
// lock, which is never taken after the settings lock.
void CFrameTransformFilter::passToSink(IMediaSample* frame, bool turned) {
  CAutoLock locker(&m_settingsLock);
  if (!m_sink) return;
  if (turned != m_sinkTurned) {
    AM_MEDIA_TYPE mt{};
    turnedInputType(m_pInput->CurrentMediaType(), turned, &mt);
    m_sink->OnMediaType(&mt);
    FreeMediaType(mt);
    m_sinkTurned = turned;
  }
  m_sink->OnFrame(frame);
}

// A type change carried by the output sample is checked and adopted.
HRESULT CFrameTransformFilter::adoptOutputTypeChange(IMediaSample* out) {
  AM_MEDIA_TYPE* changed = nullptr;
  if (out->GetMediaType(&changed) != S_OK || !changed) return S_OK;
  CMediaType type(*changed);
  DeleteMediaType(changed);
  if (m_pOutput->CheckMediaType(&type) != S_OK) return E_FAIL;
  return m_pOutput->SetMediaType(&type);
}

// Turns, or else mirrors and flips, the YUY2 frame in place. False when a
// turned frame would not fit the sample's buffer (the frame is dropped).
bool CFrameTransformFilter::orientYuy2(BYTE* frame, LONG length, LONG bufferSize, int rotation,
                                       int mode) {
  const int stride = nim::PaddedStride(m_inWidth, 16);
  if (rotation == 90 || rotation == 180 || rotation == 270) {
    nim::RotatedFrame turned;
    if (!nim::RotateYuy2(frame, m_inWidth, m_inHeight, stride, rotation, &turned)) return false;
    const size_t bytes = static_cast<size_t>(turned.stride) * static_cast<size_t>(turned.height);
    const bool fits = bytes <= static_cast<size_t>(std::max(length, bufferSize));
    if (fits) nim::BlockCopy(frame, turned.data, bytes);
    nim::FreeRotatedFrame(&turned);
    return fits;
  }
  if (rotation == 0 && mode != 0)
    nim::OrientPacked422(frame, stride, m_inWidth, m_inHeight, mode, nim::kYuy2Order);
  return true;
}

void CFrameTransformFilter::copySampleProperties(IMediaSample* in, IMediaSample* out) {
  struct Flag {
    HRESULT (IMediaSample::*get)();
    HRESULT (IMediaSample::*set)(BOOL);
  };
  const Flag flags[] = {{&IMediaSample::IsSyncPoint, &IMediaSample::SetSyncPoint},
                        {&IMediaSample::IsPreroll, &IMediaSample::SetPreroll},
                        {&IMediaSample::IsDiscontinuity, &IMediaSample::SetDiscontinuity}};
  for (const Flag& flag : flags) {
    const HRESULT hr = (in->*flag.get)();
    if (hr != S_OK && hr != S_FALSE) return;
    (out->*flag.set)(hr == S_OK);
  }
  if (m_keepTimes) {
    REFERENCE_TIME start = 0, stop = 0;
    const HRESULT hr = in->GetTime(&start, &stop);
    if (hr == S_OK)
      out->SetTime(&start, &stop);
    else if (hr == VFW_S_NO_STOP_TIME)
      out->SetTime(&start, nullptr);
    LONGLONG mediaStart = 0, mediaStop = 0;
    if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK)
      out->SetMediaTime(&mediaStart, &mediaStop);
  }
  IMediaSample2* in2 = nullptr;
  IMediaSample2* out2 = nullptr;
  in->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&in2));
  out->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&out2));
  AM_SAMPLE2_PROPERTIES inProps{};
  AM_SAMPLE2_PROPERTIES outProps{};
  const DWORD size = offsetof(AM_SAMPLE2_PROPERTIES, pMediaType);
  if (in2 && out2 && SUCCEEDED(in2->GetProperties(size, reinterpret_cast<BYTE*>(&inProps))) &&
      (inProps.dwSampleFlags & AM_SAMPLE_TIMEDISCONTINUITY) &&
      SUCCEEDED(out2->GetProperties(size, reinterpret_cast<BYTE*>(&outProps)))) {
    outProps.dwSampleFlags |= AM_SAMPLE_TIMEDISCONTINUITY;
    out2->SetProperties(size, reinterpret_cast<const BYTE*>(&outProps));
  }
  if (in2) in2->Release();
  if (out2) out2->Release();
}

// Strips the output's times, or restamps them from the own clock: each
// frame starts where the real time since the previous one puts it and lasts
// that long; the first after a reset keeps its start and lasts 1/30 s.
void CFrameTransformFilter::stampOutput(IMediaSample* out) {
  if (!m_keepTimes) {
    out->SetTime(nullptr, nullptr);
    return;
  }
  if (!m_restamp || !m_clock) return;
  REFERENCE_TIME now = 0;
  m_clock->GetTime(&now);
  if (m_lastClockTime == MAX_TIME) m_lastClockTime = now - kDefaultFrameTime;
  if (m_lastStamp == MAX_TIME) {
    REFERENCE_TIME start = 0, stop = 0;
    if (FAILED(out->GetTime(&start, &stop))) start = 0;
    m_lastStamp = start - kDefaultFrameTime;
  }
  const REFERENCE_TIME interval = now - m_lastClockTime;
  REFERENCE_TIME start = m_lastStamp + interval;
  REFERENCE_TIME stop = start + interval;
  out->SetTime(&start, &stop);
  m_lastStamp = start;
  m_lastClockTime = now;
}

void CFrameTransformFilter::postFrameEvent() {
  const long code = m_eventCode;
  if (code != 0) NotifyEvent(code, 0, 0);
}
