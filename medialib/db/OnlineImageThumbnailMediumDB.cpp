/*
 * Places medium-size online thumbnails in their own file, OnlineImageThumbnail_Medium.db, under
 * the app data folder. The table name OnlineImageThumbnail is shared by all sizes; only the file
 * tells them apart.
 */
#include "OnlineImageThumbnailMediumDB.h"

#include "CommonFunc.h"

OnlineImageThumbnailMediumDB::OnlineImageThumbnailMediumDB() = default;

OnlineImageThumbnailMediumDB::~OnlineImageThumbnailMediumDB() = default;

bool OnlineImageThumbnailMediumDB::createTable() { return createTableIfMissing(createStatement()); }

QString OnlineImageThumbnailMediumDB::getConnectionName() {
  return QStringLiteral("OnlineImageThumbnail_Medium");
}

QString OnlineImageThumbnailMediumDB::getDatabaseName() {
  return QStringLiteral("OnlineImageThumbnail_Medium.db");
}

QString OnlineImageThumbnailMediumDB::getTableName() {
  return QStringLiteral("OnlineImageThumbnail");
}

QString OnlineImageThumbnailMediumDB::getDataFolder() { return GetOrvPhotoDataPath(); }
