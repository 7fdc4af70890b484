// Table class of VideoPlayListMapping (in VideoInfo.db): one row per video in a play list.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBVideoPlayListMappingInfo.h"

class VideoPlayListMappingDB : public SQLiteDatabase {
 public:
  VideoPlayListMappingDB();
  ~VideoPlayListMappingDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  // Writes a new row, then sets the record's id to that of the last row
  // with its play list, video id and path. False when the insert fails (id
  // unchanged); otherwise the result of the read-back.
  bool insertRecord(DBVideoPlayListMappingInfo* entry);
  // Writes the entry's fileID into the row with the entry's id.
  bool updateRecord(DBVideoPlayListMappingInfo* entry);
  // Removes every membership of the play list.
  bool deleteRecord(const QString& albumGUID);
  // Removes one membership.
  bool deleteRecord(int id);
};
