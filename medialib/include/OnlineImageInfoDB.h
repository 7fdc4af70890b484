// Table class of OnlineImageInfo (in OnlineMediaInfo.db): one row per online photo.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBOnlineImageInfo.h"

class OnlineImageInfoDB : public SQLiteDatabase {
 public:
  OnlineImageInfoDB();
  ~OnlineImageInfoDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  // Writes a new row; the record's id is neither used nor updated.
  bool insertRecord(DBOnlineImageInfo* info);
  // Not offered by this table: false, nothing written.
  bool updateRecord(DBOnlineImageInfo* info);
  bool deleteRecord(const QString& fullPath);
  // Creates the indexes; always true (they fail once they exist).
  bool createIndex();
};
