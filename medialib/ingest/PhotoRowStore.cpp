#include "ingest/PhotoRowStore.h"

#include <QFileInfo>
#include <QVariant>

#include <algorithm>

#include "DatabaseService.h"
#include "ingest/IngestSql.h"
#include "core/FileRows.h"
#include "core/StoredDate.h"

namespace photorows {
namespace {

struct Thumbnail {
  ImageThumbnailDB* table;
  DBImageThumbnail* row;
};

// What a thumbnail table holds for a path.
enum class Stored { None, Picture, NoPicture, Unknown };

Stored storedThumbnail(ImageThumbnailDB* table, const QString& path) {
  bool ok = false;
  QSqlQuery query =
      ingestsql::run(table,
                     QStringLiteral("select length(thumbnail) > 0 as made from %1 where fullPath=?")
                         .arg(table->getTableName()),
                     {path}, &ok);
  if (!ok) return Stored::Unknown;
  if (!query.next()) return Stored::None;
  return query.value(QStringLiteral("made")).toBool() ? Stored::Picture : Stored::NoPicture;
}

bool write(const Thumbnail& thumbnail, Stored stored) {
  return stored == Stored::None ? thumbnail.table->insertRecord(thumbnail.row)
                                : thumbnail.table->updateRecord(thumbnail.row);
}

// Writes every thumbnail. True when all of them are stored.
bool saveThumbnails(const QVector<Thumbnail>& thumbnails) {
  bool saved = true;
  for (const Thumbnail& thumbnail : thumbnails) {
    const Stored stored = storedThumbnail(thumbnail.table, thumbnail.row->fullPath);
    saved = stored != Stored::Unknown && write(thumbnail, stored) && saved;
  }
  return saved;
}

// For a file unchanged since its row was stored: writes the thumbnails that
// have no row, and those whose row has no picture (the file could not be
// read then) when a picture was made now. filled tells whether such a
// picture was stored. True when nothing failed.
bool completeThumbnails(const QVector<Thumbnail>& thumbnails, bool& filled) {
  bool saved = true;
  for (const Thumbnail& thumbnail : thumbnails) {
    const Stored stored = storedThumbnail(thumbnail.table, thumbnail.row->fullPath);
    if (stored == Stored::Picture) continue;
    if (stored == Stored::NoPicture && thumbnail.row->thumbnail.isEmpty()) continue;
    const bool written = stored != Stored::Unknown && write(thumbnail, stored);
    filled = filled || (written && stored == Stored::NoPicture);
    saved = written && saved;
  }
  return saved;
}

// Whether the stored thumbnail is of another picture written in the file's
// place: its date is the file's (fileDate) only up to a shift of time zone,
// the file was written since the thumbnail was made, and the picture made
// now differs from it.
bool showsReplacedPicture(const Thumbnail& thumbnail, const QDateTime& fileDate,
                          const QFileInfo& file) {
  if (thumbnail.row->thumbnail.isEmpty()) return false;  // nothing to tell them apart by
  bool ok = false;
  QSqlQuery query = ingestsql::run(
      thumbnail.table,
      QStringLiteral("select mediaModifyDate, recordTimestamp, thumbnail from %1 where fullPath=?")
          .arg(thumbnail.table->getTableName()),
      {thumbnail.row->fullPath}, &ok);
  if (!ok || !query.next()) return false;
  const QVariant date = query.value(QStringLiteral("mediaModifyDate"));
  const qint64 shiftMs = storeddate::shiftMs(date, fileDate);
  if (shiftMs == 0 || !storeddate::sameFileTime(date, fileDate)) return false;
  const QDateTime made = query.value(QStringLiteral("recordTimestamp")).toDateTime();
  if (filerows::untouchedSince(made, shiftMs, file)) return false;
  return query.value(QStringLiteral("thumbnail")).toByteArray() != thumbnail.row->thumbnail;
}

// A row whose date is the file's only up to a shift of time zone, with the
// file's size: either the zone changed, or another picture of the same
// size was written in the file's place whole quarter hours later, which
// the thumbnails tell.
bool replacedInPlace(const QVector<Thumbnail>& thumbnails, const QVariant& storedDate,
                     const DBImageInfo& row) {
  if (storeddate::shiftMs(storedDate, row.mediaModifyDate) == 0) return false;
  const QFileInfo file(row.fullPath);
  return std::any_of(thumbnails.cbegin(), thumbnails.cend(), [&](const Thumbnail& thumbnail) {
    return showsReplacedPicture(thumbnail, row.mediaModifyDate, file);
  });
}

bool insert(ImageInfoDB* table, DBImageInfo& row) {
  if (!table->insertRecord(&row)) return false;
  QSqlQuery query = ingestsql::run(
      table, QStringLiteral("select id from %1 where fullPath=?").arg(table->getTableName()),
      {row.fullPath});
  if (query.next()) row.id = query.value(0).toInt();
  return true;
}

}  // namespace

bool save(DBImageInfo& row, DBImageThumbnail& mini, DBImageThumbnail& small,
          DBImageThumbnail& medium, DBImageThumbnail& large) {
  DatabaseService* service = getDatabaseService();
  ImageInfoDB* table = service->getImageInfoDB();
  const QVector<Thumbnail> thumbnails = {{service->getImageThumbnailMiniDB(), &mini},
                                         {service->getImageThumbnailSmallDB(), &small},
                                         {service->getImageThumbnailMediumDB(), &medium},
                                         {service->getImageThumbnailLargeDB(), &large}};
  bool ok = false;
  QSqlQuery query =
      ingestsql::run(table,
                     QStringLiteral("select mediaModifyDate, id, fileSize from %1 where fullPath=?")
                         .arg(table->getTableName()),
                     {row.fullPath}, &ok);
  if (!ok) return false;
  if (!query.next()) {
    query.finish();
    return saveThumbnails(thumbnails) && insert(table, row);
  }
  row.id = query.value(QStringLiteral("id")).toInt();
  const QVariant storedDate = query.value(QStringLiteral("mediaModifyDate"));
  const bool unchanged = filerows::unchanged(storedDate, query.value(QStringLiteral("fileSize")),
                                             row.mediaModifyDate, row.fileSize, false);
  query.finish();
  if (unchanged && !replacedInPlace(thumbnails, storedDate, row)) {
    bool filled = false;
    const bool saved = completeThumbnails(thumbnails, filled);
    // A file that could not be read when its row was stored gave no EXIF
    // facts either: now that it gave a picture, it gives them too.
    return filled ? filerows::writeContentFacts(table, row) && saved : saved;
  }
  // The row keeps its old date until the new thumbnails are stored, so a
  // failed write is tried again by the next add.
  return saveThumbnails(thumbnails) && filerows::writeContentFacts(table, row);
}

}  // namespace photorows
