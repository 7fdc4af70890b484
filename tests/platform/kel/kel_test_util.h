// Helpers shared by the imaging platform tests.
#pragma once

#include <KelCore.h>

#include <QImage>
#include <QString>
#include <QVector>

namespace kt {

// Points into the UTF-16 buffer of s, so the result is valid only while s lives unchanged. Inside
// a call such as kt::w(path) it lasts to the end of the full expression.
inline const WCHAR* w(const QString& s) { return reinterpret_cast<const WCHAR*>(s.utf16()); }

// A layer holding image (24-bit pixels copied through a pixel block).
inline KelObj* layerOf(const QImage& source, int left = 0, int top = 0) {
  // RGB888 swapped gives each pixel's bytes in B, G, R order.
  const QImage image = source.convertToFormat(QImage::Format_RGB888).rgbSwapped();  // BGR rows
  KelObj* layer = Kel0CreateObj(KelTagLayer);
  // Right and bottom are left + width and top + height.
  KelRect rect{left, top, left + image.width(), top + image.height()};
  Kel0Call(layer, KelIfLayer, KelLaySetRect, &rect);
  // The block points at image's own rows and passes Qt's padded stride, so image must outlive the
  // set-pixels call.
  KelPixelBlock pixels{2,
                       image.constBits(),
                       0,
                       0,
                       image.width(),
                       image.height(),
                       24,
                       int32_t(image.bytesPerLine()),
                       nullptr,
                       0,
                       0};
  Kel0Call(layer, KelIfLayer, KelLaySetPixels, 0, &pixels);
  return layer;
}

inline KelObj* pictureOf(const QImage& image) {
  KelObj* picture = Kel0CreateObj(KelTagPicture);
  KelSize size{image.width(), image.height()};
  Kel0Call(picture, KelIfPicture, KelPicSetSize, &size);
  Kel0Call(picture, KelIfPicture, KelPicInsertLayer, 1, layerOf(image));
  return picture;
}

inline KelSize sizeOf(KelObj* picture) {
  // Zeroed, so a failed call reports 0 x 0.
  KelSize size{0, 0};
  Kel0Call(picture, KelIfPicture, KelPicGetSize, &size);
  return size;
}

// The picture drawn as an RGB32 image.
inline QImage drawn(KelObj* picture) {
  const KelSize size = sizeOf(picture);
  // An empty picture gives a null image, which drawn() comparisons in tests also give on a failed
  // draw.
  if (size.width <= 0 || size.height <= 0) return QImage();
  QImage bgr(size.width, size.height, QImage::Format_RGB888);
  KelDrawBlock block{
      1, bgr.bits(), {0, 0}, size.width, size.height, 24, int32_t(bgr.bytesPerLine()), {0, 0, 0}};
  if (Kel0Call(picture, KelIfPicture, KelPicDraw, 0, &block) != 0) return QImage();
  // Swapped back to RGB and made RGB32, so that drawn pictures compare equal to one another by
  // QImage equality.
  return bgr.rgbSwapped().convertToFormat(QImage::Format_RGB32);
}

inline KelRect rectOf(KelObj* layer) {
  KelRect rect{0, 0, 0, 0};
  Kel0Call(layer, KelIfLayer, KelLayGetRect, &rect);
  return rect;
}

// A picture with four differently coloured quadrants, easy to follow
// through turns and flips.
inline QImage quadrants(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Top left is red, top right green, bottom left yellow and bottom right blue. With an odd
      // width of 5, the right half starts at x = 2.
      const bool right = x >= width / 2, bottom = y >= height / 2;
      image.setPixel(
          x, y, right ? (bottom ? 0xff0000ff : 0xff00ff00) : (bottom ? 0xffffff00 : 0xffff0000));
    }
  return image;
}

}  // namespace kt
