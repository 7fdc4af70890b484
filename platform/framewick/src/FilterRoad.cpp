/*
 * Runs camera frames through a graph of push-source, transform and sink filters and takes each
 * transformed frame back while the call is still running. build() creates the filters and queries
 * the feed, orientation, effect and output interfaces. It commits a one-buffer allocator, connects
 * source to transform to sink and runs the graph. pass() copies a frame into an allocator sample
 * and delivers it, and expects the sink callback takeOutput to fill m_target before delivery
 * returns. Rotation and mirror are stored under the mutex and applied both at once and on every
 * rebuild.
 */
#include "FilterRoad.h"

#include <com/activation.h>
#include <streams.h>
#include <windows.h>

#include "Engine.h"
#include "NimSourceInterfaces.h"
#include "NimTransformInterfaces.h"

#include <cstring>

namespace framewick {

namespace {

typedef HRESULT (*RegisterServerFn)();

// Registers a filter library through its own export; the registration
// stays in the registry for later runs.
bool registerLibrary(const char16_t* library) {
  // The library is unloaded again as soon as its registration export has run.
  HMODULE module = LoadLibraryW(library);
  if (!module) return false;
  auto registerServer =
      reinterpret_cast<RegisterServerFn>(GetProcAddress(module, "DllRegisterServer"));
  const bool registered = registerServer && SUCCEEDED(registerServer());
  FreeLibrary(module);
  return registered;
}

// A filter by class id; its library is registered first when the class is
// not known yet.
IBaseFilter* createFilter(REFCLSID clsid, const char16_t* library) {
  IBaseFilter* filter = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&filter));
  // Only a class that is not registered triggers registration and one retry. Any other failure
  // returns null.
  if (hr == REGDB_E_CLASSNOTREG && registerLibrary(library))
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                          reinterpret_cast<void**>(&filter));
  return SUCCEEDED(hr) ? filter : nullptr;
}

template <class I>
I* queryFilter(IBaseFilter* filter, REFIID iid) {
  I* result = nullptr;
  // A null filter and a missing interface both leave result null.
  if (filter) filter->QueryInterface(iid, reinterpret_cast<void**>(&result));
  return result;
}

template <class I>
void release(I*& object) {
  // Resets the caller's pointer, so a second release does nothing.
  if (object) object->Release();
  object = nullptr;
}

// The engine's frames: YUY2, rows top-down, stride 2 * width.
CMediaType yuy2Type(int width, int height) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_YUY2);
  mt.SetFormatType(&FORMAT_VideoInfo);
  // Two bytes per pixel: 640x480 gives 614400 bytes.
  const ULONG size = static_cast<ULONG>(width) * static_cast<ULONG>(height) * 2;
  mt.SetSampleSize(size);
  auto* info = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  std::memset(info, 0, sizeof(VIDEOINFOHEADER));
  // UNITS is the number of 100-ns units per second, so this declares 30 frames per second.
  info->AvgTimePerFrame = UNITS / 30;
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width;
  info->bmiHeader.biHeight = height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = 16;
  info->bmiHeader.biCompression = MAKEFOURCC('Y', 'U', 'Y', '2');
  info->bmiHeader.biSizeImage = size;
  return mt;
}

IMemAllocator* frameAllocator(LONG frameBytes) {
  HRESULT hr = S_OK;
  CUnknown* object = CMemAllocator::CreateInstance(nullptr, &hr);
  if (!object) return nullptr;
  IMemAllocator* allocator = nullptr;
  object->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&allocator));
  // One buffer of frameBytes, aligned to 16 with no prefix. pass feeds one frame at a time.
  ALLOCATOR_PROPERTIES request{1, frameBytes, 16, 0};
  ALLOCATOR_PROPERTIES actual{};
  // Commit must succeed before GetBuffer can hand out samples.
  if (!allocator || FAILED(allocator->SetProperties(&request, &actual)) ||
      FAILED(allocator->Commit())) {
    release(allocator);
    return nullptr;
  }
  return allocator;
}

}  // namespace

FilterRoad::FilterRoad() = default;

FilterRoad::~FilterRoad() {
  std::lock_guard<std::mutex> lock(m_lock);
  tearDown();
}

void FilterRoad::setRotation(int clockwiseDegrees) {
  std::lock_guard<std::mutex> lock(m_lock);
  // Converts to the transform's counter-clockwise sense: 90 becomes 270, and 0 stays 0. The value
  // is kept so that build applies it to a new transform.
  m_rotation = (360 - clockwiseDegrees) % 360;
  if (m_orientation) m_orientation->SetRotation(m_rotation);
}

