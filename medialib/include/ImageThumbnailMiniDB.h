// Photo thumbnail table of the Mini size (64-pixel box), in ImageThumbnail_Mini.db.
#pragma once

#include <QString>

#include "ImageThumbnailDB.h"

class ImageThumbnailMiniDB : public ImageThumbnailDB {
 public:
  ImageThumbnailMiniDB();
  ~ImageThumbnailMiniDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;
};
