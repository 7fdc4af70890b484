// A stand-in photo writer for the device manager's snapshot save, used only
// while the media library's imaging part is not linked into the program: it
// writes the packed bitmap with Qt's image writers, without EXIF data. The
// device layer's own definition replaces it as soon as it is built in.
#include "DeviceManager.h"

#include <objbase.h>

#include <QImage>

#include <cstring>

namespace {

// A 24- or 32-bit uncompressed packed bitmap as an image; null otherwise.
QImage ImageFromPackedDib(const void* dib) {
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib, sizeof(header));
  if (header.biSize < sizeof(header) || header.biCompression != BI_RGB || header.biWidth <= 0 ||
      header.biHeight == 0 || (header.biBitCount != 24 && header.biBitCount != 32))
    return QImage();
  const int width = header.biWidth;
  const int height = header.biHeight > 0 ? header.biHeight : -header.biHeight;
  const int bytesPerPixel = header.biBitCount / 8;
  const int stride = ((width * header.biBitCount + 31) / 32) * 4;
  const auto* bits = static_cast<const uchar*>(dib) + header.biSize;
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const int sourceRow = header.biHeight > 0 ? height - 1 - y : y;
    const uchar* row = bits + static_cast<size_t>(sourceRow) * stride;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x, row += bytesPerPixel) out[x] = qRgb(row[2], row[1], row[0]);
  }
  return image;
}

}  // namespace

__attribute__((weak)) int CDeviceManager::SaveSnapshot(int index, void* image, const WCHAR* path) {
  if (!path) return 0;
  void* frame = image;
  if (!frame && (!GetStillImage(index, &frame) || !frame)) return 0;
  const QImage picture = ImageFromPackedDib(frame);
  if (!image) CoTaskMemFree(frame);
  if (picture.isNull()) return 0;
  const QString file = QString::fromUtf16(path);
  return picture.save(file, file.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? "BMP" : "JPG", 92) ? 1 : 0;
}
