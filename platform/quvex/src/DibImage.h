// Conversions between packed DIBs in global memory and QImage.
#pragma once

#include <windows.h>

#include <QByteArray>
#include <QImage>

namespace quvex {

// The picture of a packed DIB held in bytes; a null image for a header or
// size it cannot trust.
QImage imageFromPackedDib(const QByteArray& bytes);
// The same for a global memory handle (copied under its lock).
QImage imageFromDib(HGLOBAL dib);
// A new bottom-up DIB of the image: 32 bits when withAlpha, else 24 bits.
// Null when the image is null or memory runs out.
HGLOBAL dibFromImage(const QImage& image, bool withAlpha);
// A new handle holding the bytes; null when empty or out of memory.
HGLOBAL globalFromBytes(const QByteArray& bytes);

}  // namespace quvex
