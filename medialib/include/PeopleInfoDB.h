// Table class of PeopleInfo (in MediaInfo.db): one row per person.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "PEOPLE_INFO.h"

class PeopleInfoDB : public SQLiteDatabase {
 public:
  PeopleInfoDB();
  ~PeopleInfoDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  bool insertRecord(PEOPLE_INFO* info);
  // Not offered by this table: false, nothing written.
  bool updateRecord(PEOPLE_INFO* info);
  // Removes every person of that name.
  bool deleteRecord(const QString& name);
};
