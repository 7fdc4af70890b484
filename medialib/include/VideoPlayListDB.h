// Table class of VideoPlayList (in VideoInfo.db): one row per play list. Internal to the library.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBVideoPlayListInfo.h"

class VideoPlayListDB : public SQLiteDatabase {
 public:
  VideoPlayListDB();
  ~VideoPlayListDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  // Writes a new row, then sets the record's id to that of the first row
  // with its albumGUID. The result of the insert.
  bool insertRecord(DBVideoPlayListInfo* playList);
};
