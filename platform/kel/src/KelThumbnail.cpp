/*
 * Turns a thumbnail descriptor held in a heap handle into an upright RGB32 QImage. The handle's
 * size is checked before it is locked, the descriptor fields are validated, and the block is
 * unlocked when LockedDescriptor leaves scope.
 */
#include "KelThumbnail.h"

#include "KelCore.h"

#include <cstring>

namespace {

// Unlocks the descriptor on scope exit.
struct LockedDescriptor {
  explicit LockedDescriptor(uint32_t handle)
    : handle(handle), address(static_cast<KelThumbnailDescriptor*>(kelHeapLock(0, handle, 0))) {}
  ~LockedDescriptor() {
    // Only a lock that returned an address is given back.
    if (address) kelHeapUnlock(0, handle, 0);
  }
  uint32_t handle;
  KelThumbnailDescriptor* address;
};

}  // namespace

QImage kelThumbnailImage(uint32_t descriptorHandle) {
  // Makes sure the block is large enough to hold every descriptor field before any of them is
  // read.
  if (kelHeapSize(0, descriptorHandle) < sizeof(KelThumbnailDescriptor)) return QImage();
  LockedDescriptor locked(descriptorHandle);
  const KelThumbnailDescriptor* d = locked.address;
  // Sides are limited to 4096, and rowBytes must cover width*3 bytes so no pixel of a row lies
  // past its stride.
  if (!d || !d->pixels || d->bitsPerPixel != 24 || d->width <= 0 || d->height <= 0 ||
      d->width > 4096 || d->height > 4096 || d->rowBytes < d->width * 3)
    return QImage();
  // Rows are stored bottom first, three bytes a pixel in blue, green, red.
  QImage image(d->width, d->height, QImage::Format_RGB32);
  for (int y = 0; y < d->height; ++y) {
    // The rows are flipped: with height 3, output row 0 reads stored row 2.
    const uint8_t* in = d->pixels + intptr_t(d->height - 1 - y) * d->rowBytes;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < d->width; ++x, in += 3) out[x] = qRgb(in[2], in[1], in[0]);
  }
  return image;
}
