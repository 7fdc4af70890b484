/*
 * Keeps one row per online image in OnlineImageInfo of OnlineMediaInfo.db. A row holds the same
 * fields as ImageInfo plus category, imageId and syncUrl, but without fIsPhotoRoll. Rows are
 * added, and removed by fullPath; updates are refused. createIndex gives lookups by path, name and
 * modify date.
 */
#include "OnlineImageInfoDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

OnlineImageInfoDB::OnlineImageInfoDB() = default;

OnlineImageInfoDB::~OnlineImageInfoDB() = default;

bool OnlineImageInfoDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::OnlineImageInfo::kCreate));
}

QString OnlineImageInfoDB::getConnectionName() { return QStringLiteral("OnlineImageInfo"); }

QString OnlineImageInfoDB::getDatabaseName() { return QStringLiteral("OnlineMediaInfo.db"); }

QString OnlineImageInfoDB::getTableName() { return QStringLiteral("OnlineImageInfo"); }

QString OnlineImageInfoDB::getDataFolder() { return GetOrvPhotoDataPath(); }

bool OnlineImageInfoDB::insertRecord(DBOnlineImageInfo* info) {
  // Binds the 21 values in column order. The four flags become 0 or 1, and fileSize a 64-bit
  // integer.
  return execBound(
      QStringLiteral("INSERT INTO OnlineImageInfo(name, fullPath, fileSize, mediaModifyDate, "
                     "mediaRating, mediaTag, mediaComment, exifDate, orientation, latitude, "
                     "longitude, altitude, address, category, imageId, syncUrl, faceDetected, "
                     "fIsDeleted, fIsEdited, originalPath, fIsLocalLost) VALUES(?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {info->name,
       info->fullPath,
       qint64(info->fileSize),
       info->mediaModifyDate,
       info->mediaRating,
       info->mediaTag,
       info->mediaComment,
       info->exifDate,
       info->orientation,
       info->latitude,
       info->longitude,
       info->altitude,
       info->address,
       info->category,
       info->imageId,
       info->syncUrl,
       int(info->faceDetected),
       int(info->fIsDeleted),
       int(info->fIsEdited),
       info->originalPath,
       int(info->fIsLocalLost)});
}

// Returns false without running anything.
bool OnlineImageInfoDB::updateRecord(DBOnlineImageInfo*) { return false; }

bool OnlineImageInfoDB::deleteRecord(const QString& fullPath) {
  return execBound(QStringLiteral("DELETE FROM OnlineImageInfo where fullPath=?"), {fullPath});
}

// Looks up each index in sqlite_master first, since a read does not wait for another writer. Only
// a busy or refused create makes the result false, and it stops the remaining ones.
bool OnlineImageInfoDB::createIndex() {
  return runIgnoringFailures({
      QStringLiteral(
          "CREATE INDEX [IDX_OnlineImageInfo_fullPath] ON [OnlineImageInfo] ([fullPath] ASC);"),
      QStringLiteral("CREATE INDEX [IDX_OnlineImageInfo_name] ON [OnlineImageInfo] ([name] ASC);"),
      QStringLiteral(
          "CREATE INDEX [IDX_OnlineImageInfo_mediaModifyDate] ON [OnlineImageInfo] ([mediaModifyDate] ASC);"),
  });
}
