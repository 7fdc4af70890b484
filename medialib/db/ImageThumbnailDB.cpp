/*
 * Supplies the ImageThumbnail create statement and the statements on thumbnail rows, each keyed by
 * the image's fullPath with its modify date, image data and record timestamp. No connection, file
 * or table name is given here; createStatement() is what the size files' createTable runs in their
 * own files.
 */
#include "ImageThumbnailDB.h"

#include "db/TableSchemas.h"

ImageThumbnailDB::ImageThumbnailDB() = default;

ImageThumbnailDB::~ImageThumbnailDB() = default;

QString ImageThumbnailDB::createStatement() {
  return QLatin1String(schema::ImageThumbnail::kCreate);
}

bool ImageThumbnailDB::insertRecord(DBImageThumbnail* thumbnail) {
  return execBound(
      QStringLiteral("INSERT INTO ImageThumbnail(fullPath, mediaModifyDate, thumbnail, "
                     "recordTimestamp) VALUES(?, ?, ?, ?)"),
      {thumbnail->fullPath, thumbnail->mediaModifyDate, thumbnail->thumbnail,
       thumbnail->recordTimestamp});
}

// Rewrites every non-key column of the rows whose fullPath matches. When no row matches, nothing
// changes and the call still reports success.
bool ImageThumbnailDB::updateRecord(DBImageThumbnail* thumbnail) {
  return execBound(QStringLiteral("update ImageThumbnail set mediaModifyDate=?, thumbnail=?, "
                                  "recordTimestamp=? where fullPath=?"),
                   {thumbnail->mediaModifyDate, thumbnail->thumbnail, thumbnail->recordTimestamp,
                    thumbnail->fullPath});
}

bool ImageThumbnailDB::deleteRecord(const QString& fullPath) {
  return execBound(QStringLiteral("DELETE FROM ImageThumbnail where fullPath=?"), {fullPath});
}

// One index, on fullPath, which both updateRecord and deleteRecord use to find their rows.
bool ImageThumbnailDB::createIndex() {
  return runIgnoringFailures({QStringLiteral(
      "CREATE INDEX [IDX_ImageThumbnail_fullPath] ON [ImageThumbnail] ([fullPath] ASC);")});
}
