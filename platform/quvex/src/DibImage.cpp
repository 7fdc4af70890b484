/*
 * Converts between packed DIB bytes and QImage in both directions. imageFromDib copies a global
 * block under its lock and hands the bytes to imageFromPackedDib, which checks the header, colour
 * table and row area against the byte count before turning each stored row into a 32-bit RGB scan
 * line. dibFromImage goes the other way, writing a new bottom-up 24- or 32-bit DIB with
 * biSizeImage set. globalFromBytes copies raw bytes into a new block, and the caller owns every
 * handle returned.
 */
#include "DibImage.h"

#include <JpegIO.h>
#include <PictureWeight.h>

#include <QVector>

#include <cstring>

namespace quvex {
namespace {

// BI_BITFIELDS is read only with these masks, so 32-bit pixels always come as blue, green, red,
// then an unused byte.
const quint32 kRedMask = 0x00FF0000u;
const quint32 kGreenMask = 0x0000FF00u;
const quint32 kBlueMask = 0x000000FFu;

// Rows are padded to a multiple of 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
// bytes. The 64-bit width keeps width * bitCount from overflowing.
qint64 strideOf(qint64 width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// Entries of the colour table: biClrUsed, or all of them for 0.
int paletteEntries(const BITMAPINFOHEADER& header) {
  if (header.biBitCount > 8) return 0;
  const int full = 1 << header.biBitCount;
  // A biClrUsed above the depth's maximum is capped at the full table, so 300 at 8 bits reads as
  // 256 entries.
  if (header.biClrUsed == 0 || header.biClrUsed > DWORD(full)) return full;
  return int(header.biClrUsed);
}

bool usualMasks(const QByteArray& bytes, qint64 offset) {
  // The three masks follow the 40-byte header; with too few bytes they cannot be checked, and the
  // DIB is refused.
  if (bytes.size() < offset + 12) return false;
  quint32 masks[3];
  std::memcpy(masks, bytes.constData() + offset, sizeof masks);
  return masks[0] == kRedMask && masks[1] == kGreenMask && masks[2] == kBlueMask;
}

QRgb paletteColour(const BYTE* palette, int entries, int index) {
  // An index past the table gives black instead of reading beyond it, as with a 4-bit index 12
  // when biClrUsed is 10.
  if (index >= entries) return qRgb(0, 0, 0);
  const BYTE* quad = palette + index * 4;
  return qRgb(quad[2], quad[1], quad[0]);
}

void convertRow(const BYTE* row, int width, int bitCount, const BYTE* palette, int entries,
                QRgb* out) {
  for (int x = 0; x < width; ++x) {
    switch (bitCount) {
      case 1:
        // The leftmost pixel sits in the high bit: x = 9 reads bit 6 of byte 1.
        out[x] = paletteColour(palette, entries, (row[x / 8] >> (7 - x % 8)) & 1);
        break;
      case 4:
        // Even x takes the high nibble and odd x the low one.
        out[x] = paletteColour(palette, entries, (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
        break;
      case 8:
        out[x] = paletteColour(palette, entries, row[x]);
        break;
      case 24:
        out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
        break;
      default:  // 32
        out[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
        break;
    }
  }
}

}  // namespace

QImage imageFromPackedDib(const QByteArray& bytes) {
  BITMAPINFOHEADER header{};
  if (bytes.size() < int(sizeof header)) return QImage();
  std::memcpy(&header, bytes.constData(), sizeof header);
  const int bitCount = header.biBitCount;
  const bool knownDepth =
      bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
  // A negative height marks a top-down DIB; negating in 64 bits keeps the most negative height
  // from overflowing.
  const qint64 height = header.biHeight < 0 ? -qint64(header.biHeight) : header.biHeight;
  if (header.biSize < sizeof header || header.biSize > DWORD(bytes.size()) || !knownDepth ||
      header.biWidth <= 0 || height <= 0 || header.biWidth > 32767 || height > 32767 ||
      !jpegio::fitsPlatform(QSize(header.biWidth, int(height))))
    return QImage();

  qint64 offset = header.biSize;
  // Masks are taken only after a plain 40-byte header; a larger header with BI_BITFIELDS falls to
  // the next branch and is refused.
  if (header.biCompression == BI_BITFIELDS && bitCount == 32 && header.biSize == sizeof header) {
    if (!usualMasks(bytes, offset)) return QImage();
    offset += 12;
  } else if (header.biCompression != BI_RGB) {
    return QImage();
  }
  const int entries = paletteEntries(header);
  const BYTE* palette = reinterpret_cast<const BYTE*>(bytes.constData()) + offset;
  offset += qint64(entries) * 4;
  const qint64 stride = strideOf(header.biWidth, bitCount);
  // The colour table and every padded row must lie inside the bytes, or nothing is read.
  if (offset + stride * height > bytes.size()) return QImage();

  QImage image(header.biWidth, int(height), QImage::Format_RGB32);
  // A null image here means Qt could not allocate the pixels.
  if (image.isNull()) return QImage();
  const BYTE* pixels = reinterpret_cast<const BYTE*>(bytes.constData()) + offset;
  const bool bottomUp = header.biHeight > 0;
  for (int y = 0; y < height; ++y) {
    // In a bottom-up DIB the top row is stored last, so output row 0 reads stored row height - 1.
    const qint64 stored = bottomUp ? height - 1 - y : y;
    convertRow(pixels + stored * stride, header.biWidth, bitCount, palette, entries,
               reinterpret_cast<QRgb*>(image.scanLine(y)));
  }
  return image;
}

QImage imageFromDib(HGLOBAL dib) {
  const SIZE_T size = GlobalSize(dib);
  const void* data = size ? GlobalLock(dib) : nullptr;
  // QByteArray sizes are int, so larger blocks are refused.
  if (!data || size > SIZE_T(INT32_MAX)) {
    if (data) GlobalUnlock(dib);
    return QImage();
  }
  // The bytes are copied so that the block can be unlocked before parsing.
  const QByteArray bytes(static_cast<const char*>(data), int(size));
  GlobalUnlock(dib);
  return imageFromPackedDib(bytes);
}

HGLOBAL dibFromImage(const QImage& image, bool withAlpha) {
  if (image.isNull()) return nullptr;
  const QImage source =
      pictureweight::converted(image, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (source.isNull()) return nullptr;  // no memory for the conversion
  const int bitCount = withAlpha ? 32 : 24;
  const qint64 stride = strideOf(source.width(), bitCount);
  const qint64 imageBytes = stride * source.height();
  // GMEM_ZEROINIT leaves each row's padding bytes zero.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + imageBytes);
  BYTE* bytes = dib ? static_cast<BYTE*>(GlobalLock(dib)) : nullptr;
  if (!bytes) {
    if (dib) GlobalFree(dib);
    return nullptr;
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = source.width();
  header.biHeight = source.height();
  header.biPlanes = 1;
  header.biBitCount = WORD(bitCount);
  header.biCompression = BI_RGB;
  header.biSizeImage = DWORD(imageBytes);
  std::memcpy(bytes, &header, sizeof header);
  for (int y = 0; y < source.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    // Rows are written in reverse order so the result is bottom-up with a positive biHeight.
    BYTE* out = bytes + sizeof header + (source.height() - 1 - y) * stride;
    for (int x = 0; x < source.width(); ++x) {
      *out++ = BYTE(qBlue(in[x]));
      *out++ = BYTE(qGreen(in[x]));
      *out++ = BYTE(qRed(in[x]));
      if (withAlpha) *out++ = BYTE(qAlpha(in[x]));
    }
  }
  GlobalUnlock(dib);
  return dib;
}

HGLOBAL globalFromBytes(const QByteArray& bytes) {
  if (bytes.isEmpty()) return nullptr;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(bytes.size()));
  void* data = memory ? GlobalLock(memory) : nullptr;
  if (!data) {
    if (memory) GlobalFree(memory);
    return nullptr;
  }
  std::memcpy(data, bytes.constData(), SIZE_T(bytes.size()));
  GlobalUnlock(memory);
  return memory;
}

}  // namespace quvex
