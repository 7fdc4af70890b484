// What happens to a file's stored row when the file has changed: the
// comparison of the stored date and size with the file's, and the refresh
// that writes the file's facts and keeps what the user gave the row.
// Shared by the collections' adds and the add-to-library and scan paths.
#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include "DBVideoInfo.h"
#include "core/ModelSql.h"
#include "db/TableSchemas.h"

class VideoInfoDB;

namespace filerows {

// Whether a row's stored date and size still describe the file. The date is
// compared as stored (see storeddate::sameFileTime), so a change of the
// process's time zone does not make an unchanged file look changed; with
// wholeSeconds only to the second, as the picture tables have it.
bool unchanged(const QVariant& storedDate, const QVariant& storedSize, const QDateTime& fileDate,
               qint64 fileSize, bool wholeSeconds);

// For a row whose date is the file's only up to a shift of time zone
// (shiftMs, see storeddate::shiftMs) and that was written at made: whether
// the file's status has not changed since, whichever way the shift came
// about. Writing or replacing a file moves its status-change time to the
// present, whatever modification time the file is given; when it moved,
// the row may describe another file written in its place whole quarter
// hours later, and only the picture can tell.
bool untouchedSince(const QDateTime& made, qint64 shiftMs, const QFileInfo& file);

// Picture rows (ImageInfo, OnlineImageInfo): the columns a changed file
// brings. Everything else (name, rating, tags, comment, address, flags,
// original path) is the user's.
template <class Row>
void takeContentFacts(const Row& file, Row& row) {
  row.fileSize = file.fileSize;
  row.mediaModifyDate = file.mediaModifyDate;
  row.exifDate = file.exifDate;
  row.orientation = file.orientation;
  row.latitude = file.latitude;
  row.longitude = file.longitude;
  row.altitude = file.altitude;
}

template <class Row>
bool writeContentFacts(SQLiteDatabase* table, const Row& row) {
  return modelsql::exec(
      table,
      modelsql::forTable(table,
                         "update %1 set fileSize=?, mediaModifyDate=?, exifDate=?, "
                         "orientation=?, latitude=?, longitude=?, altitude=? where id=?"),
      {row.fileSize, row.mediaModifyDate, row.exifDate, row.orientation, row.latitude,
       row.longitude, row.altitude, row.id});
}

// For the stored picture row row.id: takes the stored row (the whole row
// of Columns, read with readRow), gives it row's content facts and writes
// them. Afterwards row holds what the table holds. False for a failed
// statement or no such row.
template <class Columns, class Row, class ReadRow>
bool refreshPicture(SQLiteDatabase* table, Row& row, ReadRow readRow) {
  bool ok = false;
  QSqlQuery query = modelsql::run(
      table, modelsql::forTable(table, schema::selectRows<Columns>("where id=?")), {row.id}, &ok);
  if (!ok || !query.next()) return false;
  Row stored = readRow(query);
  query.finish();
  takeContentFacts(row, stored);
  row = stored;
  return writeContentFacts(table, row);
}

// For the stored video row row.id: first takes the user's columns of the
// stored row into row (name, description, rating, genre, year, play dates
// and counts, trash, edited and captured flags, original path), then writes
// row's file and media facts. Afterwards row holds what the table holds.
// False for a failed statement or no such row.
bool refreshVideo(VideoInfoDB* table, DBVideoInfo& row);

// Writes only the file and media facts of row into the row with id row.id.
bool writeVideoMediaFacts(VideoInfoDB* table, const DBVideoInfo& row);

}  // namespace filerows
