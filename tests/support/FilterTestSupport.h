// Helpers shared by the filter and streaming tests: filters made from their libraries,
// video types, host-made samples and a clock the test moves by hand.
#pragma once

#include <windows.h>

#include <streams.h>

#include <QByteArray>
#include <QRandomGenerator>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace filtertest {

// Releases a COM object at scope end.
template <class T>
class Held {
 public:
  explicit Held(T* object = nullptr) : m_p(object) {}
  ~Held() {
    if (m_p) m_p->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  T* operator->() const { return m_p; }
  operator T*() const { return m_p; }
  T** out() { return &m_p; }

 private:
  T* m_p;
};

// A video type with a VIDEOINFOHEADER (or VIDEOINFOHEADER2, aspect 4:3)
// block describing a width x height frame of bits per pixel.
inline CMediaType videoType(const GUID& subtype, LONG width, LONG height, WORD bits,
                            bool info2 = false) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  const ULONG imageSize = static_cast<ULONG>(std::abs(height)) * ((width * bits + 31) / 32 * 4);
  mt.SetSampleSize(imageSize);
  BITMAPINFOHEADER* header = nullptr;
  if (info2) {
    mt.SetFormatType(&FORMAT_VideoInfo2);
    auto* info =
        reinterpret_cast<VIDEOINFOHEADER2*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER2)));
    info->AvgTimePerFrame = 333333;
    info->dwPictAspectRatioX = 4;
    info->dwPictAspectRatioY = 3;
    info->rcSource = RECT{0, 0, width, height};
    header = &info->bmiHeader;
  } else {
    mt.SetFormatType(&FORMAT_VideoInfo);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    info->AvgTimePerFrame = 333333;
    header = &info->bmiHeader;
  }
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = bits;
  header->biSizeImage = imageSize;
  return mt;
}

inline const BITMAPINFOHEADER* bitmapHeader(const AM_MEDIA_TYPE& mt) {
  if (mt.formattype == FORMAT_VideoInfo2)
    return &reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader;
  return &reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader;
}

typedef HRESULT (*GetClassObjectFn)(REFCLSID, REFIID, void**);

// A filter library kept loaded; filters made through its class factory.
class FilterModule {
 public:
  explicit FilterModule(const char16_t* name) : m_module(LoadLibraryW(name)) {}
  ~FilterModule() {
    if (m_module) FreeLibrary(m_module);
  }
  FilterModule(const FilterModule&) = delete;
  FilterModule& operator=(const FilterModule&) = delete;

  bool ok() const { return m_module != nullptr; }
  template <class F>
  F fn(const char* name) const {
    return reinterpret_cast<F>(GetProcAddress(m_module, name));
  }
  // A new filter with one reference, null on failure.
  IBaseFilter* create(REFCLSID clsid) const {
    auto getClassObject = fn<GetClassObjectFn>("DllGetClassObject");
    IClassFactory* factory = nullptr;
    if (!getClassObject ||
        FAILED(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
      return nullptr;
    IBaseFilter* filter = nullptr;
    factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    factory->Release();
    return filter;
  }

 private:
  HMODULE m_module;
};

template <class I>
I* query(IUnknown* object, REFIID iid) {
  I* result = nullptr;
  object->QueryInterface(iid, reinterpret_cast<void**>(&result));
  return result;
}

// One sample of a memory allocator of its own, as a host makes them.
class HostSample {
 public:
  explicit HostSample(LONG size) {
    HRESULT hr = S_OK;
    CUnknown* object = CMemAllocator::CreateInstance(nullptr, &hr);
    object->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&m_allocator));
    ALLOCATOR_PROPERTIES request{1, size, 16, 0};
    ALLOCATOR_PROPERTIES actual{};
    m_allocator->SetProperties(&request, &actual);
    m_allocator->Commit();
    m_allocator->GetBuffer(&m_sample, nullptr, nullptr, 0);
  }
  ~HostSample() {
    if (m_sample) m_sample->Release();
    m_allocator->Decommit();
    m_allocator->Release();
  }
  HostSample(const HostSample&) = delete;
  HostSample& operator=(const HostSample&) = delete;

  void fill(const QByteArray& data) {
    fill(data.constData(), static_cast<size_t>(data.size()), data.size());
  }
  // The data with a data length of its own, which may claim more or less
  // than was written.
  void fill(const std::vector<uint8_t>& data, LONG length) {
    fill(data.data(), data.size(), length);
  }
  void setTime(REFERENCE_TIME start, REFERENCE_TIME stop) { m_sample->SetTime(&start, &stop); }
  QByteArray bytes() const {
    BYTE* buffer = nullptr;
    m_sample->GetPointer(&buffer);
    return QByteArray(reinterpret_cast<const char*>(buffer), m_sample->GetActualDataLength());
  }
  // The first n bytes of the buffer, whatever the data length says.
  std::vector<uint8_t> head(size_t n) const {
    BYTE* buffer = nullptr;
    m_sample->GetPointer(&buffer);
    return std::vector<uint8_t>(buffer, buffer + n);
  }
  IMediaSample* get() const { return m_sample; }

 private:
  void fill(const void* data, size_t size, LONG length) {
    BYTE* buffer = nullptr;
    m_sample->GetPointer(&buffer);
    std::memcpy(buffer, data, size);
    m_sample->SetActualDataLength(length);
  }

  IMemAllocator* m_allocator = nullptr;
  IMediaSample* m_sample = nullptr;
};

// The reference time of the process, moved by the test.
class ManualClock {
 public:
  explicit ManualClock(REFERENCE_TIME start = 10000000) {
    now().store(start);
    dshow::setReferenceTimeSource([] { return now().load(); });
  }
  ~ManualClock() { dshow::setReferenceTimeSource(nullptr); }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  void advance(REFERENCE_TIME by) { now() += by; }
  REFERENCE_TIME time() const { return now().load(); }

 private:
  static std::atomic<REFERENCE_TIME>& now() {
    static std::atomic<REFERENCE_TIME> value{0};
    return value;
  }
};

inline QByteArray randomBytes(int size, quint32 seed) {
  QRandomGenerator gen(seed);
  QByteArray bytes(size, 0);
  for (char& c : bytes) c = static_cast<char>(gen.bounded(256));
  return bytes;
}

// A packed 4:2:2 frame of one colour (YUY2 byte order).
inline QByteArray uniformYuy2(int width, int height, uint8_t y, uint8_t u, uint8_t v) {
  QByteArray frame(width * height * 2, 0);
  for (int i = 0; i < frame.size(); i += 4) {
    frame[i] = static_cast<char>(y);
    frame[i + 1] = static_cast<char>(u);
    frame[i + 2] = static_cast<char>(y);
    frame[i + 3] = static_cast<char>(v);
  }
  return frame;
}

}  // namespace filtertest
