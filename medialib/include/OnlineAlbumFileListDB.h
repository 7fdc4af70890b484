// Table class of OnlineAlbumFileList (in OnlineAlbumInfo.db): one row per photo in an online album.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBOnlineAlbumFileList.h"

class OnlineAlbumFileListDB : public SQLiteDatabase {
 public:
  OnlineAlbumFileListDB();
  ~OnlineAlbumFileListDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  bool insertRecord(DBOnlineAlbumFileList* entry);
  // Writes the entry's fileID into the row with the entry's id.
  bool updateRecord(DBOnlineAlbumFileList* entry);
  // Removes every membership row of the album.
  bool deleteRecord(const QString& albumGUID);
};
