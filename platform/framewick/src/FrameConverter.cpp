/*
 * Converts the engine's YUY2 frames with libswscale: to scaled, rotated RGB32 images for the
 * preview, to 24-bit bottom-up DIBs for stills, and to YUY2 frames of other sizes. Each use keeps
 * its own cached scaler context, so alternating calls do not rebuild each other's contexts.
 * sws_getCachedContext reuses a context for as long as sizes, formats and flags match.
 */
#include "FrameConverter.h"

#include "CameraSource.h"

#include <windows.h>

#include <QTransform>

#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

namespace framewick {

namespace {

SwsContext* contextFor(SwsContext* cached, const Frame& in, int width, int height,
                       AVPixelFormat format, int flags) {
  // The source is always YUYV422 at the frame's own size.
  return sws_getCachedContext(cached, in.width, in.height, AV_PIX_FMT_YUYV422, width, height,
                              format, flags, nullptr, nullptr, nullptr);
}

bool validFrame(const Frame& frame) {
  // The buffer must hold at least width*height*2 bytes. A larger buffer is accepted.
  return frame.width > 0 && frame.height > 0 &&
         frame.data.size() >= static_cast<size_t>(frame.width) * frame.height * 2;
}

}  // namespace

FrameConverter::~FrameConverter() {
  sws_freeContext(m_preview);
  sws_freeContext(m_still);
  sws_freeContext(m_scale);
}

QImage rotated(const QImage& image, int rotation) {
  // Multiples of 360, negative ones included, return the image unchanged.
  if (rotation % 360 == 0) return image;
  // transformed() sizes the result to the rotated bounds, so 90 or 270 swaps width and height.
  return image.transformed(QTransform().rotate(rotation));
}

QImage FrameConverter::toPreview(const Frame& frame, QSize target, int rotation) {
  if (!validFrame(frame) || target.isEmpty()) return QImage();
  const bool quarter = rotation == 90 || rotation == 270;
  // A quarter turn scales to the transposed size so that the rotation ends at target: a 640x480
  // target at 90 is scaled to 480x640 first.
  const QSize size = quarter ? target.transposed() : target;
  m_preview =
      contextFor(m_preview, frame, size.width(), size.height(), AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR);
  if (!m_preview) return QImage();
  // On little-endian hosts RGB32 lies in memory as BGRA, which is what the scaler writes.
  QImage image(size, QImage::Format_RGB32);
  const uint8_t* src[1] = {frame.data.data()};
  const int srcStride[1] = {frame.stride()};
  uint8_t* dst[1] = {image.bits()};
  const int dstStride[1] = {static_cast<int>(image.bytesPerLine())};
  // Writes straight into the image's bits, using the image's own bytesPerLine as stride.
  sws_scale(m_preview, src, srcStride, 0, frame.height, dst, dstStride);
  return rotated(image, rotation);
}

size_t FrameConverter::dibSize(int width, int height) {
  // Rows are padded to 4 bytes: width 5 gives 15 bytes, rounded up to 16.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  return sizeof(BITMAPINFOHEADER) + stride * static_cast<size_t>(height);
}

std::vector<uint8_t> FrameConverter::toDib(const Frame& frame, int rotation) {
  if (!validFrame(frame)) return {};
  m_still = contextFor(m_still, frame, frame.width, frame.height, AV_PIX_FMT_BGR24,
                       SWS_POINT | SWS_ACCURATE_RND);
  if (!m_still) return {};
  // BGR888 holds 3 bytes per pixel in B, G, R order, the order DIB rows use.
  QImage image(frame.width, frame.height, QImage::Format_BGR888);
  const uint8_t* src[1] = {frame.data.data()};
  const int srcStride[1] = {frame.stride()};
  uint8_t* dst[1] = {image.bits()};
  const int dstStride[1] = {static_cast<int>(image.bytesPerLine())};
  sws_scale(m_still, src, srcStride, 0, frame.height, dst, dstStride);
  image = rotated(image, rotation);

  const int width = image.width();
  const int height = image.height();
  std::vector<uint8_t> dib(dibSize(width, height), 0);
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;  // positive: bottom-up rows
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  // The image size leaves out the header and includes the row padding.
  header.biSizeImage = static_cast<DWORD>(dib.size() - sizeof(header));
  std::memcpy(dib.data(), &header, sizeof(header));
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  for (int y = 0; y < height; ++y) {
    // Image row y goes to DIB row height-1-y, so the top line is stored last.
    uint8_t* row = dib.data() + sizeof(header) + stride * static_cast<size_t>(height - 1 - y);
    // Only width*3 bytes are copied per row, so the padding keeps the zeros from construction.
    std::memcpy(row, image.constScanLine(y), static_cast<size_t>(width) * 3);
  }
  return dib;
}

bool FrameConverter::scale(const Frame& in, Frame& out) {
  // out must already be sized, because its width and height set the target of the scale.
  if (!validFrame(in) || !validFrame(out)) return false;
  m_scale = contextFor(m_scale, in, out.width, out.height, AV_PIX_FMT_YUYV422, SWS_BICUBIC);
  if (!m_scale) return false;
  const uint8_t* src[1] = {in.data.data()};
  const int srcStride[1] = {in.stride()};
  uint8_t* dst[1] = {out.data.data()};
  const int dstStride[1] = {out.stride()};
  sws_scale(m_scale, src, srcStride, 0, in.height, dst, dstStride);
  out.index = in.index;
  out.timestampUs = in.timestampUs;
  return true;
}

bool CameraSource::renderStill(const Frame& last, QSize size, Frame& out) {
  // An empty size fails, and so does an odd width, since YUY2 stores pixels in pairs.
  if (size.isEmpty() || size.width() % 2) return false;
  out.resize(size.width(), size.height());
  // A new converter is made for each still, so no context is kept between calls.
  FrameConverter converter;
  return converter.scale(last, out);
}

}  // namespace framewick
