/*
 * Fills VideoInfo rows from file facts and media reader facts, and writes them through ingestsql
 * and filerows. save chooses between an insert, a refresh or no write by comparing the stored date
 * and size.
 */
#include "ingest/VideoRowStore.h"

#include <QFileInfo>
#include <QVariant>

#include "CommonFunc.h"
#include "VideoBasicInfo.h"
#include "VideoInfoDB.h"
#include "ingest/IngestSql.h"
#include "core/FileRows.h"

namespace videorows {

void takeFileFacts(const QFileInfo& file, DBVideoInfo& row) {
  row.fullPath = file.absoluteFilePath();
  row.fileSize = file.size();
  row.createDate = file.birthTime().isValid() ? file.birthTime() : file.metadataChangeTime();
  row.accessDate = file.lastRead();
  row.modifyDate = file.lastModified();
  // Every dot is removed, so an extension returned as ".mp4" becomes "mp4".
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
  // markIn and markOut are part of the key, so each clip of one file has its own row.
  QSqlQuery query = ingestsql::run(
      table,
      QStringLiteral("select modifyDate, id, fileSize from %1 where fullPath=? and markIn=? "
                     "and markOut=? ")
          .arg(table->getTableName()),
      {row.fullPath, row.markIn, row.markOut}, &ok);
  if (!ok) return Saved::Failed;
  if (!query.next()) return table->insertRecord(&row) ? Saved::Inserted : Saved::Failed;
  // The id is taken before the comparison, so both Unchanged and Refreshed hand it back.
  row.id = query.value(QStringLiteral("id")).toInt();
  const bool unchanged = filerows::unchanged(query.value(QStringLiteral("modifyDate")),
                                             query.value(QStringLiteral("fileSize")),
                                             row.modifyDate, row.fileSize, false);
  // Ends the select before the refresh writes the row.
  query.finish();
  if (unchanged) return Saved::Unchanged;
  return filerows::refreshVideo(table, row) ? Saved::Refreshed : Saved::Failed;
}

int wholeFileId(VideoInfoDB* table, const QString& path) {
  QSqlQuery query = ingestsql::run(
      table,
      QStringLiteral("select id from %1 where fullPath=? and markIn=-1 and markOut=-1")
          .arg(table->getTableName()),
      {path});
  // 0 covers both a path with no whole-file row and a failed query.
  return query.next() ? query.value(0).toInt() : 0;
}

}  // namespace videorows
