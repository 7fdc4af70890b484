// Table class of VideoInfo (in VideoInfo.db): one row per video or marked range.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBVideoInfo.h"

class VideoInfoDB : public SQLiteDatabase {
 public:
  VideoInfoDB();
  ~VideoInfoDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  // Writes a new row, then sets the record's id to the id of the last row
  // of that path (the newest). False when the insert fails (id unchanged);
  // otherwise the result of the read-back.
  bool insertRecord(DBVideoInfo* info);
  // Removes every row of the path, marked ranges included.
  bool deleteRecord(const QString& fullPath);
  // Creates the index on fullPath; always true.
  bool createIndex();
};
