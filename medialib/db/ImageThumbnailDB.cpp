#include "ImageThumbnailDB.h"

ImageThumbnailDB::ImageThumbnailDB() = default;

ImageThumbnailDB::~ImageThumbnailDB() = default;

QString ImageThumbnailDB::createStatement() {
  return QStringLiteral(
      "CREATE TABLE [ImageThumbnail] ([id] INTEGER PRIMARY KEY NOT NULL,[fullPath] TEXT NULL,[mediaModifyDate] TEXT NULL,[thumbnail] BLOB NULL,[recordTimestamp] TEXT NULL)");
}

bool ImageThumbnailDB::insertRecord(DBImageThumbnail* thumbnail) {
  return execBound(
      QStringLiteral("INSERT INTO ImageThumbnail(fullPath, mediaModifyDate, thumbnail, "
                     "recordTimestamp) VALUES(?, ?, ?, ?)"),
      {thumbnail->fullPath, thumbnail->mediaModifyDate, thumbnail->thumbnail,
       thumbnail->recordTimestamp});
}

bool ImageThumbnailDB::updateRecord(DBImageThumbnail* thumbnail) {
  return execBound(QStringLiteral("update ImageThumbnail set mediaModifyDate=?, thumbnail=?, "
                                  "recordTimestamp=? where fullPath=?"),
                   {thumbnail->mediaModifyDate, thumbnail->thumbnail, thumbnail->recordTimestamp,
                    thumbnail->fullPath});
}

bool ImageThumbnailDB::deleteRecord(const QString& fullPath) {
  return execBound(QStringLiteral("DELETE FROM ImageThumbnail where fullPath=?"), {fullPath});
}

bool ImageThumbnailDB::createIndex() {
  return runIgnoringFailures({QStringLiteral(
      "CREATE INDEX [IDX_ImageThumbnail_fullPath] ON [ImageThumbnail] ([fullPath] ASC);")});
}
