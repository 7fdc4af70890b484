/*
 * Places mini-size online thumbnails in their own file, OnlineImageThumbnail_Mini.db, under the
 * app data folder. The table is OnlineImageThumbnail for every size, so only the file separates
 * them.
 */
#include "OnlineImageThumbnailMiniDB.h"

#include "CommonFunc.h"

OnlineImageThumbnailMiniDB::OnlineImageThumbnailMiniDB() = default;

OnlineImageThumbnailMiniDB::~OnlineImageThumbnailMiniDB() = default;

bool OnlineImageThumbnailMiniDB::createTable() { return createTableIfMissing(createStatement()); }

QString OnlineImageThumbnailMiniDB::getConnectionName() {
  return QStringLiteral("OnlineImageThumbnail_Mini");
}

QString OnlineImageThumbnailMiniDB::getDatabaseName() {
  return QStringLiteral("OnlineImageThumbnail_Mini.db");
}

QString OnlineImageThumbnailMiniDB::getTableName() {
  return QStringLiteral("OnlineImageThumbnail");
}

QString OnlineImageThumbnailMiniDB::getDataFolder() { return GetOrvPhotoDataPath(); }
