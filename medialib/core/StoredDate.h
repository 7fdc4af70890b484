// Comparing a file's modification time with the one stored in its row.
#pragma once

#include <QDateTime>
#include <QVariant>

namespace storeddate {

// True when stored (a date column read back from a row) is the wall-clock
// text of fileTime in some time zone. Rows keep local time without an
// offset, so a row written under one zone reads back shifted by the zone
// difference under another; a shift by a whole quarter hour within the
// range of real offsets is taken for the same instant, so a change of the
// process's time zone never makes an unchanged file look changed.
bool sameFileTime(const QVariant& stored, const QDateTime& fileTime);

// How far the wall-clock text of stored lies from that of fileTime in the
// process's own zone, in ms: 0 for the same instant without a shift; the
// zone difference for a row written under another zone. 0 as well when
// either is no date.
qint64 shiftMs(const QVariant& stored, const QDateTime& fileTime);

}  // namespace storeddate
