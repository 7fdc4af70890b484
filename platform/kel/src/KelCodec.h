// Reading and writing picture files: pixels through Qt's image readers and
// writers, EXIF data through KelExif.
#pragma once

#include "KelCore.h"
#include "KelExif.h"

#include <QImage>
#include <QSize>
#include <QString>

struct KelDecoded {
  QImage image;  // null for a properties-only load
  QSize size;    // the size the file stores
  int kind = KelKindUnknown;
  KelExifContents exif;
};

// 0 or a load result of KelCore.h. A picture is weighed by its header
// before it is decoded, in every format; nothing a file does makes the
// load throw.
int kelLoadFile(const QString& path, const KelLoadBlock& block, KelDecoded* out);

struct KelEncodeRequest {
  QImage image;
  int quality = 95;          // JPEG only
  KelExifContents exif;      // JPEG and TIFF only
  QByteArray thumbnailJpeg;  // JPEG and TIFF only
};

// Save errors (0 = done). The file appears whole or not at all, and is on
// the disk (synced) before the save reports done.
enum : int {
  KelSaveBadArguments = 1,
  KelSaveUnknownFormat = 2,
  KelSaveEncodeFailed = 3,
  KelSaveExifFailed = 4,
  KelSaveWriteFailed = 5
};

int kelSaveFile(const QString& path, const KelEncodeRequest& request);

// A JPEG of image for an EXIF thumbnail.
QByteArray kelEncodeThumbnail(const QImage& image);
