// Filling an _EXIF_INFORMATION from a picture file.
#pragma once

#include "ExifInformation.h"

// 1 when the file was opened and its kind can carry EXIF data (the record
// may still have received nothing), else 0 with the record untouched. The
// record is not cleared first.
extern "C" int GetImageExif(const WCHAR* path, _EXIF_INFORMATION* record);

// Zero-fills the record; null is ignored.
extern "C" void ClearExifInfo(_EXIF_INFORMATION* record);

// Property ids in the order GetImageExif asks for them.
extern const int kImageExifReadOrder[64];
