// Table class of PeopleGroupPeopleList (in ImageInfo.db): one row per person in a group.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBPeopleGroupPeopleList.h"

class PeopleGroupPeopleListDB : public SQLiteDatabase {
 public:
  PeopleGroupPeopleListDB();
  ~PeopleGroupPeopleListDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  bool insertRecord(DBPeopleGroupPeopleList* member);
  // Not offered by this table: false, nothing written.
  bool updateRecord(DBPeopleGroupPeopleList* member);
  // Removes every member row of the group.
  bool deleteRecord(const QString& peopleGroupGUID);
};
