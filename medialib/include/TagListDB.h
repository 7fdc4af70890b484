// Table class of TagList (in ImageInfo.db): tag words with use counts.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"

class TagListDB : public SQLiteDatabase {
 public:
  TagListDB();
  ~TagListDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  // Adds a row with count 1 (a present tag is not looked up first).
  bool insertRecord(const QString& tag);
  // Renames every row whose tag is oldTag; counts stay.
  bool updateRecord(const QString& oldTag, const QString& newTag);
  bool deleteRecord(const QString& tag);
  // Every tag, sorted by character code; empty when the statement fails.
  QStringList queryRecord();
  // Creates the index; always true (it fails once it exists).
  bool createIndex();
};
