/*
 * Implements a video transform filter that negotiates formats, holds orientation settings, three
 * effect groups and a frame sink. CheckInputType records the input size, depth and aspect.
 * SetMediaType on the input works out the output size, exchanged under a quarter turn.
 * GetMediaType builds a VIDEOINFOHEADER or VIDEOINFOHEADER2 from the input and those values.
 * CheckTransform accepts an output only when its height matches. Presets set through
 * ITransformFormat narrow the formats and subtypes each side accepts. Orientation, effect and sink
 * settings are guarded by m_settingsLock, which is always taken after the filter lock when both
 * are needed.
 */
#include "FrameTransformFilter.h"

#include <cstdlib>
#include <new>

#include "MediaKinds.h"
#include "Orientation.h"

using nim::SubtypeKind;

namespace {

// Exchanges x and y coordinates: {0, 0, 640, 480} becomes {0, 0, 480, 640}.
void transpose(RECT* r) { *r = RECT{r->top, r->left, r->bottom, r->right}; }

LONG paddedStride(LONG width, int bits) { return nim::PaddedStride(width, bits); }

}  // namespace

CUnknown* CFrameTransformFilter::CreateInstance(IUnknown* outer, HRESULT* phr) {
  auto* filter = new (std::nothrow) CFrameTransformFilter(outer, phr);
  // A failed allocation reports E_OUTOFMEMORY and returns null.
  if (!filter && phr) *phr = E_OUTOFMEMORY;
  return filter;
}

CFrameTransformFilter::CFrameTransformFilter(IUnknown* outer, HRESULT* phr)
  : CTransformFilter("Transform filter", outer, CLSID_NimTransform) {
  // If the clock cannot be made, m_clock stays null; the QueryInterface reference is released in
  // the destructor.
  CUnknown* clock = CSystemClock::CreateInstance(nullptr, phr);
  if (clock)
    clock->NonDelegatingQueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&m_clock));
}

CFrameTransformFilter::~CFrameTransformFilter() {
  if (m_clock) m_clock->Release();
  // The plug-ins go group 2, 0, 1, each from its last holder to its first.
  m_groups[2].ClearLastFirst();
  m_groups[0].ClearLastFirst();
  m_groups[1].ClearLastFirst();
}

STDMETHODIMP CFrameTransformFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_ITransformFormat) return GetInterface(static_cast<ITransformFormat*>(this), ppv);
  if (riid == IID_IFrameOutputControl)
    return GetInterface(static_cast<IFrameOutputControl*>(this), ppv);
  if (riid == IID_IVideoOrientation)
    return GetInterface(static_cast<IVideoOrientation*>(this), ppv);
  if (riid == IID_IEffectGroupChain)
    return GetInterface(static_cast<IEffectGroupChain*>(this), ppv);
  if (riid == IID_IFrameSinkHost) return GetInterface(static_cast<IFrameSinkHost*>(this), ppv);
  return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// --- Media type negotiation -------------------------------------------------

HRESULT CFrameTransformFilter::CheckInputType(const CMediaType* mtIn) {
  if (!mtIn) return E_POINTER;
  const GUID& format = *mtIn->FormatType();
  if (*mtIn->Type() != MEDIATYPE_Video) return E_INVALIDARG;
  if (format != FORMAT_VideoInfo && format != FORMAT_VideoInfo2) return E_INVALIDARG;
  // The format preset must match exactly, while the subtype preset is compared by kind, so
  // subtypes of one kind pass.
  if (m_presetFormatIn != GUID_NULL && format != m_presetFormatIn) return E_INVALIDARG;
  const int kind = SubtypeKind(*mtIn->Subtype());
  if (kind == 0) return E_INVALIDARG;
  if (m_presetSubtypeIn != GUID_NULL && kind != SubtypeKind(m_presetSubtypeIn)) return E_INVALIDARG;

  const BITMAPINFOHEADER* header = nim::VideoBitmapHeader(mtIn);
  // Zero or negative sizes, including top-down input, skip the recording and fail.
  if (header && header->biWidth > 0 && header->biHeight > 0) {
    // With a quarter turn already set, input that cannot be turned (odd-sized YUY2) is refused.
    if (quarterTurn() && !turnable(kind, header->biWidth, header->biHeight)) return E_FAIL;
    m_inWidth = header->biWidth;
    m_inHeight = header->biHeight;
    m_inBits = header->biBitCount;
    int x = header->biWidth, y = header->biHeight;
    // VideoInfo2 carries its own picture aspect; VideoInfo uses the pixel size, so 640x480 gives
    // 640:480, or 480:640 when turned.
    if (format == FORMAT_VideoInfo2) {
      const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(mtIn->Format());
      x = static_cast<int>(info->dwPictAspectRatioX);
      y = static_cast<int>(info->dwPictAspectRatioY);
    }
    if (quarterTurn()) std::swap(x, y);
    m_aspectX = x;
    m_aspectY = y;
    return S_OK;
  }
  reduceAspectRatio();
  return E_FAIL;
}

