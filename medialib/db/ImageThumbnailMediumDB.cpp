/*
 * Places medium-size thumbnail rows in a file of their own, ImageThumbnail_Medium.db, in the app
 * data folder. The table is still named ImageThumbnail, so the file alone keeps the sizes apart.
 */
#include "ImageThumbnailMediumDB.h"

#include "CommonFunc.h"

ImageThumbnailMediumDB::ImageThumbnailMediumDB() = default;

ImageThumbnailMediumDB::~ImageThumbnailMediumDB() = default;

bool ImageThumbnailMediumDB::createTable() { return createTableIfMissing(createStatement()); }

QString ImageThumbnailMediumDB::getConnectionName() {
  return QStringLiteral("ImageThumbnail_Medium");
}

QString ImageThumbnailMediumDB::getDatabaseName() {
  return QStringLiteral("ImageThumbnail_Medium.db");
}

QString ImageThumbnailMediumDB::getTableName() { return QStringLiteral("ImageThumbnail"); }

QString ImageThumbnailMediumDB::getDataFolder() { return GetOrvPhotoDataPath(); }
