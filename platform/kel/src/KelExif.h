// EXIF properties by platform id, read from and written to files through
// exiv2. Values are kept in the platform's form: UTF-16 texts with a
// terminator, _KELDIV rationals, 16-bit, 32-bit and 8-bit integers.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

typedef QMap<int, QByteArray> KelProperties;

struct KelExifContents {
  KelProperties properties;
  bool present = false;   // the file carried EXIF data
  QString soundFile;      // the related sound file named in it, if any
};

// Reads the EXIF data of a file held in memory, or of the file at path when
// bytes is empty (only its metadata is read then). False when exiv2 cannot
// read it; every exiv2 failure is caught here.
bool kelReadExif(const QByteArray& bytes, const QString& path, KelExifContents* out);

// Puts properties and (when not empty) a JPEG thumbnail into an encoded
// JPEG or TIFF held in memory. Any thumbnail the properties came with is
// dropped when none is given.
bool kelEmbedExif(QByteArray* encoded, const KelProperties& properties, const QByteArray& thumbnailJpeg);

// Whether id names an EXIF property of the table.
bool kelIsExifProperty(int id);

// Silences exiv2's own log (once per process).
void kelQuietExiv2();