HRESULT CFrameTransformFilter::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) {
  if (!mtIn || !mtOut) return E_POINTER;
  // The input is checked again first, which also refreshes the recorded input size.
  const HRESULT hr = CheckInputType(mtIn);
  if (FAILED(hr)) return hr;
  if (*mtOut->Type() != MEDIATYPE_Video) return E_INVALIDARG;
  if (m_presetFormatOut != GUID_NULL && *mtOut->FormatType() != m_presetFormatOut)
    return E_INVALIDARG;
  const int kind = SubtypeKind(*mtOut->Subtype());
  if (kind == 0) return E_INVALIDARG;
  if (m_presetSubtypeOut != GUID_NULL && kind != SubtypeKind(m_presetSubtypeOut))
    return E_INVALIDARG;
  const BITMAPINFOHEADER* header = nim::VideoBitmapHeader(mtOut);
  // Heights are compared by size only, so top-down and bottom-up outputs both match; the width is
  // not compared.
  if (!header || std::abs(header->biHeight) != std::abs(m_outHeight)) return E_FAIL;
  // An accepted output's size and depth replace the ones derived from the input.
  m_outWidth = header->biWidth;
  m_outHeight = header->biHeight;
  m_outBits = header->biBitCount;
  return S_OK;
}

HRESULT CFrameTransformFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) {
  if (direction == PINDIR_OUTPUT) {
    m_outFormatType = *pmt->FormatType();
    m_outSubtype = *pmt->Subtype();
    m_outKind = SubtypeKind(m_outSubtype);
  } else {
    m_inFormatType = *pmt->FormatType();
    m_inSubtype = *pmt->Subtype();
    m_inKind = SubtypeKind(m_inSubtype);
    // Only the turn-dependent size needs the settings lock: 640x480 input under a quarter turn
    // gives 480x640 output.
    CAutoLock locker(&m_settingsLock);
    m_outWidth = quarterTurn() ? m_inHeight : m_inWidth;
    m_outHeight = quarterTurn() ? m_inWidth : m_inHeight;
  }
  return CTransformFilter::SetMediaType(direction, pmt);
}

HRESULT CFrameTransformFilter::GetMediaType(int position, CMediaType* pMediaType) {
  if (!InputPin() || !InputPin()->IsConnected()) return E_UNEXPECTED;
  if (position < 0) return E_INVALIDARG;
  // Only one output type is offered.
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  if (!pMediaType) return E_POINTER;

  const CMediaType& input = InputPin()->CurrentMediaType();
  VIDEOINFOHEADER2 built{};
  if (*input.FormatType() == FORMAT_VideoInfo2 &&
      input.FormatLength() >= sizeof(VIDEOINFOHEADER2)) {
    built = *reinterpret_cast<const VIDEOINFOHEADER2*>(input.Format());
  } else if (input.FormatLength() >= sizeof(VIDEOINFOHEADER)) {
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(input.Format());
    built.rcSource = info->rcSource;
    built.rcTarget = info->rcTarget;
    built.dwBitRate = info->dwBitRate;
    built.dwBitErrorRate = info->dwBitErrorRate;
    built.AvgTimePerFrame = info->AvgTimePerFrame;
    built.dwInterlaceFlags = 0x81;
    built.bmiHeader = info->bmiHeader;
  }
  // The aspect comes from CheckInputType, already exchanged under a quarter turn.
  built.dwPictAspectRatioX = static_cast<DWORD>(m_aspectX);
  built.dwPictAspectRatioY = static_cast<DWORD>(m_aspectY);
  built.bmiHeader.biWidth = m_outWidth;
  built.bmiHeader.biHeight = m_outHeight;
  // The rectangles are turned along with the bitmap so they match the exchanged size.
  if (quarterTurn()) {
    transpose(&built.rcSource);
    transpose(&built.rcTarget);
  }
  // The output subtype preset wins over the input's subtype; its kind gives the bit depth.
  const GUID subtype = m_presetSubtypeOut != GUID_NULL ? m_presetSubtypeOut : *input.Subtype();
  const int bits = nim::BitsPerPixel(SubtypeKind(subtype));
  built.bmiHeader.biBitCount = static_cast<WORD>(bits);
  built.bmiHeader.biCompression = nim::CompressionOf(subtype);
  // Rows are padded by paddedStride, so the image size is the padded stride times the row count.
  const ULONG imageSize = static_cast<ULONG>(std::abs(m_outHeight)) *
                          static_cast<ULONG>(paddedStride(m_outWidth, bits));
  built.bmiHeader.biSizeImage = imageSize;

  const GUID formatType = m_presetFormatOut != GUID_NULL ? m_presetFormatOut : *input.FormatType();
  if (formatType == FORMAT_VideoInfo2) {
    if (!pMediaType->SetFormat(reinterpret_cast<const BYTE*>(&built), sizeof(built)))
      return E_OUTOFMEMORY;
  } else if (formatType == FORMAT_VideoInfo) {
    VIDEOINFOHEADER info{};
    info.rcSource = built.rcSource;
    info.rcTarget = built.rcTarget;
    info.dwBitRate = built.dwBitRate;
    info.dwBitErrorRate = built.dwBitErrorRate;
    info.AvgTimePerFrame = built.AvgTimePerFrame;
    info.bmiHeader = built.bmiHeader;
    if (!pMediaType->SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof(info)))
      return E_OUTOFMEMORY;
  } else {
    return S_OK;
  }
  // The type fields are set only after the format block was stored.
  pMediaType->SetType(&MEDIATYPE_Video);
  pMediaType->SetFormatType(&formatType);
  pMediaType->SetSubtype(&subtype);
  pMediaType->SetSampleSize(imageSize);
  return S_OK;
}

