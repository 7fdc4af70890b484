/*
 * Places small-size online thumbnails in their own file, OnlineImageThumbnail_Small.db, under the
 * app data folder. Every size uses the table name OnlineImageThumbnail; the file is what differs.
 */
#include "OnlineImageThumbnailSmallDB.h"

#include "CommonFunc.h"

OnlineImageThumbnailSmallDB::OnlineImageThumbnailSmallDB() = default;

OnlineImageThumbnailSmallDB::~OnlineImageThumbnailSmallDB() = default;

bool OnlineImageThumbnailSmallDB::createTable() { return createTableIfMissing(createStatement()); }

QString OnlineImageThumbnailSmallDB::getConnectionName() {
  return QStringLiteral("OnlineImageThumbnail_Small");
}

QString OnlineImageThumbnailSmallDB::getDatabaseName() {
  return QStringLiteral("OnlineImageThumbnail_Small.db");
}

QString OnlineImageThumbnailSmallDB::getTableName() {
  return QStringLiteral("OnlineImageThumbnail");
}

QString OnlineImageThumbnailSmallDB::getDataFolder() { return GetOrvPhotoDataPath(); }
