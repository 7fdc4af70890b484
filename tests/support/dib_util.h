// Packed DIBs and pictures for the media library's imaging tests.
#pragma once

#include <windows.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstring>

#include "TestPictures.h"

namespace dibtest {

using testsupport::quadrants;
using testsupport::w;

// Each row is padded to a multiple of 4 bytes: width 5 at 24 bits is 120 bits, rounded up to 4
// words, so 16 bytes.
inline int stride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// Fields left zero keep the DIB uncompressed, and a positive height marks its rows as bottom-up.
inline BITMAPINFOHEADER header(int width, int height, int bits, uint32_t colours = 0) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bits);
  h.biClrUsed = colours;
  return h;
}

// A 24-bit bottom-up packed DIB of image.
inline QByteArray dib24(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const BITMAPINFOHEADER h = header(image.width(), image.height(), 24);
  QByteArray bytes(reinterpret_cast<const char*>(&h), sizeof h);
  const int rowBytes = stride(image.width(), 24);
  // Rows go out last image row first to match the bottom-up order the positive height declares.
  for (int y = image.height() - 1; y >= 0; --y) {
    QByteArray row(rowBytes, '\0');
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // DIB pixels store blue, green, red, in that order.
      row[x * 3] = char(qBlue(p));
      row[x * 3 + 1] = char(qGreen(p));
      row[x * 3 + 2] = char(qRed(p));
    }
    bytes += row;
  }
  return bytes;
}

// An 8-bit DIB whose palette maps index i to grey i; colours = biClrUsed
// (0 means a full palette).
inline QByteArray dib8(int width, int height, uint32_t colours) {
  const BITMAPINFOHEADER h = header(width, height, 8, colours);
  QByteArray bytes(reinterpret_cast<const char*>(&h), sizeof h);
  // When biClrUsed is 0, an 8-bit DIB has the full 256-entry palette.
  const int entries = colours ? int(colours) : 256;
  for (int i = 0; i < entries; ++i) {
    const char entry[4] = {char(i), char(i), char(i), 0};
    bytes.append(entry, 4);
  }
  // Row y takes index y*10 mod entries. With 16 colours, row 3 gets 30 % 16 = 14, which is grey
  // 14.
  for (int y = 0; y < height; ++y) bytes += QByteArray(stride(width, 8), char(y * 10 % entries));
  return bytes;
}

// Alpha is ignored, and each colour channel may differ by up to the tolerance, inclusive.
inline bool near(QRgb a, QRgb b, int tolerance = 24) {
  return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
         qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace dibtest
