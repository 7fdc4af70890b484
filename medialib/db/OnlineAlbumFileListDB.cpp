#include "OnlineAlbumFileListDB.h"

#include "CommonFunc.h"

OnlineAlbumFileListDB::OnlineAlbumFileListDB() = default;

OnlineAlbumFileListDB::~OnlineAlbumFileListDB() = default;

bool OnlineAlbumFileListDB::createTable() {
  return createTableIfMissing(QStringLiteral(
      "CREATE TABLE [OnlineAlbumFileList] ([id] INTEGER PRIMARY KEY NOT NULL,[albumGUID] TEXT NULL,[fullPath] TEXT NULL,[fileID] TEXT NULL)"));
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

bool OnlineAlbumFileListDB::updateRecord(DBOnlineAlbumFileList* entry) {
  return execBound(QStringLiteral("update OnlineAlbumFileList set fileID=? where id=?"),
                   {entry->fileID, entry->id});
}

bool OnlineAlbumFileListDB::deleteRecord(const QString& albumGUID) {
  return execBound(QStringLiteral("DELETE FROM OnlineAlbumFileList where albumGUID=?"),
                   {albumGUID});
}
