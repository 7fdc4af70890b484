/*
 * Each call operation of the layer interface is dispatched here to a field or a helper. The four
 * plain attributes live in m_attributes, one slot for each setter/getter pair. setRect and
 * setImage keep m_image the size of m_rect. Resample, crop, rotate and flip never change this
 * layer: each builds a new image and hands it to derived, which returns a new layer with one
 * reference and this layer's name, bit depth and attributes.
 */
#include "KelLayerObj.h"

#include "KelPixels.h"

#include <QTransform>

#include <cmath>

namespace {

// Maps each of the four attribute operations, setter and getter alike, to its slot in
// m_attributes; -1 for any other operation, which call then sends on to its switch.
int attributeSlot(int operation) {
  switch (operation) {
    case KelLaySetAttr8:
    case KelLayGetAttr8:
      return 0;
    case KelLaySetAttr10:
    case KelLayGetAttr10:
      return 1;
    case KelLaySetAttr14:
    case KelLayGetAttr14:
      return 2;
    case KelLaySetAttr18:
    case KelLayGetAttr18:
      return 3;
    default:
      return -1;
  }
}

bool isAttributeSetter(int operation) {
  return operation == KelLaySetAttr8 || operation == KelLaySetAttr10 ||
         operation == KelLaySetAttr14 || operation == KelLaySetAttr18;
}

// Scales length by numerator / denominator, rounded; 0 when it cannot.
int scaledLength(int length, int numerator, int denominator) {
  // A ratio part of zero or below gives 0, which resampled takes as failure. The 64-bit product
  // cannot overflow, and adding half the denominator rounds to nearest: length 100 at 2/3 gives
  // (200 + 1) / 3 = 67.
  if (numerator <= 0 || denominator <= 0) return 0;
  const int64_t scaled = (int64_t(length) * numerator + denominator / 2) / denominator;
  // Over kelMaxSide is refused; a result that rounds to 0 is lifted to 1, so length 1 at 1/3 gives
  // (1 + 1) / 3 = 0, then 1.
  if (scaled > kelMaxSide) return 0;
  return scaled < 1 ? 1 : int(scaled);
}

}  // namespace

KelLayerObj::KelLayerObj() : KelObj(KelTagLayer) {}

KelLayerObj::KelLayerObj(const QImage& image, const KelRect& rect, int bitDepth)
  : KelObj(KelTagLayer), m_image(image), m_rect(rect), m_bitDepth(bitDepth) {}

// The top-left corner stays; right and bottom move so the rectangle keeps the new image's size.
void KelLayerObj::setImage(const QImage& image) {
  m_image = image;
  m_rect.right = m_rect.left + image.width();
  m_rect.bottom = m_rect.top + image.height();
}

// The copy starts with the one reference that KelObj's constructor gives it.
KelObj* KelLayerObj::clone() const {
  auto* copy = new KelLayerObj(m_image, m_rect, m_bitDepth);
  copy->m_name = m_name;
  std::copy(std::begin(m_attributes), std::end(m_attributes), copy->m_attributes);
  return copy;
}

// Any other interface gives -1.
intptr_t KelLayerObj::call(int interface, int operation, intptr_t a, intptr_t b) {
  if (interface != KelIfLayer) return -1;
  const int slot = attributeSlot(operation);
  // A getter answers the stored word; a setter stores a and answers 0.
  if (slot >= 0) {
    if (!isAttributeSetter(operation)) return m_attributes[slot];
    m_attributes[slot] = a;
    return 0;
  }
  switch (operation) {
    // A move goes through setRect as well, so a move that also changes the size replaces the
    // pixels.
    case KelLaySetRect:
    case KelLayMoveRect:
      return setRect(kelPointer<const KelRect>(a));
    case KelLaySetName:
      // b points to a NUL-terminated UTF-16 text; a null b is refused and the name is kept.
      if (!b) return -1;
      m_name = QString::fromUtf16(kelPointer<const char16_t>(b));
      return 0;
    case KelLayGetName:
      // a is the buffer's size in bytes and b the buffer; see getName.
      return getName(a, kelPointer<WCHAR>(b));
    case KelLayGetRect:
      // a points to the KelRect that receives the rectangle.
      if (!a) return -1;
      *kelPointer<KelRect>(a) = m_rect;
      return 0;
    case KelLaySetBitDepth:
      // Stored as given, with no check.
      m_bitDepth = int(a);
      return 0;
    case KelLaySetPixels:
      return setPixels(kelPointer<const KelPixelBlock>(b));
    case KelLayLinked:
      return 0;  // layers are never linked by this platform
    // Each of these answers a new layer, cast to a word, or 0 when it cannot be made.
    case KelLayResample:
      return reinterpret_cast<intptr_t>(resampled(kelPointer<const KelResampleBlock>(b)));
    case KelLayCrop:
      return reinterpret_cast<intptr_t>(cropped(kelPointer<const KelCropBlock>(b)));
    case KelLayRotate:
      return reinterpret_cast<intptr_t>(rotated(kelPointer<const KelRotateBlock>(b)));
    case KelLayFlip:
      return reinterpret_cast<intptr_t>(flipped(a));
    default:
      return -1;
  }
}

