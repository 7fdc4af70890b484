// Table class of AlbumFileList (in PhotoAlbumInfo.db): one row per photo in an album.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBAlbumFileList.h"

class AlbumFileListDB : public SQLiteDatabase {
 public:
  AlbumFileListDB();
  ~AlbumFileListDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  bool insertRecord(DBAlbumFileList* entry);
  // Writes the entry's fileID into the row with the entry's id.
  bool updateRecord(DBAlbumFileList* entry);
  // Removes every membership row of the album.
  bool deleteRecord(const QString& albumGUID);
};
