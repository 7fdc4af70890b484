#include "ingest/VideoRowStore.h"

#include <QVariant>

#include "VideoInfoDB.h"
#include "ingest/IngestSql.h"

namespace videorows {

bool save(VideoInfoDB* table, DBVideoInfo& row) {
  bool ok = false;
  QSqlQuery query = ingestsql::run(
      table,
      QStringLiteral("select modifyDate, id, fileSize from %1 where fullPath=? and markIn=? "
                     "and markOut=? ")
          .arg(table->getTableName()),
      {row.fullPath, row.markIn, row.markOut}, &ok);
  if (!ok)
    return false;
  if (!query.next())
    return table->insertRecord(&row);
  row.id = query.value(1).toInt();
  const bool unchanged = query.value(0).toDateTime() == row.modifyDate &&
                         query.value(2).toLongLong() == row.fileSize;
  query.finish();
  return unchanged || rewrite(table, row);
}

bool rewrite(VideoInfoDB* table, const DBVideoInfo& row) {
  bool ok = false;
  ingestsql::run(
      table,
      QStringLiteral("update %1 set name=?, fileSize=?, modifyDate=?, rating=?, description=?, "
                     "artist=?, genre=?, year=?, lastPlayed=?, mostPlayed=?, fIsDeleted=?, "
                     "fIsEdited=?, originalPath=?, duration=?, thumbnail=?, resolutionX=?, "
                     "resolutionY=?, aspectRatioX=?, aspectRatioY=? where id=?")
          .arg(table->getTableName()),
      {row.name, row.fileSize, row.modifyDate, row.rating, row.description, row.artist,
       row.genre, row.year, row.lastPlayed, row.mostPlayed, int(row.fIsDeleted),
       int(row.fIsEdited), row.originalPath, row.duration, row.thumbnail, row.resolutionX,
       row.resolutionY, row.aspectRatioX, row.aspectRatioY, row.id},
      &ok);
  return ok;
}

int wholeFileId(VideoInfoDB* table, const QString& path) {
  QSqlQuery query = ingestsql::run(
      table,
      QStringLiteral("select id from %1 where fullPath=? and markIn=-1 and markOut=-1")
          .arg(table->getTableName()),
      {path});
  return query.next() ? query.value(0).toInt() : 0;
}

}  // namespace videorows