void FilterRoad::setMirror(const QString& plugin, bool on) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_mirrorPlugin = plugin;
  m_mirror = on;
  // Takes effect now when the road is built. Otherwise build applies it later.
  applyMirror();
}

// The flip plug-in mirrors only: its flip parameter stays off.
void FilterRoad::applyMirror() {
  if (!m_effects) return;
  // All mirror work happens in effect group 0.
  m_effects->SelectEffectGroup(0);
  const QString wanted = m_mirror ? m_mirrorPlugin : QString();
  // When another plug-in is wanted, or mirroring is off, the loaded one is moved with -1 and
  // forgotten.
  if (!m_loadedMirror.isEmpty() && m_loadedMirror != wanted) {
    m_effects->MoveEffect(reinterpret_cast<LPCWSTR>(m_loadedMirror.utf16()), -1);
    m_loadedMirror.clear();
  }
  // Nothing more to do when mirroring is off or the wanted plug-in is already in place.
  if (wanted.isEmpty() || m_loadedMirror == wanted) return;
  // The same two values go to AddEffect and to SetEffectParam.
  const int params[2] = {1, 0};
  const LPCWSTR name = reinterpret_cast<LPCWSTR>(wanted.utf16());
  if (m_effects->AddEffect(name, params) != S_OK) return;
  m_effects->SetEffectParam(name, params);
  // Recorded only after AddEffect succeeds, so a failed add is tried again on the next apply.
  m_loadedMirror = wanted;
}

bool FilterRoad::build(int width, int height) {
  // Always starts from nothing, so a size change replaces every filter.
  tearDown();
  m_graph = new dshow::FilterGraph;
  m_source = createFilter(CLSID_NimSource, u"NimSource.dll");
  m_transform = createFilter(CLSID_NimTransform, u"NimTransform.dll");
  m_sink = dshow::GraphSink::create();
  m_feed = queryFilter<IFrameFeed>(m_source, IID_IFrameFeed);
  m_orientation = queryFilter<IVideoOrientation>(m_transform, IID_IVideoOrientation);
  m_effects = queryFilter<IEffectGroupChain>(m_transform, IID_IEffectGroupChain);
  m_output = queryFilter<IFrameOutputControl>(m_transform, IID_IFrameOutputControl);
  m_allocator = frameAllocator(width * height * 2);
  // Returning here leaves some filters made. ensureBuilt tears them down when build reports false.
  if (!m_feed || !m_orientation || !m_effects || !m_output || !m_allocator) return false;

  const CMediaType type = yuy2Type(width, height);
  m_sink->setRecordSamples(false);
  m_sink->setSampleCallback([this](IMediaSample* sample, const AM_SAMPLE2_PROPERTIES& props) {
    // A new media type is passed on only when the sample is flagged and actually carries one.
    const bool changed = (props.dwSampleFlags & AM_SAMPLE_TYPECHANGED) && props.pMediaType;
    takeOutput(sample, changed ? props.pMediaType : nullptr);
    return S_OK;
  });
  // The stored rotation is applied to the new transform.
  m_orientation->SetRotation(m_rotation);
  // Snapshots are enabled so that snapshot() has stills to fetch.
  m_output->EnableSnapshot(TRUE);
  if (FAILED(m_feed->SetMediaType(&type)) || FAILED(m_graph->addFilter(m_source, "source")) ||
      FAILED(m_graph->addFilter(m_transform, "transform")) ||
      FAILED(m_graph->addFilter(m_sink, "sink")) ||
      FAILED(m_graph->connectFilters(m_source, m_transform)) ||
      FAILED(m_graph->connectFilters(m_transform, m_sink)))
    return false;
  // The output size is read from the connected sink pin, because the transform can change it from
  // the input size.
  const CMediaType& out = m_sink->inputPin()->CurrentMediaType();
  const auto* header = &reinterpret_cast<const VIDEOINFOHEADER*>(out.Format())->bmiHeader;
  m_outWidth = header->biWidth;
  // abs because a negative biHeight only marks the row order.
  m_outHeight = std::abs(header->biHeight);
  applyMirror();
  if (FAILED(m_graph->run())) return false;
  // The size is stored only after the graph runs, so any earlier failure makes the next frame
  // rebuild.
  m_width = width;
  m_height = height;
  Engine::instance().log().record(QStringLiteral("filter-road %1x%2 to %3x%4")
                                      .arg(width)
                                      .arg(height)
                                      .arg(m_outWidth)
                                      .arg(m_outHeight));
  return true;
}

