/*
 * Implements the file-row comparisons and the video refresh declared with them. unchanged checks
 * the size first, then the dates through storeddate::sameFileTime, cut to whole seconds when
 * asked. refreshVideo first reads the user's columns of the stored row into the caller's row and
 * only then writes the file and media facts, so that the row ends up as the table holds it.
 */
#include "core/FileRows.h"

#include "VideoInfoDB.h"
#include "core/StoredDate.h"

namespace filerows {
namespace {

// Drops the milliseconds by rebuilding the time from hour, minute and second, keeping the date and
// time spec: 10:04:07.850 becomes 10:04:07.
QDateTime toWholeSecond(const QDateTime& date) {
  QDateTime cut = date;
  cut.setTime(QTime(date.time().hour(), date.time().minute(), date.time().second()));
  return cut;
}

// Returns false before any assignment when the select fails or no row has row.id, so row is then
// left as it was.
bool takeUserColumns(VideoInfoDB* table, DBVideoInfo& row) {
  bool ok = false;
  QSqlQuery query = modelsql::run(
      table,
      modelsql::forTable(table,
                         "select name, description, rating, genre, year, lastPlayed, "
                         "mostPlayed, fIsDeleted, fIsEdited, originalPath, fIsCaptured "
                         "from %1 where id=?"),
      {row.id}, &ok);
  if (!ok || !query.next()) return false;
  row.name = query.value(QStringLiteral("name")).toString();
  row.description = query.value(QStringLiteral("description")).toString();
  row.rating = query.value(QStringLiteral("rating")).toInt();
  row.genre = query.value(QStringLiteral("genre")).toString();
  row.year = query.value(QStringLiteral("year")).toInt();
  row.lastPlayed = query.value(QStringLiteral("lastPlayed")).toDateTime();
  row.mostPlayed = query.value(QStringLiteral("mostPlayed")).toInt();
  // The flags are stored as integers, and any nonzero value reads as true.
  row.fIsDeleted = query.value(QStringLiteral("fIsDeleted")).toInt() != 0;
  row.fIsEdited = query.value(QStringLiteral("fIsEdited")).toInt() != 0;
  row.originalPath = query.value(QStringLiteral("originalPath")).toString();
  row.fIsCaptured = query.value(QStringLiteral("fIsCaptured")).toInt() != 0;
  return true;
}

}  // namespace

bool unchanged(const QVariant& storedDate, const QVariant& storedSize, const QDateTime& fileDate,
               qint64 fileSize, bool wholeSeconds) {
  // A different size means changed, whatever the dates say.
  if (storedSize.toLongLong() != fileSize) return false;
  if (!wholeSeconds) return storeddate::sameFileTime(storedDate, fileDate);
  // With both sides cut, a stored 12:00:05.000 and a file time of 12:00:05.730 compare equal.
  return storeddate::sameFileTime(toWholeSecond(storedDate.toDateTime()), toWholeSecond(fileDate));
}

bool untouchedSince(const QDateTime& made, qint64 shiftMs, const QFileInfo& file) {
  const QDateTime changed = file.metadataChangeTime();
  // An invalid made always answers false. Both bounds must hold, so with made 10:00 and shiftMs
  // 3600000 the change time must be at or before 09:00, and with a negative shift at or before
  // 10:00.
  return made.isValid() && changed <= made && changed <= made.addMSecs(-shiftMs);
}

bool refreshVideo(VideoInfoDB* table, DBVideoInfo& row) {
  // The && keeps the write from running when the read of the user's columns failed.
  return takeUserColumns(table, row) && writeVideoMediaFacts(table, row);
}

bool writeVideoMediaFacts(VideoInfoDB* table, const DBVideoInfo& row) {
  return table->execBound(
      modelsql::forTable(table,
                         "update %1 set fileSize=?, createDate=?, accessDate=?, "
                         "modifyDate=?, artist=?, duration=?, thumbnail=?, resolutionX=?, "
                         "resolutionY=?, aspectRatioX=?, aspectRatioY=? where id=?"),
      {row.fileSize, row.createDate, row.accessDate, row.modifyDate, row.artist, row.duration,
       row.thumbnail, row.resolutionX, row.resolutionY, row.aspectRatioX, row.aspectRatioY,
       row.id});
}

}  // namespace filerows
