/*
 * Converts raw pixel rows to and from 32-bit QImage pixels, and paints one QImage over another.
 * kelCopyPixelsIn rejects unsupported depths, clips the block's rectangle to the image, then fills
 * each target row: 24-bit rows go through widenBgrRow, and every other depth goes pixel by pixel
 * through pixelAt. pixelAt unpacks packed indices with indexAt and colours them with
 * paletteColour. kelCopyPixelsOut goes the other way, scaling the source to the block's size and
 * writing 24-bit BGR bytes.
 */
#include "KelPixels.h"

#include <QPainter>

#include <cstring>

namespace {

// Palette entries are four bytes in blue, green, red order. Without a palette, or for an index
// past paletteCount, the index maps to a grey ramp: at 4 bits maxIndex is 15, so index 5 gives
// 5*255/15 = 85.
QRgb paletteColour(const KelPixelBlock& block, int index) {
  if (block.palette && index < block.paletteCount) {
    const uint8_t* entry = block.palette + index * 4;
    return qRgb(entry[2], entry[1], entry[0]);
  }
  const int maxIndex = (1 << block.bitsPerPixel) - 1;
  const int grey = maxIndex > 0 ? index * 255 / maxIndex : 0;
  return qRgb(grey, grey, grey);
}

// Pixels are packed most significant bits first. At 4 bits, x=2 gives bitOffset 8, byte 1 and
// shift 4 (the high nibble), while x=3 gives shift 0 (the low nibble).
int indexAt(const uint8_t* row, int x, int bits) {
  const int bitOffset = x * bits;
  const uint8_t byte = row[bitOffset / 8];
  const int shift = 8 - bits - bitOffset % 8;
  return (byte >> shift) & ((1 << bits) - 1);
}

QRgb pixelAt(const KelPixelBlock& block, const uint8_t* row, int x) {
  switch (block.bitsPerPixel) {
    case 32:
    case 24: {
      // A 32-bit pixel is read like a 24-bit one, with its fourth byte skipped.
      const uint8_t* p = row + x * (block.bitsPerPixel / 8);
      return qRgb(p[2], p[1], p[0]);
    }
    case 16: {
      // Little-endian 5-5-5 pixel with the top bit ignored; widen copies the high bits into the
      // low ones, so 31 becomes 255 and 16 becomes 132.
      const uint16_t v = uint16_t(row[x * 2] | (row[x * 2 + 1] << 8));
      auto widen = [](int five) { return (five << 3) | (five >> 2); };
      return qRgb(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
    }
    default:
      return paletteColour(block, indexAt(row, x, block.bitsPerPixel));
  }
}

// 24-bit BGR to 0xffRRGGBB: four bytes are read at once and the next
// pixel's byte masked off; the last pixel, whose fourth byte may lie past
// the rows, is read byte by byte.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "a BGR pixel read as a word is 0x..RRGGBB");
void widenBgrRow(const uint8_t* row, int width, QRgb* out) {
  for (int x = 0; x + 1 < width; ++x, row += 3) {
    uint32_t pixel;
    std::memcpy(&pixel, row, 4);
    out[x] = 0xff000000u | (pixel & 0x00ffffffu);
  }
  // After the loop, row points at the last pixel, and a one-pixel row skips the loop entirely.
  if (width > 0) out[width - 1] = qRgb(row[2], row[1], row[0]);
}

// Exactly the depths pixelAt and widenBgrRow decode; others are refused before anything is
// written.
bool supportedDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

bool kelCopyPixelsIn(const KelPixelBlock& block, QImage* image) {
  if (!supportedDepth(block.bitsPerPixel)) return false;
  // The block's right and bottom edges are exclusive, hence the -1. Each scanline is written as
  // QRgb words, so the image must hold 32 bits a pixel.
  const QRect target =
      QRect(QPoint(block.left, block.top), QPoint(block.right - 1, block.bottom - 1))
          .intersected(image->rect());
  // A block wholly outside the image writes nothing and returns false.
  if (target.isEmpty()) return false;
  for (int y = 0; y < target.height(); ++y) {
    const uint8_t* row = block.firstRow + intptr_t(y) * block.rowStep;
    auto* out = reinterpret_cast<QRgb*>(image->scanLine(target.top() + y)) + target.left();
    if (block.bitsPerPixel == 24) {
      widenBgrRow(row, target.width(), out);
    } else {
      for (int x = 0; x < target.width(); ++x) out[x] = pixelAt(block, row, x);
    }
  }
  return true;
}

bool kelCopyPixelsOut(const QImage& source, const KelDrawBlock& block) {
  if (!block.firstRow || block.width <= 0 || block.height <= 0 || block.bitsPerPixel != 24 ||
      source.isNull())
    return false;
  // The source is scaled to the block's exact size, ignoring aspect ratio.
  QImage image = source;
  if (image.width() != block.width || image.height() != block.height)
    image =
        image.scaled(block.width, block.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Both accepted formats store one QRgb per pixel, so scanlines can be read as QRgb; alpha is
  // dropped in the output.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < block.height; ++y) {
    uint8_t* out = block.firstRow + intptr_t(y) * block.rowStep;
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Only width*3 bytes per row are written; anything between that and rowStep is left as it was.
    for (int x = 0; x < block.width; ++x, out += 3) {
      out[0] = uint8_t(qBlue(in[x]));
      out[1] = uint8_t(qGreen(in[x]));
      out[2] = uint8_t(qRed(in[x]));
    }
  }
  return true;
}

void kelDrawOver(QImage* target, const QImage& source, const QPoint& position) {
  QPainter painter(target);
  painter.drawImage(position, source);
}
