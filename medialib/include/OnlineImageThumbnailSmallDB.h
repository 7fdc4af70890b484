// Online-photo thumbnail table of the Small size (128-pixel box), in OnlineImageThumbnail_Small.db.
#pragma once

#include <QString>

#include "OnlineImageThumbnailDB.h"

class OnlineImageThumbnailSmallDB : public OnlineImageThumbnailDB {
public:
  OnlineImageThumbnailSmallDB();
  ~OnlineImageThumbnailSmallDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;
};
