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
  // A row is mostly its thumbnail (about 37 KB): on 32 KB pages it takes
  // one overflow page where 4 KB pages take ten, each written to the log
  // and copied again at a checkpoint.
  int newFilePageSize() override { return 32768; }
};
