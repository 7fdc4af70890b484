#include "ingest/PhotoRowStore.h"

#include <QVariant>

#include "DatabaseService.h"
#include "ingest/IngestSql.h"

namespace photorows {
namespace {

bool saveThumbnail(ImageThumbnailDB* table, DBImageThumbnail& thumbnail) {
  bool ok = false;
  QSqlQuery query = ingestsql::run(
      table,
      QStringLiteral("select mediaModifyDate from %1 where fullPath=?").arg(table->getTableName()),
      {thumbnail.fullPath}, &ok);
  if (!ok)
    return false;
  const bool exists = query.next();
  query.finish();
  return exists ? table->updateRecord(&thumbnail) : table->insertRecord(&thumbnail);
}

bool rewrite(ImageInfoDB* table, const DBImageInfo& row) {
  bool ok = false;
  ingestsql::run(
      table,
      QStringLiteral("update %1 set name=?, fileSize=?, mediaModifyDate=?, mediaRating=?, "
                     "mediaTag=?, mediaComment=?, exifDate=?, orientation=?, latitude=?, "
                     "longitude=?, altitude=?, address=?, faceDetected=?, fIsDeleted=?, "
                     "fIsEdited=?, originalPath=?, fIsLocalLost=? where id=?")
          .arg(table->getTableName()),
      {row.name, row.fileSize, row.mediaModifyDate, row.mediaRating, row.mediaTag,
       row.mediaComment, row.exifDate, row.orientation, row.latitude, row.longitude,
       row.altitude, row.address, int(row.faceDetected), int(row.fIsDeleted),
       int(row.fIsEdited), row.originalPath, int(row.fIsLocalLost), row.id},
      &ok);
  return ok;
}

bool insert(ImageInfoDB* table, DBImageInfo& row) {
  if (!table->insertRecord(&row))
    return false;
  QSqlQuery query = ingestsql::run(
      table, QStringLiteral("select id from %1 where fullPath=?").arg(table->getTableName()),
      {row.fullPath});
  if (query.next())
    row.id = query.value(0).toInt();
  return true;
}

}  // namespace

bool save(DBImageInfo& row, DBImageThumbnail& mini, DBImageThumbnail& small,
          DBImageThumbnail& medium, DBImageThumbnail& large) {
  DatabaseService* service = getDatabaseService();
  ImageInfoDB* table = service->getImageInfoDB();
  bool ok = false;
  QSqlQuery query = ingestsql::run(
      table,
      QStringLiteral("select mediaModifyDate, id, fileSize from %1 where fullPath=?")
          .arg(table->getTableName()),
      {row.fullPath}, &ok);
  if (!ok)
    return false;
  if (query.next()) {
    row.id = query.value(1).toInt();
    const bool unchanged = query.value(0).toDateTime() == row.mediaModifyDate &&
                           query.value(2).toLongLong() == row.fileSize;
    query.finish();
    return unchanged || rewrite(table, row);
  }
  query.finish();
  bool thumbnailsSaved = saveThumbnail(service->getImageThumbnailMiniDB(), mini);
  thumbnailsSaved = saveThumbnail(service->getImageThumbnailSmallDB(), small) && thumbnailsSaved;
  thumbnailsSaved = saveThumbnail(service->getImageThumbnailMediumDB(), medium) && thumbnailsSaved;
  thumbnailsSaved = saveThumbnail(service->getImageThumbnailLargeDB(), large) && thumbnailsSaved;
  return insert(table, row) && thumbnailsSaved;
}

}  // namespace photorows