HRESULT CFrameTransformFilter::DecideBufferSize(IMemAllocator* pAllocator,
                                                ALLOCATOR_PROPERTIES* pProp) {
  if (!pAllocator || !pProp) return E_POINTER;
  if (!InputPin() || !InputPin()->IsConnected()) return E_UNEXPECTED;
  const CMediaType& input = InputPin()->CurrentMediaType();
  // A variable-size input adds nothing to the size.
  const LONG inputSize = input.IsFixedSize() ? static_cast<LONG>(input.GetSampleSize()) : 0;
  LONG frameSize = std::abs(m_outHeight) * paddedStride(m_outWidth, m_outBits);
  // A quarter turn while streaming sends frames of the exchanged size
  // through the same buffers; its rows may be padded more (66x34 RGB24 takes
  // 6,800 bytes, turned 6,864), so the buffers hold either orientation.
  if (m_inKind == nim::FRAME_YUY2)
    frameSize = std::max(frameSize, m_outWidth * paddedStride(std::abs(m_outHeight), m_outBits));
  ALLOCATOR_PROPERTIES wanted = *pProp;
  // The count is at least SetBufferCount's value, which lies from 1 to 16.
  wanted.cBuffers = std::max<LONG>(pProp->cBuffers, m_bufferCount);
  wanted.cbBuffer = std::max(inputSize, frameSize);
  // Variable-size input gets buffers of at least 100,000 bytes.
  if (!input.IsFixedSize()) wanted.cbBuffer = std::max<LONG>(wanted.cbBuffer, 100000);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = pAllocator->SetProperties(&wanted, &actual);
  if (FAILED(hr)) return hr;
  // Fewer or smaller buffers than asked are refused.
  if (actual.cBuffers < wanted.cBuffers || actual.cbBuffer < wanted.cbBuffer) return E_FAIL;
  return S_OK;
}

HRESULT CFrameTransformFilter::StartStreaming() { return S_OK; }

HRESULT CFrameTransformFilter::StopStreaming() {
  // Marks the restamp bases unset for the next run.
  m_lastClockTime = MAX_TIME;
  m_lastStamp = MAX_TIME;
  return S_OK;
}

// --- ITransformFormat --------------------------------------------------------

