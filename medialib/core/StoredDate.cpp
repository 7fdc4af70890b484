#include "core/StoredDate.h"

namespace storeddate {
namespace {

const qint64 kQuarterHourMs = 15 * 60 * 1000;
// Offsets run from UTC-12:00 to UTC+14:00.
const qint64 kWestmostOffsetMs = -12 * 3600 * 1000LL;
const qint64 kEastmostOffsetMs = 14 * 3600 * 1000LL;

// The date and time as written, read as if it were UTC.
QDateTime wallClock(const QDateTime& value) {
  return QDateTime(value.date(), value.time(), Qt::UTC);
}

}  // namespace

bool sameFileTime(const QVariant& stored, const QDateTime& fileTime) {
  const QDateTime storedTime = stored.toDateTime();
  if (!storedTime.isValid() || !fileTime.isValid()) return false;
  const qint64 offset = wallClock(fileTime.toUTC()).msecsTo(wallClock(storedTime));
  return offset % kQuarterHourMs == 0 && offset >= kWestmostOffsetMs && offset <= kEastmostOffsetMs;
}

qint64 shiftMs(const QVariant& stored, const QDateTime& fileTime) {
  const QDateTime storedTime = stored.toDateTime();
  if (!storedTime.isValid() || !fileTime.isValid()) return 0;
  return wallClock(fileTime.toLocalTime()).msecsTo(wallClock(storedTime));
}

}  // namespace storeddate
