// Table class of PeopleFace (in MediaInfo.db): faces tagged with a person's name.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "PEOPLE_FACE.h"

class PeopleFaceDB : public SQLiteDatabase {
 public:
  PeopleFaceDB();
  ~PeopleFaceDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  bool insertRecord(PEOPLE_FACE* face);
  // Names every face of the photo with exactly face's rectangle.
  bool updateRecord(PEOPLE_FACE* face);
  bool deleteRecord(int id);
  // Removes every face of the photo with exactly face's rectangle.
  bool deleteRecord(PEOPLE_FACE face);
  // The table has no index: creates nothing, true.
  bool createIndex();
};
