#include "ingest/VideoRowStore.h"

#include <QFileInfo>
#include <QVariant>

#include "CommonFunc.h"
#include "VideoBasicInfo.h"
#include "VideoInfoDB.h"
#include "ingest/IngestSql.h"

namespace videorows {

void takeFileFacts(const QFileInfo& file, DBVideoInfo& row) {
  row.fullPath = file.absoluteFilePath();
  row.fileSize = file.size();
  row.createDate = file.birthTime().isValid() ? file.birthTime() : file.metadataChangeTime();
  row.accessDate = file.lastRead();
  row.modifyDate = file.lastModified();
  row.format = GetFileExtension(row.fullPath).remove(QLatin1Char('.'));
  row.rating = 3;
}

void takeBasicInfo(const VideoBasicInfo& info, DBVideoInfo& row) {
  row.resolutionX = info.width;
  row.resolutionY = info.height;
  row.duration = info.duration;
  row.aspectRatioX = info.aspectRatioX;
  row.aspectRatioY = info.aspectRatioY;
  row.artist = info.artist;
  row.genre = info.genre;
  row.year = info.year;
  row.thumbnail = info.thumbnail;
}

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
