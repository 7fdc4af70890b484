// The GPS position for a photo: from gpsd when one runs on this machine,
// else from the test fix when one is set.
#include "gpsinfo/GpsInfo.h"

#include <gps.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

// C linkage with default visibility exports each function by its plain name from the shared
// library.
#define GPSINFO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Fix {
  double latitude = 0;
  double longitude = 0;
  double altitude = 0;
};

// The test fix is set and cleared from other threads than the one calling GetGPSInfo.
std::mutex g_testLock;
bool g_hasTestFix = false;  // guarded by g_testLock
Fix g_testFix;              // guarded by g_testLock

// Waits at most about a second for a 2D or better fix.
bool readGpsd(Fix* fix) {
  gps_data_t data;
  std::memset(&data, 0, sizeof(data));
  if (gps_open("localhost", DEFAULT_GPSD_PORT, &data) != 0) return false;
  gps_stream(&data, WATCH_ENABLE | WATCH_JSON, nullptr);
  bool found = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // Each wait lasts at most 250 ms, within one second overall. A read error ends the wait early.
  while (!found && std::chrono::steady_clock::now() < deadline && gps_waiting(&data, 250000)) {
    if (gps_read(&data, nullptr, 0) < 0) break;
    if (data.fix.mode >= MODE_2D && std::isfinite(data.fix.latitude) &&
        std::isfinite(data.fix.longitude)) {
      fix->latitude = data.fix.latitude;
      fix->longitude = data.fix.longitude;
      // Altitude becomes 0 when gpsd gives no finite height above sea level.
      fix->altitude = std::isfinite(data.fix.altMSL) ? data.fix.altMSL : 0.0;
      found = true;
    }
  }
  // Streaming is turned off and the connection closed whether or not a fix came.
  gps_stream(&data, WATCH_DISABLE, nullptr);
  gps_close(&data);
  return found;
}

void putRational(uint8_t* at, uint32_t numerator, uint32_t denominator) {
  std::memcpy(at, &numerator, 4);
  std::memcpy(at + 4, &denominator, 4);
}

// Writes a terminated UTF-16 reference and three rationals. For -48.8566 this gives "S", 48/1,
// 51/1 and 23760/1000 seconds.
void putAngle(uint8_t* exif, int refOffset, int valueOffset, double value, char16_t positive,
              char16_t negative) {
  const char16_t ref[2] = {value < 0 ? negative : positive, 0};
  std::memcpy(exif + refOffset, ref, sizeof(ref));
  const double magnitude = std::fabs(value);
  const double degrees = std::floor(magnitude);
  const double minutes = std::floor((magnitude - degrees) * 60.0);
  const double seconds = ((magnitude - degrees) * 60.0 - minutes) * 60.0;
  putRational(exif + valueOffset, static_cast<uint32_t>(degrees), 1);
  putRational(exif + valueOffset + 8, static_cast<uint32_t>(minutes), 1);
  putRational(exif + valueOffset + 16, static_cast<uint32_t>(std::lround(seconds * 1000.0)), 1000);
}

}  // namespace

GPSINFO_EXPORT int GetGPSInfo(void* exif) {
  if (!exif) return -1;
  Fix fix;
  // gpsd takes precedence; the test fix is used only when gpsd gives nothing.
  if (!readGpsd(&fix)) {
    std::lock_guard<std::mutex> lock(g_testLock);
    if (!g_hasTestFix) return -1;
    fix = g_testFix;
  }
  auto* bytes = static_cast<uint8_t*>(exif);
  putAngle(bytes, gpsinfo::OffsetLatitudeRef, gpsinfo::OffsetLatitude, fix.latitude, u'N', u'S');
  putAngle(bytes, gpsinfo::OffsetLongitudeRef, gpsinfo::OffsetLongitude, fix.longitude, u'E', u'W');
  // The altitude reference is always "above sea level"; below it counts as 0.
  putRational(bytes + gpsinfo::OffsetAltitude,
              static_cast<uint32_t>(std::lround(std::max(0.0, fix.altitude) * 100.0)), 100);
  return 0;
}

GPSINFO_EXPORT void GpsInfoSetTestFix(double latitude, double longitude, double altitude) {
  std::lock_guard<std::mutex> lock(g_testLock);
  g_testFix = {latitude, longitude, altitude};
  g_hasTestFix = true;
}

GPSINFO_EXPORT void GpsInfoClearTestFix() {
  std::lock_guard<std::mutex> lock(g_testLock);
  g_hasTestFix = false;
}
