// Table class of ImageFaceInfo (in ImageFaceInfo.db): face rectangles per photo.
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBImageFaceInfo.h"

class ImageFaceInfoDB : public SQLiteDatabase {
 public:
  ImageFaceInfoDB();
  ~ImageFaceInfoDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;

  // Which columns updateRecord() writes.
  enum UpdateFlag {
    UpdateFileID = 1,
    UpdateNameType = 2,
    UpdateName = 4,
    UpdateExcludingName = 8,
  };

  bool insertRecord(DBImageFaceInfo* face);
  // Writes the columns chosen by flags into the row with face's id. False
  // when the statement fails, also when flags choose no column.
  bool updateRecord(DBImageFaceInfo* face, int flags);
  bool deleteRecord(int id);
  // The table has no index: creates nothing, true.
  bool createIndex();
};