// The sides are worked out in 64 bits so that right - left cannot overflow an int; a negative side
// or one over kelMaxSide is refused. Only a change of size replaces the pixels, with black RGB32;
// a plain move of the same size keeps them.
intptr_t KelLayerObj::setRect(const KelRect* rect) {
  if (!rect) return -1;
  const int64_t width = int64_t(rect->right) - rect->left;
  const int64_t height = int64_t(rect->bottom) - rect->top;
  if (width < 0 || height < 0 || width > kelMaxSide || height > kelMaxSide) return -1;
  if (width != m_image.width() || height != m_image.height()) {
    QImage image;
    // A side of 0 leaves a null image, which setPixels and the derived operations then refuse.
    if (width > 0 && height > 0) {
      image = QImage(int(width), int(height), QImage::Format_RGB32);
      // When the image cannot be allocated, nothing changes, the rectangle included.
      if (image.isNull()) return -1;
      image.fill(Qt::black);
    }
    m_image = image;
  }
  m_rect = *rect;
  return 0;
}

intptr_t KelLayerObj::setPixels(const KelPixelBlock* block) {
  // A layer with no pixels (a side of 0) takes none.
  if (!block || !block->firstRow || m_image.isNull()) return -1;
  return kelCopyPixelsIn(*block, &m_image) ? 0 : -1;
}

// The capacity is counted in UTF-16 units, bytes / 2. The full length is answered either way, so a
// caller can spot a cut name: "Layer" with 8 bytes gives capacity 4, copies "Lay" and a
// terminator, and answers 5.
intptr_t KelLayerObj::getName(intptr_t bytes, WCHAR* buffer) const {
  const intptr_t capacity = bytes / 2;
  // With no buffer, or no room even for the terminator, only the length is answered.
  if (!buffer || capacity <= 0) return m_name.size();
  const int count = int(std::min<intptr_t>(m_name.size(), capacity - 1));
  std::copy_n(reinterpret_cast<const WCHAR*>(m_name.utf16()), count, buffer);
  buffer[count] = 0;
  return m_name.size();
}

KelObj* KelLayerObj::derived(const QImage& image, int left, int top) const {
  // A null image yields no layer, so every derived operation answers 0 for it.
  if (image.isNull()) return nullptr;
  KelRect rect{left, top, left + image.width(), top + image.height()};
  auto* layer = new KelLayerObj(image, rect, m_bitDepth);
  layer->m_name = m_name;
  std::copy(std::begin(m_attributes), std::end(m_attributes), layer->m_attributes);
  return layer;
}

// The horizontal ratio scales the width and the vertical one the height: 300x200 at 1/2 and 1/2
// gives 150x100.
KelObj* KelLayerObj::resampled(const KelResampleBlock* block) const {
  if (!block || m_image.isNull()) return nullptr;
  const int width = scaledLength(m_image.width(), block->hNumerator, block->hDenominator);
  const int height = scaledLength(m_image.height(), block->vNumerator, block->vDenominator);
  if (width == 0 || height == 0) return nullptr;
  // At the same size a deep copy is taken rather than scaled, and the layer keeps its place.
  if (width == m_image.width() && height == m_image.height())
    return derived(m_image.copy(), m_rect.left, m_rect.top);
  return derived(m_image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                 m_rect.left, m_rect.top);
}

// The new layer's rectangle is the cut in this layer's own coordinates.
KelObj* KelLayerObj::cropped(const KelCropBlock* block) const {
  if (!block || m_image.isNull()) return nullptr;
  // The block's right and bottom are exclusive, while QRect's corner points are inclusive, hence
  // the - 1. The cut is clipped to the image: 10,10,50,40 on a 30x30 image gives a 20x20 cut at
  // 10,10.
  const QRect cut =
      QRect(QPoint(block->left, block->top), QPoint(block->right - 1, block->bottom - 1))
          .intersected(m_image.rect());
  // A cut outside the image gives no layer.
  if (cut.isEmpty()) return nullptr;
  return derived(m_image.copy(cut), cut.left(), cut.top());
}

KelObj* KelLayerObj::rotated(const KelRotateBlock* block) const {
  if (!block || m_image.isNull()) return nullptr;
  // The remainder keeps the sign, so 450 becomes 90 and -90 stays -90; a full turn gives a plain
  // copy.
  const int angle = block->angle % 360;
  if (angle == 0) return derived(m_image.copy(), m_rect.left, m_rect.top);
  // Qt turns clockwise on screen for positive angles; ours turn the other way.
  QTransform turn;
  turn.rotate(-angle);
  QImage image = m_image.transformed(turn, Qt::SmoothTransformation);
  // Turns by a multiple of 90 degrees leave no uncovered corners, so they are not flattened.
  if (angle % 90 != 0 && image.hasAlphaChannel()) {
    // Corners uncovered by an oblique turn are white, not transparent.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    kelDrawOver(&flat, image, QPoint(0, 0));
    image = flat;
  }
  // The turned layer keeps the old top-left corner; its size is the size of the turned image's
  // bounds.
  return derived(image, m_rect.left, m_rect.top);
}

KelObj* KelLayerObj::flipped(intptr_t direction) const {
  if (m_image.isNull()) return nullptr;
  // 1 mirrors left to right; every other value mirrors top to bottom.
  const bool leftRight = direction == 1;
  return derived(m_image.mirrored(leftRight, !leftRight), m_rect.left, m_rect.top);
}
