// Table class of AlbumInfo (in PhotoAlbumInfo.db): one row per photo album.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBAlbumInfo.h"

class AlbumInfoDB : public SQLiteDatabase {
 public:
  AlbumInfoDB();
  ~AlbumInfoDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  // Writes a new row; the record's id is neither used nor updated.
  bool insertRecord(DBAlbumInfo* album);
  // Not offered by this table: false, nothing written.
  bool updateRecord(DBAlbumInfo* album);
  // Removes the album's head row only, not its membership rows.
  bool deleteRecord(const QString& albumGUID);
};
