/*
 * Maps each EXIF property id to where its value sits in _EXIF_INFORMATION: byte offset, value
 * kind, text capacity and presence bit. RecordSource in the reader uses FindExifRecordField and
 * ExifRecordHasBit to decide whether a record holds a property and where to read it. Presence bits
 * 1 to 31 live in PresenceLow and 32 to 63 in PresenceHigh, and the helpers split a bit number the
 * same way when testing and setting it.
 */
#include "exif/ExifRecordFields.h"

#include <iterator>

namespace {

// The capacity counts WCHARs and only matters for text fields.
#define FIELD(id, bit, member, kind)                                   \
  {                                                                    \
    id, bit, offsetof(_EXIF_INFORMATION, member), ExifFieldKind::kind, \
        int(sizeof(_EXIF_INFORMATION::member) / (sizeof(WCHAR)))       \
  }
// Texts is a run of 260-WCHAR slots, so slot n starts n*520 bytes past it. For example, index 13
// starts 6760 bytes in.
#define TEXT(id, bit, index)                                                   \
  {                                                                            \
    id, bit, offsetof(_EXIF_INFORMATION, Texts) + (index)*260 * sizeof(WCHAR), \
        ExifFieldKind::Text, 260                                               \
  }

// Bits run from 1 to 63 and bit 0 is not used. The lookup returns the first entry with a matching
// id.
const ExifRecordField kFields[] = {
    FIELD(KelExifVersion, 1, ExifVersion, Version),
    FIELD(KelExifMake, 2, Make, Text),
    FIELD(KelExifModel, 3, Model, Text),
    FIELD(KelExifSoftware, 4, Software, Text),
    FIELD(KelExifDateTime, 5, DateTime, Text),
    FIELD(KelExifExposureTime, 6, ExposureTime, Rational),
    FIELD(KelExifFNumber, 7, FNumber, Rational),
    FIELD(KelExifExposureProgram, 8, ExposureProgram, Word),
    FIELD(KelExifISOSpeedRatings, 9, ISOSpeedRatings, Word),
    FIELD(KelExifDateTimeOriginal, 10, DateTimeOriginal, Text),
    FIELD(KelExifDateTimeDigitized, 11, DateTimeDigitized, Text),
    FIELD(KelExifShutterSpeedValue, 12, ShutterSpeedValue, Rational),
    FIELD(KelExifApertureValue, 13, ApertureValue, Rational),
    FIELD(KelExifExposureBiasValue, 14, ExposureBiasValue, Rational),
    FIELD(KelExifMeteringMode, 15, MeteringMode, Word),
    FIELD(KelExifFlash, 16, Flash, Word),
    FIELD(KelExifFocalLength, 17, FocalLength, Rational),
    FIELD(KelExifImageUniqueID, 18, ImageUniqueID, Text),
    FIELD(KelExifColorSpace, 19, ColorSpace, Word),
    FIELD(KelExifFileSource, 20, FileSource, Byte),
    FIELD(KelExifArtist, 21, Artist, Text),
    FIELD(KelExifSceneCaptureType, 22, SceneCaptureType, Word),
    FIELD(KelExifExposureMode, 23, ExposureMode, Word),
    FIELD(KelExifUserComment, 24, UserComment, Comment),
    FIELD(KelExifCompressedBitsPerPixel, 25, CompressedBitsPerPixel, Rational),
    FIELD(KelExifLightSource, 26, LightSource, Word),
    FIELD(KelExifExposureIndex, 27, ExposureIndex, Rational),
    FIELD(KelExifCustomRendered, 28, CustomRendered, Word),
    FIELD(KelExifWhiteBalance, 29, WhiteBalance, Word),
    FIELD(KelExifDigitalZoomRatio, 30, DigitalZoomRatio, Rational),
    FIELD(KelExifGainControl, 31, GainControl, Word),
    FIELD(KelExifBrightnessValue, 32, BrightnessValue, Rational),
    FIELD(KelExifContrast, 33, Contrast, Word),
    FIELD(KelExifSaturation, 34, Saturation, Word),
    FIELD(KelExifSharpness, 35, Sharpness, Word),
    FIELD(KelExifDeviceSettingDescription, 36, DeviceSettingDescription, Text),
    FIELD(KelExifFocalPlaneResolutionUnit, 37, FocalPlaneResolutionUnit, Word),
    FIELD(KelExifSubjectDistance, 38, SubjectDistance, Rational),
    FIELD(KelExifSubjectDistanceRange, 39, SubjectDistanceRange, Word),
    FIELD(KelExifMaxApertureValue, 40, MaxApertureValue, Rational),
    FIELD(KelExifFocalPlaneXResolution, 41, FocalPlaneXResolution, Rational),
    FIELD(KelExifSensingMethod, 42, SensingMethod, Word),
    FIELD(KelExifSceneType, 43, SceneType, SignedWord),
    TEXT(KelExifImageDescription, 44, 0),
    TEXT(KelExifCopyright, 45, 1),
    TEXT(KelExifDocumentName, 46, 2),
    TEXT(KelExifPageName, 47, 3),
    TEXT(KelExifHostComputer, 48, 4),
    TEXT(KelExifTargetPrinter, 49, 5),
    TEXT(KelExifSpectralSensitivity, 50, 6),
    TEXT(KelExifCameraOwnerName, 51, 7),
    TEXT(KelExifBodySerialNumber, 52, 8),
    TEXT(KelExifLensMake, 53, 9),
    TEXT(KelExifLensModel, 54, 10),
    TEXT(KelExifLensSerialNumber, 55, 11),
    TEXT(KelExifSubSecTimeOriginal, 56, 12),
    TEXT(KelExifRelatedSoundFile, 57, 13),
    FIELD(KelExifGPSLatitudeRef, 58, GPSLatitudeRef, Text),
    FIELD(KelExifGPSLatitude, 59, GPSLatitude, Rationals),
    FIELD(KelExifGPSLongitudeRef, 60, GPSLongitudeRef, Text),
    FIELD(KelExifGPSLongitude, 61, GPSLongitude, Rationals),
    FIELD(KelExifGPSAltitudeRef, 62, GPSAltitudeRef, Byte),
    FIELD(KelExifGPSAltitude, 63, GPSAltitude, Rational),
};

#undef FIELD
#undef TEXT

}  // namespace

// A linear scan of the table; an id that is not listed gives null.
const ExifRecordField* FindExifRecordField(int id) {
  for (const ExifRecordField& field : kFields)
    if (field.id == id) return &field;
  return nullptr;
}

bool ExifRecordHasBit(const _EXIF_INFORMATION& record, int bit) {
  // For example, bit 45 tests PresenceHigh shifted by 13, while bit 31 tests the top bit of
  // PresenceLow.
  const DWORD word = bit < 32 ? record.PresenceLow : record.PresenceHigh;
  return (word >> (bit % 32)) & 1u;
}

void ExifRecordSetBit(_EXIF_INFORMATION* record, int bit) {
  // Uses the same split as the test, so a set bit reads back as present.
  DWORD& word = bit < 32 ? record->PresenceLow : record->PresenceHigh;
  word |= 1u << (bit % 32);
}
