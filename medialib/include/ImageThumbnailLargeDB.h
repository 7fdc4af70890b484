// Photo thumbnail table of the Large size (384-pixel box), in ImageThumbnail_Large.db.
#pragma once

#include <QString>

#include "ImageThumbnailDB.h"

class ImageThumbnailLargeDB : public ImageThumbnailDB {
 public:
  ImageThumbnailLargeDB();
  ~ImageThumbnailLargeDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;
};
