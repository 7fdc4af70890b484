#include "ingest/PhotoRowStore.h"

#include <QVariant>

#include "DatabaseService.h"
#include "ingest/IngestSql.h"
#include "core/FileRows.h"

namespace photorows {
namespace {

struct Thumbnail {
  ImageThumbnailDB* table;
  DBImageThumbnail* row;
};

bool hasThumbnail(ImageThumbnailDB* table, const QString& path, bool* ok) {
  QSqlQuery query = ingestsql::run(
      table, QStringLiteral("select 1 from %1 where fullPath=?").arg(table->getTableName()), {path},
      ok);
  return *ok && query.next();
}

bool saveThumbnail(const Thumbnail& thumbnail) {
  bool ok = false;
  const bool exists = hasThumbnail(thumbnail.table, thumbnail.row->fullPath, &ok);
  if (!ok) return false;
  return exists ? thumbnail.table->updateRecord(thumbnail.row)
                : thumbnail.table->insertRecord(thumbnail.row);
}

// Writes every thumbnail, or with onlyMissing those without a row. True when
// all of them are stored.
bool saveThumbnails(const QVector<Thumbnail>& thumbnails, bool onlyMissing) {
  bool saved = true;
  for (const Thumbnail& thumbnail : thumbnails) {
    bool ok = false;
    if (onlyMissing && hasThumbnail(thumbnail.table, thumbnail.row->fullPath, &ok)) continue;
    saved = saveThumbnail(thumbnail) && saved;
  }
  return saved;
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
    return saveThumbnails(thumbnails, false) && insert(table, row);
  }
  row.id = query.value(QStringLiteral("id")).toInt();
  const bool unchanged = filerows::unchanged(query.value(QStringLiteral("mediaModifyDate")),
                                             query.value(QStringLiteral("fileSize")),
                                             row.mediaModifyDate, row.fileSize, false);
  query.finish();
  if (unchanged) return saveThumbnails(thumbnails, true);
  // The row keeps its old date until the new thumbnails are stored, so a
  // failed write is tried again by the next add.
  return saveThumbnails(thumbnails, false) && filerows::writeContentFacts(table, row);
}

}  // namespace photorows
