/*
 * Places large-size online thumbnails in their own file, OnlineImageThumbnail_Large.db, under the
 * app data folder. The table is named OnlineImageThumbnail in every size, so the file alone keeps
 * them apart.
 */
#include "OnlineImageThumbnailLargeDB.h"

#include "CommonFunc.h"

OnlineImageThumbnailLargeDB::OnlineImageThumbnailLargeDB() = default;

OnlineImageThumbnailLargeDB::~OnlineImageThumbnailLargeDB() = default;

bool OnlineImageThumbnailLargeDB::createTable() { return createTableIfMissing(createStatement()); }

QString OnlineImageThumbnailLargeDB::getConnectionName() {
  return QStringLiteral("OnlineImageThumbnail_Large");
}

QString OnlineImageThumbnailLargeDB::getDatabaseName() {
  return QStringLiteral("OnlineImageThumbnail_Large.db");
}

QString OnlineImageThumbnailLargeDB::getTableName() {
  return QStringLiteral("OnlineImageThumbnail");
}

QString OnlineImageThumbnailLargeDB::getDataFolder() { return GetOrvPhotoDataPath(); }
