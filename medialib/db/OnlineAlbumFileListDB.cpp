/*
 * Records which files belong to which online album: each row pairs an album GUID with a file's
 * path and ID in OnlineAlbumFileList. The table lives in OnlineAlbumInfo.db beside
 * OnlineAlbumInfo, so both share this process's write turn on that file.
 */
#include "OnlineAlbumFileListDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

OnlineAlbumFileListDB::OnlineAlbumFileListDB() = default;

OnlineAlbumFileListDB::~OnlineAlbumFileListDB() = default;

bool OnlineAlbumFileListDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::OnlineAlbumFileList::kCreate));
}

QString OnlineAlbumFileListDB::getConnectionName() { return QStringLiteral("OnlineAlbumFileList"); }

QString OnlineAlbumFileListDB::getDatabaseName() { return QStringLiteral("OnlineAlbumInfo.db"); }

QString OnlineAlbumFileListDB::getTableName() { return QStringLiteral("OnlineAlbumFileList"); }

QString OnlineAlbumFileListDB::getDataFolder() { return GetOrvPhotoDataPath(); }

bool OnlineAlbumFileListDB::insertRecord(DBOnlineAlbumFileList* entry) {
  return execBound(
      QStringLiteral(
          "INSERT INTO OnlineAlbumFileList(albumGUID, fullPath, fileID) VALUES(?, ?, ?)"),
      {entry->albumGUID, entry->fullPath, entry->fileID});
}

// Only fileID changes, on the row with the entry's id.
bool OnlineAlbumFileListDB::updateRecord(DBOnlineAlbumFileList* entry) {
  return execBound(QStringLiteral("update OnlineAlbumFileList set fileID=? where id=?"),
                   {entry->fileID, entry->id});
}

// Removes every entry of the album at once, not a single file of it.
bool OnlineAlbumFileListDB::deleteRecord(const QString& albumGUID) {
  return execBound(QStringLiteral("DELETE FROM OnlineAlbumFileList where albumGUID=?"),
                   {albumGUID});
}
