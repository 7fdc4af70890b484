/*
 * Stores online albums, each keyed by albumGUID, in OnlineAlbumInfo of OnlineAlbumInfo.db. Each
 * row holds a name, description, create and modify times, rating, category and a deleted flag.
 * Rows are added or removed whole, and updateRecord changes nothing.
 */
#include "OnlineAlbumInfoDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

OnlineAlbumInfoDB::OnlineAlbumInfoDB() = default;

OnlineAlbumInfoDB::~OnlineAlbumInfoDB() = default;

bool OnlineAlbumInfoDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::OnlineAlbumInfo::kCreate));
}

QString OnlineAlbumInfoDB::getConnectionName() { return QStringLiteral("OnlineAlbumInfo"); }

QString OnlineAlbumInfoDB::getDatabaseName() { return QStringLiteral("OnlineAlbumInfo.db"); }

QString OnlineAlbumInfoDB::getTableName() { return QStringLiteral("OnlineAlbumInfo"); }

QString OnlineAlbumInfoDB::getDataFolder() { return GetOrvPhotoDataPath(); }

bool OnlineAlbumInfoDB::insertRecord(DBOnlineAlbumInfo* album) {
  // Binds the ten values in column order, with fIsDeleted stored as 0 or 1.
  return execBound(QStringLiteral("INSERT INTO OnlineAlbumInfo(name, description, createTime, "
                                  "thumbnail, albumGUID, modifyTime, fIsDeleted, albumRating, "
                                  "albumId, category) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {album->name, album->description, album->createTime, album->thumbnail,
                    album->albumGUID, album->modifyTime, int(album->fIsDeleted), album->albumRating,
                    album->albumId, album->category});
}

// Always returns false and runs no statement, so callers see every update as failed.
bool OnlineAlbumInfoDB::updateRecord(DBOnlineAlbumInfo*) { return false; }

// Removes every row with the GUID; finding none still counts as success.
bool OnlineAlbumInfoDB::deleteRecord(const QString& albumGUID) {
  return execBound(QStringLiteral("DELETE FROM OnlineAlbumInfo where albumGUID=?"), {albumGUID});
}
