// Arithmetic-coded JPEG files that cost a decoder far more than their
// bytes. Arithmetic coding needs no bits at all for a picture that holds
// nothing: a scan may end before its first byte, and the decoder reads
// what it lacks as zeros, which decode as a flat picture. So a few bytes of
// headers describe any number of blocks, and any number of passes over
// them. Written byte by byte; no tool is needed to make them.
#pragma once

#include "hostile_pictures.h"

#include <QByteArray>

namespace hostilejpegs {

// SOI, an all-ones quantisation table and the frame of one grey component,
// arithmetic-coded (sequential or progressive). The codec's default
// conditioning serves: no table segment is needed.
inline QByteArray arithmeticGreyHeader(int width, int height, bool progressive) {
  QByteArray jpeg("\xFF\xD8", 2);
  jpeg += hostile::jpegSegment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
  const uint8_t frame = progressive ? 0xCA : 0xC9;
  jpeg += hostile::jpegSegment(frame, QByteArray(1, 8) + hostile::be16(height) +
                                          hostile::be16(width) + QByteArray("\x01\x01\x11\x00", 4));
  return jpeg;
}

// A scan of the one component over coefficients first..last without data.
inline QByteArray emptyScan(int first, int last) {
  return hostile::jpegSegment(0xDA,
                              QByteArray("\x01\x01\x00", 3) + char(first) + char(last) + '\0');
}

// A progressive flat picture: its DC scan, then the full AC band acScans
// times (each repeat is valid: it refines no bit, it sets the same zero
// coefficients again). 63 repeats are as many passes over the picture as
// the older bound let through.
inline QByteArray arithmeticProgressiveBomb(int width, int height, int acScans) {
  QByteArray jpeg = arithmeticGreyHeader(width, height, true) + emptyScan(0, 0);
  for (int i = 0; i < acScans; ++i) jpeg += emptyScan(1, 63);
  return jpeg + QByteArray("\xFF\xD9", 2);
}

// A sequential flat picture of width x height in about a hundred bytes.
inline QByteArray arithmeticBaselineFlat(int width, int height) {
  return arithmeticGreyHeader(width, height, false) + emptyScan(0, 63) + QByteArray("\xFF\xD9", 2);
}

}  // namespace hostilejpegs
