/*
 * Places small-size thumbnail rows in their own file, ImageThumbnail_Small.db, in the app data
 * folder. The table name ImageThumbnail repeats across the sizes, so only the file separates them.
 */
#include "ImageThumbnailSmallDB.h"

#include "CommonFunc.h"

ImageThumbnailSmallDB::ImageThumbnailSmallDB() = default;

ImageThumbnailSmallDB::~ImageThumbnailSmallDB() = default;

bool ImageThumbnailSmallDB::createTable() { return createTableIfMissing(createStatement()); }

QString ImageThumbnailSmallDB::getConnectionName() {
  return QStringLiteral("ImageThumbnail_Small");
}

QString ImageThumbnailSmallDB::getDatabaseName() {
  return QStringLiteral("ImageThumbnail_Small.db");
}

QString ImageThumbnailSmallDB::getTableName() { return QStringLiteral("ImageThumbnail"); }

QString ImageThumbnailSmallDB::getDataFolder() { return GetOrvPhotoDataPath(); }