STDMETHODIMP CFrameTransformFilter::SetFormatType(BOOL input, const GUID* formatType) {
  (input ? m_presetFormatIn : m_presetFormatOut) = formatType ? *formatType : GUID_NULL;
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::GetFormatType(BOOL input, GUID* formatType) {
  if (!formatType) return E_POINTER;
  *formatType = input ? m_presetFormatIn : m_presetFormatOut;
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::SetAspectRatio(int x, int y) {
  // The ratio is stored, then reduced.
  m_aspectX = x;
  m_aspectY = y;
  reduceAspectRatio();
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::GetAspectRatio(int* x, int* y) {
  if (!x || !y) return E_POINTER;
  *x = m_aspectX;
  *y = m_aspectY;
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::GetSubtype(BOOL input, GUID* subtype) {
  if (!subtype) return E_POINTER;
  *subtype = input ? m_presetSubtypeIn : m_presetSubtypeOut;
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::SetSubtype(BOOL input, const GUID* subtype) {
  // Subtypes of kind 0 are refused, so a null or unknown subtype never becomes a preset.
  if (!subtype || SubtypeKind(*subtype) == 0) return E_FAIL;
  (input ? m_presetSubtypeIn : m_presetSubtypeOut) = *subtype;
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::SetBufferCount(int count) {
  // Counts outside 1 to 16 leave the setting unchanged.
  if (count < 1 || count > 16) return E_FAIL;
  m_bufferCount = count;
  return S_OK;
}

// Halves while both are even, then divides by 3, 5 and 7 likewise; nothing
// else (640:480 gives 4:3, 22:33 stays).
void CFrameTransformFilter::reduceAspectRatio() {
  // The product is taken in long long so large values cannot overflow; either one being 0 clears
  // both.
  if (static_cast<long long>(m_aspectX) * m_aspectY == 0) {
    m_aspectX = m_aspectY = 0;
    return;
  }
  for (int factor : {2, 3, 5, 7}) {
    // 1920:1080 halves three times to 240:135, then 3 gives 80:45 and 5 gives 16:9.
    while (m_aspectX % factor == 0 && m_aspectY % factor == 0) {
      m_aspectX /= factor;
      m_aspectY /= factor;
    }
  }
}

bool CFrameTransformFilter::turnable(int kind, int width, int height) {
  // YUY2 shares chroma between horizontal pixel pairs, so turned frames need even width and
  // height.
  return kind != nim::FRAME_YUY2 || (width % 2 == 0 && height % 2 == 0);
}

// Whether the output's buffers, when they are set already, take a frame
// turned by degrees (a turn that no buffer holds would silence the output).
bool CFrameTransformFilter::outputBuffersHold(int degrees) {
  // Without an output allocator, or for input other than YUY2, any turn is allowed.
  IMemAllocator* allocator = m_pOutput ? m_pOutput->PeekAllocator() : nullptr;
  ALLOCATOR_PROPERTIES props{};
  if (!allocator || FAILED(allocator->GetProperties(&props)) || m_inKind != nim::FRAME_YUY2)
    return true;
  const bool turned = degrees == 90 || degrees == 270;
  const LONG width = turned ? m_inHeight : m_inWidth;
  const LONG height = turned ? m_inWidth : m_inHeight;
  // The product is taken in 64 bits and compared with the granted buffer size.
  return static_cast<int64_t>(height) * paddedStride(width, m_outBits) <= props.cbBuffer;
}

bool CFrameTransformFilter::quarterTurn() {
  // CCritSec is recursive, so callers that already hold the settings lock can call this.
  CAutoLock locker(&m_settingsLock);
  return m_rotation == 90 || m_rotation == 270;
}

// --- IVideoOrientation -------------------------------------------------------

STDMETHODIMP CFrameTransformFilter::SetMirrorFlip(BOOL mirror, BOOL flip) {
  CAutoLock locker(&m_settingsLock);
  // Mirror and flip are refused for input other than YUY2 or UYVY, and the mode stays unchanged.
  if (m_inKind != nim::FRAME_YUY2 && m_inKind != nim::FRAME_UYVY) return E_FAIL;
  m_mirrorFlipMode = (mirror ? nim::ORIENT_MIRROR : 0) | (flip ? nim::ORIENT_FLIP : 0);
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::SetRotation(int degrees) {
  CAutoLock locker(&m_settingsLock);
  // A refused turn leaves the rotation unchanged.
  if ((degrees == 90 || degrees == 270) && !turnable(m_inKind, m_inWidth, m_inHeight))
    return E_FAIL;
  if (!outputBuffersHold(degrees)) return E_FAIL;
  m_rotation = degrees;
  return S_OK;
}

// --- IEffectGroupChain -------------------------------------------------------

CEffectList* CFrameTransformFilter::selectedGroup() {
  // Groups exist only for YUY2 input with an index from 0 to 2; otherwise each effect call fails
  // with E_FAIL.
  if (m_inKind != nim::FRAME_YUY2 || m_selectedGroup < 0 || m_selectedGroup > 2) return nullptr;
  return &m_groups[m_selectedGroup];
}

STDMETHODIMP CFrameTransformFilter::SelectEffectGroup(int group) {
  CAutoLock locker(&m_settingsLock);
  if (m_inKind != nim::FRAME_YUY2) return E_FAIL;
  // The index is not checked here; an out-of-range one makes later effect calls fail.
  m_selectedGroup = group;
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::AddEffect(LPCWSTR path, const int* params) {
  CAutoLock locker(&m_settingsLock);
  CEffectList* group = selectedGroup();
  return group ? group->Add(path, params) : E_FAIL;
}

STDMETHODIMP CFrameTransformFilter::SetEffectParam(LPCWSTR path, const int* params) {
  CAutoLock locker(&m_settingsLock);
  CEffectList* group = selectedGroup();
  return group ? group->SetParams(path, params) : E_FAIL;
}

STDMETHODIMP CFrameTransformFilter::MoveEffect(LPCWSTR path, int index) {
  CAutoLock locker(&m_settingsLock);
  CEffectList* group = selectedGroup();
  return group ? group->Move(path, index) : E_FAIL;
}

STDMETHODIMP CFrameTransformFilter::ApplyEffects(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  CAutoLock locker(&m_settingsLock);
  CEffectList* group = selectedGroup();
  // Effects are applied at the input size.
  return group ? group->Apply(sample, m_inWidth, m_inHeight) : E_FAIL;
}

void CFrameTransformFilter::runGroup(CEffectList& group, IMediaSample* sample, int width,
                                     int height) {
  CAutoLock locker(&m_settingsLock);
  // An empty group is skipped.
  if (group.Count() > 0) group.Apply(sample, width, height);
}

// --- IFrameSinkHost ----------------------------------------------------------

// The lock order is filter lock, then settings lock (as while connecting),
// so the type is read before the settings lock is taken.
STDMETHODIMP CFrameTransformFilter::SetFrameSink(IFrameSink* sink) {
  AM_MEDIA_TYPE mt{};
  // The turned type is read before the settings lock, so the filter lock is taken first.
  if (sink) rotateInputType(&mt);
  CAutoLock locker(&m_settingsLock);
  m_sink = sink;
  // The turn at the time of attaching is recorded with the sink.
  m_sinkTurned = m_rotation == 90 || m_rotation == 270;
  // The sink is told the type while the settings lock is held, so the rotation cannot change
  // between recording it and notifying.
  if (sink) sink->OnMediaType(&mt);
  // Frees the copy's format block; with a null sink, mt stays zeroed.
  FreeMediaType(mt);
  return S_OK;
}

STDMETHODIMP CFrameTransformFilter::GetRotatedInputType(AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  // The caller owns the format block placed in mt.
  rotateInputType(mt);
  return S_OK;
}

void CFrameTransformFilter::rotateInputType(AM_MEDIA_TYPE* mt) {
  // The filter lock guards the input pin's current type; quarterTurn takes the settings lock
  // inside it, keeping the order.
  CAutoLock filterLocker(&m_csFilter);
  turnedInputType(InputPin()->CurrentMediaType(), quarterTurn(), mt);
}

void CFrameTransformFilter::turnedInputType(const CMediaType& input, bool turned,
                                            AM_MEDIA_TYPE* mt) {
  // The input type is copied even when nothing is turned.
  CopyMediaType(mt, &input);
  if (!turned || !mt->pbFormat) return;
  // VideoInfo only has its size exchanged; VideoInfo2 also takes the filter's aspect and turned
  // rectangles; sizes that are not positive stay as they are.
  if (mt->formattype == FORMAT_VideoInfo && mt->cbFormat >= sizeof(VIDEOINFOHEADER)) {
    BITMAPINFOHEADER& header = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat)->bmiHeader;
    if (header.biWidth > 0 && header.biHeight > 0) std::swap(header.biWidth, header.biHeight);
  } else if (mt->formattype == FORMAT_VideoInfo2 && mt->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(mt->pbFormat);
    if (info->bmiHeader.biWidth > 0 && info->bmiHeader.biHeight > 0) {
      std::swap(info->bmiHeader.biWidth, info->bmiHeader.biHeight);
      info->dwPictAspectRatioX = static_cast<DWORD>(m_aspectX);
      info->dwPictAspectRatioY = static_cast<DWORD>(m_aspectY);
      transpose(&info->rcSource);
      transpose(&info->rcTarget);
    }
  }
}
