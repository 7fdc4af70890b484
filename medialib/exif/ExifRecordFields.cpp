#include "exif/ExifRecordFields.h"

#include <iterator>

namespace {

// The capacity counts WCHARs and only matters for text fields.
#define FIELD(id, bit, member, kind)                                   \
  {                                                                    \
    id, bit, offsetof(_EXIF_INFORMATION, member), ExifFieldKind::kind, \
        int(sizeof(_EXIF_INFORMATION::member) / (sizeof(WCHAR)))       \
  }
#define TEXT(id, bit, index)                                                   \
  {                                                                            \
    id, bit, offsetof(_EXIF_INFORMATION, Texts) + (index)*260 * sizeof(WCHAR), \
        ExifFieldKind::Text, 260                                               \
  }

const ExifRecordField kFields[] = {
    FIELD(11507, 1, ExifVersion, Version),
    FIELD(11007, 2, Make, Text),
    FIELD(11008, 3, Model, Text),
    FIELD(11019, 4, Software, Text),
    FIELD(11020, 5, DateTime, Text),
    FIELD(11501, 6, ExposureTime, Rational),
    FIELD(11502, 7, FNumber, Rational),
    FIELD(11503, 8, ExposureProgram, Word),
    FIELD(11505, 9, ISOSpeedRatings, Word),
    FIELD(11508, 10, DateTimeOriginal, Text),
    FIELD(11509, 11, DateTimeDigitized, Text),
    FIELD(11512, 12, ShutterSpeedValue, Rational),
    FIELD(11513, 13, ApertureValue, Rational),
    FIELD(11515, 14, ExposureBiasValue, Rational),
    FIELD(11518, 15, MeteringMode, Word),
    FIELD(11520, 16, Flash, Word),
    FIELD(11521, 17, FocalLength, Rational),
    FIELD(11557, 18, ImageUniqueID, Text),
    FIELD(11528, 19, ColorSpace, Word),
    FIELD(11541, 20, FileSource, Byte),
    FIELD(11021, 21, Artist, Text),
    FIELD(11550, 22, SceneCaptureType, Word),
    FIELD(11546, 23, ExposureMode, Word),
    FIELD(11523, 24, UserComment, Comment),
    FIELD(11511, 25, CompressedBitsPerPixel, Rational),
    FIELD(11519, 26, LightSource, Word),
    FIELD(11539, 27, ExposureIndex, Rational),
    FIELD(11545, 28, CustomRendered, Word),
    FIELD(11547, 29, WhiteBalance, Word),
    FIELD(11548, 30, DigitalZoomRatio, Rational),
    FIELD(11551, 31, GainControl, Word),
    FIELD(11514, 32, BrightnessValue, Rational),
    FIELD(11552, 33, Contrast, Word),
    FIELD(11553, 34, Saturation, Word),
    FIELD(11554, 35, Sharpness, Word),
    FIELD(11555, 36, DeviceSettingDescription, Text),
    FIELD(11544, 37, FocalPlaneResolutionUnit, Word),
    FIELD(11517, 38, SubjectDistance, Rational),
    FIELD(11556, 39, SubjectDistanceRange, Word),
    FIELD(11516, 40, MaxApertureValue, Rational),
    FIELD(11533, 41, FocalPlaneXResolution, Rational),
    FIELD(11540, 42, SensingMethod, Word),
    FIELD(11542, 43, SceneType, SignedWord),
    TEXT(11901, 44, 0),
    TEXT(11902, 45, 1),
    TEXT(11903, 46, 2),
    TEXT(11904, 47, 3),
    TEXT(11905, 48, 4),
    TEXT(11906, 49, 5),
    TEXT(11907, 50, 6),
    TEXT(11908, 51, 7),
    TEXT(11909, 52, 8),
    TEXT(11921, 53, 9),
    TEXT(11933, 54, 10),
    TEXT(11946, 55, 11),
    TEXT(11949, 56, 12),
    TEXT(11958, 57, 13),
    FIELD(11702, 58, GPSLatitudeRef, Text),
    FIELD(11703, 59, GPSLatitude, Rationals),
    FIELD(11704, 60, GPSLongitudeRef, Text),
    FIELD(11705, 61, GPSLongitude, Rationals),
    FIELD(11706, 62, GPSAltitudeRef, Byte),
    FIELD(11707, 63, GPSAltitude, Rational),
};

#undef FIELD
#undef TEXT

}  // namespace

const ExifRecordField* FindExifRecordField(int id) {
  for (const ExifRecordField& field : kFields)
    if (field.id == id) return &field;
  return nullptr;
}

bool ExifRecordHasBit(const _EXIF_INFORMATION& record, int bit) {
  const DWORD word = bit < 32 ? record.PresenceLow : record.PresenceHigh;
  return (word >> (bit % 32)) & 1u;
}

void ExifRecordSetBit(_EXIF_INFORMATION* record, int bit) {
  DWORD& word = bit < 32 ? record->PresenceLow : record->PresenceHigh;
  word |= 1u << (bit % 32);
}
