/*
 * Keeps one row per image file in ImageInfo of ImageInfo.db: its path, size, dates, rating, tag,
 * comment, location, address and flags. Rows are added, and removed by fullPath; createIndex adds
 * lookups by path, name and modify date. The same file also holds the PeopleGroup tables, so
 * writes to any of them take turns on it.
 */
#include "ImageInfoDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

ImageInfoDB::ImageInfoDB() = default;

ImageInfoDB::~ImageInfoDB() = default;

bool ImageInfoDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::ImageInfo::kCreate));
}

QString ImageInfoDB::getConnectionName() { return QStringLiteral("ImageInfo"); }

QString ImageInfoDB::getDatabaseName() { return QStringLiteral("ImageInfo.db"); }

QString ImageInfoDB::getTableName() { return QStringLiteral("ImageInfo"); }

QString ImageInfoDB::getDataFolder() { return GetOrvPhotoDataPath(); }

// Binds the 19 values in the order of the column list. The five flags go in as 0 or 1, and
// fileSize as a 64-bit integer.
bool ImageInfoDB::insertRecord(DBImageInfo* info) {
  return execBound(
      QStringLiteral("INSERT INTO ImageInfo(name, fullPath, fileSize, mediaModifyDate, "
                     "mediaRating, mediaTag, mediaComment, exifDate, orientation, latitude, "
                     "longitude, altitude, address, faceDetected, fIsDeleted, fIsEdited, "
                     "originalPath, fIsPhotoRoll, fIsLocalLost) VALUES(?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {info->name, info->fullPath, qint64(info->fileSize), info->mediaModifyDate, info->mediaRating,
       info->mediaTag, info->mediaComment, info->exifDate, info->orientation, info->latitude,
       info->longitude, info->altitude, info->address, int(info->faceDetected),
       int(info->fIsDeleted), int(info->fIsEdited), info->originalPath, int(info->fIsPhotoRoll),
       int(info->fIsLocalLost)});
}

bool ImageInfoDB::deleteRecord(const QString& fullPath) {
  return execBound(QStringLiteral("DELETE FROM ImageInfo where fullPath=?"), {fullPath});
}

// An index the file has already is skipped without taking the write lock. Other failures are
// passed over; false comes only when the file stayed busy or locked by another writer, and that
// stops the remaining indexes.
bool ImageInfoDB::createIndex() {
  return runIgnoringFailures({
      QStringLiteral("CREATE INDEX [IDX_ImageInfo_fullPath] ON [ImageInfo] ([fullPath] ASC);"),
      QStringLiteral("CREATE INDEX [IDX_ImageInfo_name] ON [ImageInfo] ([name] ASC);"),
      QStringLiteral(
          "CREATE INDEX [IDX_ImageInfo_mediaModifyDate] ON [ImageInfo] ([mediaModifyDate] ASC);"),
  });
}
