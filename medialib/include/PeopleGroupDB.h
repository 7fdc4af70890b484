// Table class of PeopleGroup (in ImageInfo.db): one row per group of people.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBPeopleGroup.h"

class PeopleGroupDB : public SQLiteDatabase {
 public:
  PeopleGroupDB();
  ~PeopleGroupDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  bool insertRecord(DBPeopleGroup* group);
  // Not offered by this table: false, nothing written.
  bool updateRecord(DBPeopleGroup* group);
  bool deleteRecord(const QString& peopleGroupGUID);
};
