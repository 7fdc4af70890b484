// Pictures of the imaging platform made from and drawn into images, for
// its tests and benchmarks.
#pragma once

#include <KelCore.h>

#include <QImage>
#include <QString>
#include <QVector>

#include "TestPictures.h"

namespace kt {

using testsupport::quadrants;
using testsupport::w;

// A layer holding bgr, 24-bit rows in blue, green, red order (copied
// through a pixel block).
inline KelObj* layerOfBgr(const QImage& bgr, int left = 0, int top = 0) {
  KelObj* layer = Kel0CreateObj(KelTagLayer);
  KelRect rect{left, top, left + bgr.width(), top + bgr.height()};
  Kel0Call(layer, KelIfLayer, KelLaySetRect, &rect);
  KelPixelBlock pixels{2,
                       bgr.constBits(),
                       0,
                       0,
                       bgr.width(),
                       bgr.height(),
                       24,
                       int32_t(bgr.bytesPerLine()),
                       nullptr,
                       0,
                       0};
  Kel0Call(layer, KelIfLayer, KelLaySetPixels, 0, &pixels);
  return layer;
}

inline KelObj* layerOf(const QImage& image, int left = 0, int top = 0) {
  return layerOfBgr(image.convertToFormat(QImage::Format_RGB888).rgbSwapped(), left, top);
}

// A picture of one layer holding bgr (rows as layerOfBgr takes them).
inline KelObj* pictureOfBgr(const QImage& bgr) {
  KelObj* picture = Kel0CreateObj(KelTagPicture);
  KelSize size{bgr.width(), bgr.height()};
  Kel0Call(picture, KelIfPicture, KelPicSetSize, &size);
  Kel0Call(picture, KelIfPicture, KelPicInsertLayer, 1, layerOfBgr(bgr));
  return picture;
}

inline KelObj* pictureOf(const QImage& image) {
  return pictureOfBgr(image.convertToFormat(QImage::Format_RGB888).rgbSwapped());
}

inline KelSize sizeOf(KelObj* picture) {
  KelSize size{0, 0};
  Kel0Call(picture, KelIfPicture, KelPicGetSize, &size);
  return size;
}

// The picture drawn as an RGB32 image.
inline QImage drawn(KelObj* picture) {
  const KelSize size = sizeOf(picture);
  if (size.width <= 0 || size.height <= 0) return QImage();
  QImage bgr(size.width, size.height, QImage::Format_RGB888);
  KelDrawBlock block{
      1, bgr.bits(), {0, 0}, size.width, size.height, 24, int32_t(bgr.bytesPerLine()), {0, 0, 0}};
  if (Kel0Call(picture, KelIfPicture, KelPicDraw, 0, &block) != 0) return QImage();
  return bgr.rgbSwapped().convertToFormat(QImage::Format_RGB32);
}

inline KelRect rectOf(KelObj* layer) {
  KelRect rect{0, 0, 0, 0};
  Kel0Call(layer, KelIfLayer, KelLayGetRect, &rect);
  return rect;
}

}  // namespace kt
