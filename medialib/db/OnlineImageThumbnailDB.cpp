/*
 * Supplies the OnlineImageThumbnail create statement and the statements on its rows, keyed by the
 * online image's fullPath. The size files name the database that these statements run in.
 */
#include "OnlineImageThumbnailDB.h"

#include "db/TableSchemas.h"

OnlineImageThumbnailDB::OnlineImageThumbnailDB() = default;

OnlineImageThumbnailDB::~OnlineImageThumbnailDB() = default;

QString OnlineImageThumbnailDB::createStatement() {
  return QLatin1String(schema::OnlineImageThumbnail::kCreate);
}

bool OnlineImageThumbnailDB::insertRecord(DBOnlineImageThumbnail* thumbnail) {
  return execBound(
      QStringLiteral("INSERT INTO OnlineImageThumbnail(fullPath, mediaModifyDate, thumbnail, "
                     "recordTimestamp) VALUES(?, ?, ?, ?)"),
      {thumbnail->fullPath, thumbnail->mediaModifyDate, thumbnail->thumbnail,
       thumbnail->recordTimestamp});
}

// Overwrites the modify date, image data and timestamp of the rows at fullPath. Matching none is
// not an error, so the result does not tell an update from a missing row.
bool OnlineImageThumbnailDB::updateRecord(DBOnlineImageThumbnail* thumbnail) {
  return execBound(QStringLiteral("update OnlineImageThumbnail set mediaModifyDate=?, thumbnail=?, "
                                  "recordTimestamp=? where fullPath=?"),
                   {thumbnail->mediaModifyDate, thumbnail->thumbnail, thumbnail->recordTimestamp,
                    thumbnail->fullPath});
}

bool OnlineImageThumbnailDB::deleteRecord(const QString& fullPath) {
  return execBound(QStringLiteral("DELETE FROM OnlineImageThumbnail where fullPath=?"), {fullPath});
}

// A single index, on fullPath, the key of every update and delete here.
bool OnlineImageThumbnailDB::createIndex() {
  return runIgnoringFailures({QStringLiteral(
      "CREATE INDEX [IDX_OnlineImageThumbnail_fullPath] ON [OnlineImageThumbnail] ([fullPath] ASC);")});
}
