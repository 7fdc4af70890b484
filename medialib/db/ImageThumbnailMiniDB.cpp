/*
 * Places mini-size thumbnail rows in their own file, ImageThumbnail_Mini.db, in the app data
 * folder. The table name ImageThumbnail is the same for every size; only the file differs.
 */
#include "ImageThumbnailMiniDB.h"

#include "CommonFunc.h"

ImageThumbnailMiniDB::ImageThumbnailMiniDB() = default;

ImageThumbnailMiniDB::~ImageThumbnailMiniDB() = default;

bool ImageThumbnailMiniDB::createTable() { return createTableIfMissing(createStatement()); }

QString ImageThumbnailMiniDB::getConnectionName() { return QStringLiteral("ImageThumbnail_Mini"); }

QString ImageThumbnailMiniDB::getDatabaseName() { return QStringLiteral("ImageThumbnail_Mini.db"); }

QString ImageThumbnailMiniDB::getTableName() { return QStringLiteral("ImageThumbnail"); }

QString ImageThumbnailMiniDB::getDataFolder() { return GetOrvPhotoDataPath(); }
