// GPSInfo ("GPSInfo.dll"): fills the GPS block of a photo's EXIF record.
#pragma once

extern "C" {
// exif points to an 11,928-byte EXIF record. 0 when a position was filled,
// -1 when there is none (or exif is null).
typedef int (*GetGPSInfoFn)(void* exif);
// Test hooks: a fix used when no gpsd answers; cleared by the second call.
typedef void (*GpsInfoSetTestFixFn)(double latitude, double longitude, double altitude);
typedef void (*GpsInfoClearTestFixFn)();
}

namespace gpsinfo {

// Byte offsets of the GPS block in the EXIF record.
enum ExifOffset {
  OffsetLatitudeRef = 11852,   // UTF-16 "N" or "S", terminated (4 bytes)
  OffsetLatitude = 11856,      // degrees, minutes, seconds: 3 x (num, den) uint32
  OffsetLongitudeRef = 11880,  // "E" or "W"
  OffsetLongitude = 11884,
  OffsetAltitude = 11912,  // metres: (num, den)
  ExifRecordSize = 11928,
};

}  // namespace gpsinfo
