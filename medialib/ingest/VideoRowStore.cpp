#include "ingest/VideoRowStore.h"

#include <QFileInfo>
#include <QVariant>

#include "CommonFunc.h"
#include "VideoBasicInfo.h"
#include "VideoInfoDB.h"
#include "ingest/IngestSql.h"
#include "ingest/StoredDate.h"

namespace videorows {
namespace {

// Reads the columns the user owns from the stored row row.id into row.
bool takeUserColumns(VideoInfoDB* table, DBVideoInfo& row) {
  bool ok = false;
  QSqlQuery query = ingestsql::run(
      table,
      QStringLiteral("select name, description, rating, genre, year, lastPlayed, mostPlayed, "
                     "fIsDeleted, fIsEdited, originalPath, fIsCaptured from %1 where id=?")
          .arg(table->getTableName()),
      {row.id}, &ok);
  if (!ok || !query.next())
    return false;
  row.name = query.value(0).toString();
  row.description = query.value(1).toString();
  row.rating = query.value(2).toInt();
  row.genre = query.value(3).toString();
  row.year = query.value(4).toInt();
  row.lastPlayed = query.value(5).toDateTime();
  row.mostPlayed = query.value(6).toInt();
  row.fIsDeleted = query.value(7).toInt() != 0;
  row.fIsEdited = query.value(8).toInt() != 0;
  row.originalPath = query.value(9).toString();
  row.fIsCaptured = query.value(10).toInt() != 0;
  return true;
}

}  // namespace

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

Saved save(VideoInfoDB* table, DBVideoInfo& row) {
  bool ok = false;
  QSqlQuery query = ingestsql::run(
      table,
      QStringLiteral("select modifyDate, id, fileSize from %1 where fullPath=? and markIn=? "
                     "and markOut=? ")
          .arg(table->getTableName()),
      {row.fullPath, row.markIn, row.markOut}, &ok);
  if (!ok)
    return Saved::Failed;
  if (!query.next())
    return table->insertRecord(&row) ? Saved::Inserted : Saved::Failed;
  row.id = query.value(1).toInt();
  const bool unchanged = storeddate::sameFileTime(query.value(0), row.modifyDate) &&
                         query.value(2).toLongLong() == row.fileSize;
  query.finish();
  if (unchanged)
    return Saved::Unchanged;
  return refresh(table, row) ? Saved::Refreshed : Saved::Failed;
}

bool refresh(VideoInfoDB* table, DBVideoInfo& row) {
  return takeUserColumns(table, row) && writeMediaFacts(table, row);
}

bool writeMediaFacts(VideoInfoDB* table, const DBVideoInfo& row) {
  return table->execBound(
      QStringLiteral("update %1 set fileSize=?, createDate=?, accessDate=?, modifyDate=?, "
                     "artist=?, duration=?, thumbnail=?, resolutionX=?, resolutionY=?, "
                     "aspectRatioX=?, aspectRatioY=? where id=?")
          .arg(table->getTableName()),
      {row.fileSize, row.createDate, row.accessDate, row.modifyDate, row.artist, row.duration,
       row.thumbnail, row.resolutionX, row.resolutionY, row.aspectRatioX, row.aspectRatioY,
       row.id});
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
