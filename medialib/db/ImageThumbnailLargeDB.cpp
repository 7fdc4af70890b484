/*
 * Places large-size thumbnail rows in a file of their own, ImageThumbnail_Large.db, under the app
 * data folder. The table keeps the name ImageThumbnail, so only the file tells the sizes apart.
 */
#include "ImageThumbnailLargeDB.h"

#include "CommonFunc.h"

ImageThumbnailLargeDB::ImageThumbnailLargeDB() = default;

ImageThumbnailLargeDB::~ImageThumbnailLargeDB() = default;

bool ImageThumbnailLargeDB::createTable() { return createTableIfMissing(createStatement()); }

QString ImageThumbnailLargeDB::getConnectionName() {
  return QStringLiteral("ImageThumbnail_Large");
}

QString ImageThumbnailLargeDB::getDatabaseName() {
  return QStringLiteral("ImageThumbnail_Large.db");
}

QString ImageThumbnailLargeDB::getTableName() { return QStringLiteral("ImageThumbnail"); }

QString ImageThumbnailLargeDB::getDataFolder() { return GetOrvPhotoDataPath(); }
