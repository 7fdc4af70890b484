/*
 * Stores videos in the VideoInfo table of VideoInfo.db. insertRecord binds twenty-six fields of a
 * DBVideoInfo, then looks the new row up by fullPath to write its id into the struct. deleteRecord
 * removes every row with a given path, and createIndex adds an index on fullPath, the column both
 * of them search by.
 */
#include "VideoInfoDB.h"

#include <QStringList>
#include <QVector>
#include "CommonFunc.h"
#include "db/TableSchemas.h"

VideoInfoDB::VideoInfoDB() = default;

VideoInfoDB::~VideoInfoDB() = default;

bool VideoInfoDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::VideoInfo::kCreate));
}

QString VideoInfoDB::getConnectionName() { return QStringLiteral("VideoInfo"); }

QString VideoInfoDB::getDatabaseName() { return QStringLiteral("VideoInfo.db"); }

QString VideoInfoDB::getTableName() { return QStringLiteral("VideoInfo"); }

QString VideoInfoDB::getDataFolder() { return GetOrvVideoDataPath(); }

bool VideoInfoDB::insertRecord(DBVideoInfo* info) {
  // The statement text is five segments joined by two tab characters.
  const QString tabs = QStringLiteral("\t\t");
  // Tabs are whitespace to SQL, so the joined text reads as one statement as long as each segment
  // ends at a token boundary, as a comma or parenthesis does here.
  const QString sql =
      QStringList{QStringLiteral("INSERT INTO VideoInfo(name, description,fullPath,"),
                  QStringLiteral("fileSize, format, createDate, accessDate, modifyDate, rating,"),
                  QStringLiteral("resolutionX, resolutionY,duration,aspectRatioX,aspectRatioY,"
                                 "artist,genre,thumbnail,"),
                  QStringLiteral("year,lastPlayed,mostPlayed,fIsDeleted,fIsEdited,originalPath,"
                                 "fIsCaptured,markIn,markOut)"),
                  QStringLiteral("VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?,?,?,?,?,?,?,?,?,?)")}
          .join(tabs);
  // Values follow the column list one for one: fileSize is widened to qint64 for the BIGINT
  // column, and the three flags go in as int.
  const bool inserted = execBound(sql, {info->name,
                                        info->description,
                                        info->fullPath,
                                        qint64(info->fileSize),
                                        info->format,
                                        info->createDate,
                                        info->accessDate,
                                        info->modifyDate,
                                        info->rating,
                                        info->resolutionX,
                                        info->resolutionY,
                                        info->duration,
                                        info->aspectRatioX,
                                        info->aspectRatioY,
                                        info->artist,
                                        info->genre,
                                        info->thumbnail,
                                        info->year,
                                        info->lastPlayed,
                                        info->mostPlayed,
                                        int(info->fIsDeleted),
                                        int(info->fIsEdited),
                                        info->originalPath,
                                        int(info->fIsCaptured),
                                        info->markIn,
                                        info->markOut});
  // A failed insert returns at once, leaving info->id untouched.
  if (!inserted) return false;

  QVector<int> ids;
  // fullPath is not UNIQUE, so rows saved earlier under the same path match too; the last id
  // returned is kept.
  const bool selected =
      selectIds(QStringLiteral("select id from %1 where fullPath=?").arg(getTableName()),
                {info->fullPath}, &ids);
  // With no id found, info->id keeps its old value.
  if (!ids.isEmpty()) info->id = ids.last();
  // A failed lookup returns false even though the row was already inserted.
  return selected;
}

bool VideoInfoDB::deleteRecord(const QString& fullPath) {
  return execBound(QStringLiteral("DELETE FROM VideoInfo where fullPath=?"), {fullPath});
}

bool VideoInfoDB::createIndex() {
  return runIgnoringFailures(
      {QStringLiteral("CREATE INDEX [IDX_VideoInfo_fullPath] ON [VideoInfo] ([fullPath] ASC);")});
}
