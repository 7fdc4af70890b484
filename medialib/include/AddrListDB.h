// Table class of AddrList (in ImageInfo.db): place names with positions and use counts.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBAddressInfo.h"

class AddrListDB : public SQLiteDatabase {
 public:
  AddrListDB();
  ~AddrListDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  // Adds a row with count 1; the record's id and count are not used.
  bool insertRecord(const DBAddressInfo& info);
  // Writes text and position of every row named addr; the count stays.
  bool updateRecord(const QString& addr, const DBAddressInfo& info);
  bool deleteRecord(const QString& addr);
  // Every address, sorted by character code; empty when the statement fails.
  QStringList queryRecord();
  // Creates the index; always true (it fails once it exists).
  bool createIndex();
};
