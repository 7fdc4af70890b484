// Internal to Tolvane, not part of its interface (see include/README.md).
// The column mask of the picture rows (ImageInfo, OnlineImageInfo): which
// columns a rewrite of a photo's row writes. Bits 0x10000 to 0x80000 mean
// nothing; All sets every bit.
#pragma once

#include <QtGlobal>

namespace picturecolumns {

enum : quint32 {
  Name = 0x1,
  FileSize = 0x2,
  MediaModifyDate = 0x4,
  MediaRating = 0x8,
  MediaTag = 0x10,
  MediaComment = 0x20,
  ExifDate = 0x40,
  Orientation = 0x80,
  Latitude = 0x100,
  Longitude = 0x200,
  Altitude = 0x400,
  Address = 0x800,
  FaceDetected = 0x1000,
  IsDeleted = 0x2000,
  IsEdited = 0x4000,
  OriginalPath = 0x8000,
  IsLocalLost = 0x100000,
  All = 0xFFFFFFF,
};

}  // namespace picturecolumns
