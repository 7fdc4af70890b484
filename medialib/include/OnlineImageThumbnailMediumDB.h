// Online-photo thumbnail table of the Medium size (256-pixel box), in
// OnlineImageThumbnail_Medium.db.
#pragma once

#include <QString>

#include "OnlineImageThumbnailDB.h"

class OnlineImageThumbnailMediumDB : public OnlineImageThumbnailDB {
 public:
  OnlineImageThumbnailMediumDB();
  ~OnlineImageThumbnailMediumDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;
};
