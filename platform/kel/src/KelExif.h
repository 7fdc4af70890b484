// EXIF properties by platform id, read from and written to files through
// exiv2. Values are kept in the platform's form: UTF-16 texts with a
// terminator, _KELDIV rationals, 16-bit, 32-bit and 8-bit integers.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

namespace Exiv2 {
class ExifData;
}

typedef QMap<int, QByteArray> KelProperties;

struct KelExifContents {
  KelProperties properties;
  bool present = false;  // the file carried EXIF data
  QString soundFile;     // the related sound file named in it, if any
  // Every tag the file carried, also those the property table does not
  // know; a save keeps them.
  std::shared_ptr<const Exiv2::ExifData> original;
  // The file's ICC colour profile when it describes RGB pixels (a saved
  // copy is RGB, so a CMYK or grey profile would be wrong there), and its
  // XMP packet; a save carries both over.
  QByteArray iccProfile;
  QByteArray xmpPacket;
};

// Reads the EXIF data of a file held in memory, or of the file at path when
// bytes is empty (only its metadata is read then). False when exiv2 cannot
// read it; every exiv2 failure is caught here. A JPEG's colour profile is
// joined from its chunks apart from the rest: a profile that cannot be
// trusted is left out with a warning, and the EXIF and XMP data are read
// all the same. So is XMP beyond a megabyte a file, before exiv2 parses
// it: a TIFF's or WebP's packets count together (a WebP's chunks in file
// order, a TIFF's fields from the last back, as exiv2 keeps what the last
// holds), a PNG's within the text Qt's reader gets; a JPEG's segment is
// smaller.
bool kelReadExif(const QByteArray& bytes, const QString& path, KelExifContents* out);

// The EXIF data of a saved file: the original's tags (less its thumbnail
// and the tags that described the old file's own encoding), the properties
// over them, the thumbnail when not empty, and the tags every camera file
// carries where they are missing. Given as a TIFF-structured block for a
// JPEG's APP1 segment (empty for no EXIF data) of at most maxBytes; false
// when it cannot be made.
// A block too large for that drops the thumbnail first; when it still does
// not fit, the original's tags are kept and the changes that do not fit
// with them are left out with a warning naming them. No tag is ever left
// out silently.
bool kelExifBlock(const KelExifContents& exif, const QByteArray& thumbnailJpeg, int maxBytes,
                  QByteArray* block);

// The XMP packet for a saved copy: the original's, less the statements
// about the old picture's size and orientation that the copy's EXIF data
// states anew. Empty when the original had none.
QByteArray kelXmpPacket(const KelExifContents& exif);

// The same EXIF data, with the colour profile and the XMP packet, put into
// an encoded TIFF held in memory.
bool kelEmbedExif(QByteArray* encoded, const KelExifContents& exif,
                  const QByteArray& thumbnailJpeg);

// The JFIF density that agrees with the properties' XResolution,
// YResolution and ResolutionUnit: unit 1 per inch, 2 per centimetre, 0 for
// a plain aspect ratio; false when they give no usable resolution.
bool kelExifDensity(const KelProperties& properties, int* unit, int* x, int* y);

// Whether id names an EXIF property of the table.
bool kelIsExifProperty(int id);

// Silences exiv2's own log (once per process).
void kelQuietExiv2();
