#include "FlipEffect.h"

#include <dshow/interfaces.h>

#include <new>

#include "Orientation.h"

CFlipEffect::~CFlipEffect() { Close(); }

int CFlipEffect::Open() {
  std::lock_guard<std::mutex> locker(m_lock);
  if (m_opened) return 0;
  m_params = new (std::nothrow) int[2];
  if (!m_params) return 1;
  m_params[0] = 1;
  m_params[1] = 1;
  m_opened = 1;
  return 0;
}

int CFlipEffect::SetParam(void*) { return 0; }

int CFlipEffect::AddFrame(IMediaSample* sample, int width, int height, const int* params) {
  if (!sample) {
    // Parameters delivered without a frame still take effect.
    ProcessBuffer(nullptr, 0, width, height, params);
    return 1;
  }
  BYTE* buffer = nullptr;
  const long length = sample->GetActualDataLength();
  if (FAILED(sample->GetPointer(&buffer))) buffer = nullptr;
  return ProcessBuffer(buffer, length, width, height, params);
}

int CFlipEffect::Close() {
  std::lock_guard<std::mutex> locker(m_lock);
  if (m_opened) {
    delete[] m_params;
    m_params = nullptr;
    m_opened = 0;
  }
  return 0;
}

void CFlipEffect::Params(int* mirror, int* flip) const {
  std::lock_guard<std::mutex> locker(m_lock);
  *mirror = m_params ? m_params[0] : 0;
  *flip = m_params ? m_params[1] : 0;
}

int CFlipEffect::ProcessBuffer(uint8_t* buffer, long length, int width, int height,
                               const int* params) {
  int mirror = 0, flip = 0;
  {
    std::lock_guard<std::mutex> locker(m_lock);
    if (params && m_params) {
      m_params[0] = params[0];
      m_params[1] = params[1];
    }
    if (m_params) {
      mirror = m_params[0];
      flip = m_params[1];
    }
  }
  if (!buffer || width <= 0 || height <= 0) return 1;
  if (static_cast<int64_t>(length) != static_cast<int64_t>(width) * height * 2) return 1;
  // With an odd width the padded rows (2*width+2 bytes) would run past the
  // width*height*2 bytes of data.
  if (width % 2 != 0) return 1;
  const int stride = ((width * 16 + 31) / 32) * 4;
  if (flip && mirror) {
    // Both in one pass over the frame: the same bytes as the flip and then
    // the mirror.
    nim::OrientPacked422(buffer, stride, width, height, nim::ORIENT_BOTH, nim::kYuy2Order);
    return 0;
  }
  if (flip) FlipRows(buffer, stride, height);
  if (mirror) MirrorYuy2(buffer, stride, width, height);
  return 0;
}
