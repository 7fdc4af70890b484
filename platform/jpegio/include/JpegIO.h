// JPEG decoding and encoding on libjpeg-turbo.
//
// Decoding reduces by the codec's own DCT scaling (1/2, 1/4, 1/8) when a
// smaller picture is asked for, so a thumbnail of a large photo never pays
// for the full picture. A file that lacks only its end marker decodes; a
// file whose picture data was cut off or broken is refused as soon as the
// codec notices (arithmetic-coded data, whose cut shows only as the end of
// the file, as soon as the file ends before its rows do), a picture
// larger than the decoder takes, or than the file's bytes justify, is
// refused before any of its scans is read, and a progressive file whose
// scans cost more than a real file's is refused while they are read. CMYK
// and YCCK pictures come out as RGB.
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
  TooLarge,     // a side above kMaxSide, more codec or picture memory than
                // kMaxDecoderMemory, or more scan work than a real file has
};

// The longest side the imaging platform holds.
constexpr int kMaxSide = 32768;

// The codec's own buffers (the whole-picture coefficients of a progressive
// file above all) may take this much; a file that needs more is refused
// rather than attempted.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

struct DecodeResult {
  Decoded status = Decoded::NotJpeg;
  QImage image;         // Format_RGB32 when done
  QSize storedSize;     // the size the file stores
  int orientation = 1;  // the EXIF orientation its header states (1-8)
};

// The picture of bytes at size: the codec reduces it as far as it can
// while both sides stay at least size's (down to 1/8), smooth scaling does
// the rest. An invalid size decodes the picture at its stored size.
DecodeResult decode(const QByteArray& bytes, const QSize& size = QSize());

// The stored size from the header alone; invalid for no readable header.
QSize storedSize(const QByteArray& bytes);

struct StoredHeader {
  QSize size;           // invalid for no readable header
  int orientation = 1;  // 1-8: the orientation tag of the first EXIF segment, 1 without one
};

// The stored size and EXIF orientation from the header alone, in one walk
// of its segments that keeps none of them (a header of a hundred thousand
// segments costs no more than their bytes).
StoredHeader storedHeader(const QByteArray& bytes);

// The platform's bound on a decoded picture of any format, to be weighed
// before it is decoded: sides up to kMaxSide and at most kMaxDecoderMemory
// of pixels. Pictures are held at four bytes a pixel; a decoder that makes
// a wider format (16 bits a channel, say) first pays for that. The format
// comes as a number: Qt's readers may report one they never set for a
// header they cannot read, and a number that is no format counts as four
// bytes a pixel.
bool fitsPlatform(const QSize& size, int decodedFormat = QImage::Format_RGB32);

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
