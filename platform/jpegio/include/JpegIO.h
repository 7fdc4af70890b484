// JPEG decoding and encoding on libjpeg-turbo.
//
// Decoding reduces by the codec's own DCT scaling (1/2, 1/4, 1/8) when a
// smaller picture is asked for, so a thumbnail of a large photo never pays
// for the full picture. A file that lacks only its end marker decodes; a
// file whose picture data was cut off or broken is refused as soon as the
// codec notices, and a picture larger than the decoder takes is refused
// before its rows are decoded. CMYK and YCCK pictures come out as RGB.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>

namespace jpegio {

enum class Decoded {
  Done,
  NotJpeg,      // no JPEG header
  Unsupported,  // a JPEG this decoder leaves to others
  Corrupt,      // broken or cut-off picture data
  TooLarge,     // a side above kMaxSide, or more codec or picture memory than kMaxDecoderMemory
};

// The longest side the imaging platform holds.
constexpr int kMaxSide = 32768;

// The codec's own buffers (the whole-picture coefficients of a progressive
// file above all) may take this much; a file that needs more is refused
// rather than attempted.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

struct DecodeResult {
  Decoded status = Decoded::NotJpeg;
  QImage image;      // Format_RGB32 when done
  QSize storedSize;  // the size the file stores
};

// The picture of bytes at size: the codec reduces it as far as it can
// while both sides stay at least size's (down to 1/8), smooth scaling does
// the rest. An invalid size decodes the picture at its stored size.
DecodeResult decode(const QByteArray& bytes, const QSize& size = QSize());

// The stored size from the header alone; invalid for no readable header.
QSize storedSize(const QByteArray& bytes);

// JFIF density units.
enum DensityUnit : uint8_t { AspectOnly = 0, PerInch = 1, PerCentimetre = 2 };

struct EncodeOptions {
  int quality = 95;  // 1-100
  DensityUnit densityUnit = AspectOnly;
  uint16_t xDensity = 1;
  uint16_t yDensity = 1;
  QByteArray exif;        // a TIFF-structured EXIF block, or empty
  QByteArray iccProfile;  // an ICC colour profile (APP2 segments), or empty
  QByteArray xmp;         // an XMP packet (its APP1 segment), or empty
};

// Encodes image (any format; RGB32 and ARGB32 are read in place) as a
// baseline JFIF JPEG, 4:2:0, with an APP1 EXIF segment, an APP1 XMP
// segment and the APP2 segments of an ICC profile when options carry them.
// Empty on failure (also for an EXIF block or an XMP packet that a segment
// cannot hold).
QByteArray encode(const QImage& image, const EncodeOptions& options);

// The largest EXIF block an APP1 segment holds.
constexpr int kMaxExifBytes = 65533 - 6;

// The largest XMP packet an APP1 segment holds (after its namespace name).
constexpr int kMaxXmpBytes = 65533 - 29;

}  // namespace jpegio
