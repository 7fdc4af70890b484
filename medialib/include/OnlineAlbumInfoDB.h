// Table class of OnlineAlbumInfo (in OnlineAlbumInfo.db): one row per online album.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBOnlineAlbumInfo.h"

class OnlineAlbumInfoDB : public SQLiteDatabase {
 public:
  OnlineAlbumInfoDB();
  ~OnlineAlbumInfoDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  // Writes a new row; the record's id is neither used nor updated.
  bool insertRecord(DBOnlineAlbumInfo* album);
  // Not offered by this table: false, nothing written.
  bool updateRecord(DBOnlineAlbumInfo* album);
  bool deleteRecord(const QString& albumGUID);
};
