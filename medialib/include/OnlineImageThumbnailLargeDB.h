// Online-photo thumbnail table of the Large size (384-pixel box), in OnlineImageThumbnail_Large.db.
#pragma once

#include <QString>

#include "OnlineImageThumbnailDB.h"

class OnlineImageThumbnailLargeDB : public OnlineImageThumbnailDB {
 public:
  OnlineImageThumbnailLargeDB();
  ~OnlineImageThumbnailLargeDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;
};
