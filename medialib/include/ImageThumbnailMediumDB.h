// Photo thumbnail table of the Medium size (256-pixel box), in ImageThumbnail_Medium.db.
#pragma once

#include <QString>

#include "ImageThumbnailDB.h"

class ImageThumbnailMediumDB : public ImageThumbnailDB {
 public:
  ImageThumbnailMediumDB();
  ~ImageThumbnailMediumDB() override;

  bool createTable() override;
  QString getConnectionName() override;
  QString getDatabaseName() override;
  QString getTableName() override;
  QString getDataFolder() override;
};
