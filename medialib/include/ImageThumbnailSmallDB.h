// Photo thumbnail table of the Small size (128-pixel box), in ImageThumbnail_Small.db.
#pragma once

#include <QString>

#include "ImageThumbnailDB.h"

class ImageThumbnailSmallDB : public ImageThumbnailDB {
public:
  ImageThumbnailSmallDB();
  ~ImageThumbnailSmallDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;
};
