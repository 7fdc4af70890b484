// A layer: pixels placed at a rectangle of its picture, a name and four
// plain attributes.
#pragma once

#include "KelObj.h"

#include <QImage>
#include <QString>

class KelLayerObj : public KelObj {
 public:
  KelLayerObj();
  // A layer holding image, placed at rect's top-left corner.
  KelLayerObj(const QImage& image, const KelRect& rect, int bitDepth);

  const QImage& image() const { return m_image; }
  void setImage(const QImage& image);
  const KelRect& rect() const { return m_rect; }
  QString name() const { return m_name; }

  KelObj* clone() const override;
  intptr_t call(int interface, int operation, intptr_t a, intptr_t b) override;

 private:
  intptr_t setRect(const KelRect* rect);
  intptr_t setPixels(const KelPixelBlock* block);
  intptr_t getName(intptr_t bytes, WCHAR* buffer) const;
  KelObj* resampled(const KelResampleBlock* block) const;
  KelObj* cropped(const KelCropBlock* block) const;
  KelObj* rotated(const KelRotateBlock* block) const;
  KelObj* flipped(intptr_t direction) const;
  KelObj* derived(const QImage& image, int left, int top) const;

  QImage m_image;  // RGB32 or ARGB32, the size of m_rect
  KelRect m_rect{0, 0, 0, 0};
  int m_bitDepth = 24;
  QString m_name;
  intptr_t m_attributes[4] = {0, 0, 0, 0};  // ids 8, 10, 14, 18
};