void FilterRoad::tearDown() {
  // The graph is stopped before any interface it may still call into is released.
  if (m_graph) m_graph->stop();
  release(m_feed);
  release(m_orientation);
  release(m_effects);
  release(m_output);
  // Decommit lets go of the allocator's buffers before the last reference goes.
  if (m_allocator) m_allocator->Decommit();
  release(m_allocator);
  delete m_graph;  // lets the filters go
  m_graph = nullptr;
  release(m_source);
  release(m_transform);
  release(m_sink);
  m_loadedMirror.clear();
  // A zero size makes ensureBuilt rebuild for the next real frame.
  m_width = m_height = 0;
}

void FilterRoad::prepare(int width, int height) {
  std::lock_guard<std::mutex> lock(m_lock);
  ensureBuilt(width, height);
}

bool FilterRoad::ensureBuilt(int width, int height) {
  // An unchanged size reuses the running road.
  if (width == m_width && height == m_height) return true;
  if (build(width, height)) return true;
  Engine::instance().log().record(QStringLiteral("filter-road failed"));
  tearDown();
  return false;
}

bool FilterRoad::pass(const Frame& in, Frame* out) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!ensureBuilt(in.width, in.height)) return false;
  // m_target is set only while the feed runs, and takeOutput writes through it during
  // DeliverSample.
  m_target = out;
  m_delivered = false;
  const bool fed = feed(in);
  m_target = nullptr;
  // m_delivered stays false when the sink produced nothing of the expected size.
  if (!fed || !m_delivered) return false;
  if (out) {
    // The index and time stamp are carried over from the input frame.
    out->index = in.index;
    out->timestampUs = in.timestampUs;
  }
  return true;
}

bool FilterRoad::feed(const Frame& in) {
  IMediaSample* sample = nullptr;
  // With flags 0, GetBuffer waits until the one buffer is free.
  if (FAILED(m_allocator->GetBuffer(&sample, nullptr, nullptr, 0))) return false;
  BYTE* buffer = nullptr;
  const LONG length = static_cast<LONG>(in.data.size());
  // A frame larger than the buffer is not fed.
  bool fed = SUCCEEDED(sample->GetPointer(&buffer)) && buffer && length <= sample->GetSize();
  if (fed) {
    std::memcpy(buffer, in.data.data(), in.data.size());
    sample->SetActualDataLength(length);
    fed = SUCCEEDED(m_feed->DeliverSample(sample));
  }
  // The sample is released whether or not delivery worked, which frees the buffer for the next
  // frame.
  sample->Release();
  return fed;
}

// The transform's output type changes on a sample when the turn changed.
void FilterRoad::takeOutput(IMediaSample* sample, const void* changedType) {
  // A new type updates the output size before the length check below uses it.
  if (changedType) {
    const auto* mt = static_cast<const AM_MEDIA_TYPE*>(changedType);
    const BITMAPINFOHEADER* header = nullptr;
    // cbFormat is checked so that the header is never read beyond the format block.
    if (mt->formattype == FORMAT_VideoInfo && mt->cbFormat >= sizeof(VIDEOINFOHEADER))
      header = &reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat)->bmiHeader;
    else if (mt->formattype == FORMAT_VideoInfo2 && mt->cbFormat >= sizeof(VIDEOINFOHEADER2))
      header = &reinterpret_cast<const VIDEOINFOHEADER2*>(mt->pbFormat)->bmiHeader;
    if (header) {
      m_outWidth = header->biWidth;
      m_outHeight = std::abs(header->biHeight);
    }
  }
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return;
  const size_t bytes = static_cast<size_t>(m_outWidth) * static_cast<size_t>(m_outHeight) * 2;
  // Samples of the wrong length are skipped. A 480x640 output must carry 614400 bytes.
  if (static_cast<size_t>(sample->GetActualDataLength()) != bytes) return;
  if (!m_target) {
    m_delivered = true;  // only its snapshot is wanted
    return;
  }
  // The target takes the output size, which is swapped after a quarter turn.
  m_target->resize(m_outWidth, m_outHeight);
  std::memcpy(m_target->data.data(), data, bytes);
  m_delivered = true;
}

std::vector<uint8_t> FilterRoad::snapshot() {
  IFrameOutputControl* output = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // AddRef keeps the interface alive even if a rebuild releases m_output in the meantime.
    output = m_output;
    if (output) output->AddRef();
  }
  if (!output) return {};
  // Outside the lock: a snapshot may wait for the next frame.
  HGLOBAL memory = nullptr;
  std::vector<uint8_t> dib;
  if (output->GetSnapshot(&memory) == S_OK && memory) {
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
    // The whole global block is copied as the DIB and freed afterwards.
    dib.assign(bytes, bytes + GlobalSize(memory));
    GlobalUnlock(memory);
    GlobalFree(memory);
  }
  output->Release();
  return dib;
}

}  // namespace framewick
