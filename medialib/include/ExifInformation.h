// _EXIF_INFORMATION: the fixed EXIF record shared by the camera program and
// the media library. Its byte layout is a contract between the two
// programs: never reorder or resize a field.
#pragma once

#include <KelCore.h>
#include <windows.h>

#include <cstddef>

#pragma pack(push, 4)
// The asserts below fix the layout under 4-byte packing: a change to any field's type, count or
// order moves an offset and stops the build, since the camera program reads the same bytes.
struct _EXIF_INFORMATION {
  // A reader checks a field's bit here before it trusts the field's value.
  DWORD PresenceLow;                    // bit n set: property of bit n read (0-31)
  DWORD PresenceHigh;                   // bits 32-63
  // Offset 8: the two presence words take 4 bytes each.
  BYTE ExifVersion[4];                  // 11507
  // Offset 12 is 8 plus the 4 version bytes. Each of Make, Model and Software takes 260 two-byte
  // WCHARs, 520 bytes, so DateTime starts at 12 + 3 × 520 = 1572.
  WCHAR Make[260];                      // 11007
  WCHAR Model[260];                     // 11008
  WCHAR Software[260];                  // 11019
  WCHAR DateTime[128];                  // 11020
  // Offset 1828 is DateTime's 1572 plus 128 × 2 bytes.
  _KELDIV ExposureTime;                 // 11501
  _KELDIV FNumber;                      // 11502
  WORD ExposureProgram;                 // 11503
  WORD ISOSpeedRatings;                 // 11505
  WCHAR DateTimeOriginal[128];          // 11508
  WCHAR DateTimeDigitized[128];         // 11509
  _KELDIV ShutterSpeedValue;            // 11512
  _KELDIV ApertureValue;                // 11513
  _KELDIV ExposureBiasValue;            // 11515
  WORD MeteringMode;                    // 11518
  WORD Flash;                           // 11520
  _KELDIV FocalLength;                  // 11521
  WCHAR ImageUniqueID[260];             // 11557
  WORD ColorSpace;                      // 11528
  BYTE FileSource;                      // 11541
  WCHAR Artist[260];                    // 11021
  WORD SceneCaptureType;                // 11550
  WORD ExposureMode;                    // 11546
  WCHAR UserComment[260];               // 11523
  _KELDIV CompressedBitsPerPixel;       // 11511
  WORD LightSource;                     // 11519
  _KELDIV ExposureIndex;                // 11539
  WORD CustomRendered;                  // 11545
  WORD WhiteBalance;                    // 11547
  _KELDIV DigitalZoomRatio;             // 11548
  WORD GainControl;                     // 11551
  _KELDIV BrightnessValue;              // 11514
  WORD Contrast;                        // 11552
  WORD Saturation;                      // 11553
  WORD Sharpness;                       // 11554
  WCHAR DeviceSettingDescription[260];  // 11555
  WORD FocalPlaneResolutionUnit;        // 11544
  _KELDIV SubjectDistance;              // 11517
  WORD SubjectDistanceRange;            // 11556
  _KELDIV MaxApertureValue;             // 11516
  _KELDIV FocalPlaneXResolution;        // 11533
  WORD SensingMethod;                   // 11540
  // SceneType takes 4566 and 4567, so HasAudio starts at 4568 on a 4-byte boundary with no
  // padding.
  SHORT SceneType;                      // 11542
  INT HasAudio;                         // 10002: 1 when a companion sound came with the picture
  // 14 × 260 × 2 = 7280 bytes, so GPSLatitudeRef starts at 4572 + 7280 = 11852.
  WCHAR Texts[14][260];                 // 11901-11909, 11921, 11933, 11946, 11949, 11958
  WCHAR GPSLatitudeRef[2];              // 11702
  // The asserts place this array at 11856 and the next field at 11880, so three _KELDIV values
  // take 24 bytes, 8 each.
  _KELDIV GPSLatitude[3];               // 11703
  WCHAR GPSLongitudeRef[2];             // 11704
  _KELDIV GPSLongitude[3];              // 11705
  // One byte at 11908; three padding bytes follow, and GPSAltitude starts at 11912 as asserted.
  BYTE GPSAltitudeRef;                  // 11706
  _KELDIV GPSAltitude;                  // 11707
  // At 11920, just after GPSAltitude's 8 bytes.
  WORD Orientation;                     // 11010
  // Orientation ends at 11922, and these 6 bytes bring the record to the asserted 11928.
  WORD Reserved[3];                     // pads the record to the size the camera clears
};
#pragma pack(pop)

static_assert(sizeof(_EXIF_INFORMATION) == 11928, "_EXIF_INFORMATION is 11,928 bytes");
static_assert(offsetof(_EXIF_INFORMATION, ExifVersion) == 8, "layout");
static_assert(offsetof(_EXIF_INFORMATION, Make) == 12, "layout");
static_assert(offsetof(_EXIF_INFORMATION, DateTime) == 1572, "layout");
static_assert(offsetof(_EXIF_INFORMATION, ExposureTime) == 1828, "layout");
static_assert(offsetof(_EXIF_INFORMATION, Artist) == 2920, "layout");
static_assert(offsetof(_EXIF_INFORMATION, CompressedBitsPerPixel) == 3964, "layout");
static_assert(offsetof(_EXIF_INFORMATION, SceneType) == 4566, "layout");
static_assert(offsetof(_EXIF_INFORMATION, HasAudio) == 4568, "layout");
static_assert(offsetof(_EXIF_INFORMATION, Texts) == 4572, "layout");
static_assert(offsetof(_EXIF_INFORMATION, GPSLatitudeRef) == 11852, "layout");
static_assert(offsetof(_EXIF_INFORMATION, GPSLatitude) == 11856, "layout");
static_assert(offsetof(_EXIF_INFORMATION, GPSLongitudeRef) == 11880, "layout");
static_assert(offsetof(_EXIF_INFORMATION, GPSLongitude) == 11884, "layout");
static_assert(offsetof(_EXIF_INFORMATION, GPSAltitudeRef) == 11908, "layout");
static_assert(offsetof(_EXIF_INFORMATION, GPSAltitude) == 11912, "layout");
static_assert(offsetof(_EXIF_INFORMATION, Orientation) == 11920, "layout");

typedef _EXIF_INFORMATION* PEXIF_INFORMATION;
