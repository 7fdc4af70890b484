// Table class of ImageInfo (in ImageInfo.db): one row per photo of the library.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBImageInfo.h"

class ImageInfoDB : public SQLiteDatabase {
 public:
  ImageInfoDB();
  ~ImageInfoDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  // Writes a new row; the record's id is neither used nor updated.
  bool insertRecord(DBImageInfo* info);
  // Removes every row of the path (true also when none matched).
  bool deleteRecord(const QString& fullPath);
  // Creates the indexes; always true (they fail once they exist).
  bool createIndex();
};
