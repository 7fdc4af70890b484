// Online-photo thumbnail table of the Mini size (64-pixel box), in OnlineImageThumbnail_Mini.db.
#pragma once

#include <QString>

#include "OnlineImageThumbnailDB.h"

class OnlineImageThumbnailMiniDB : public OnlineImageThumbnailDB {
 public:
  OnlineImageThumbnailMiniDB();
  ~OnlineImageThumbnailMiniDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;
};
