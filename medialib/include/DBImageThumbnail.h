// Row of a thumbnail table: one thumbnail (BMP file bytes) of one photo.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class DBImageThumbnail {
 public:
  int id = 0;
  QString fullPath;
  // Modification time of the file the thumbnail was made from.
  QDateTime mediaModifyDate;
  QByteArray thumbnail;
  // When the row was written.
  QDateTime recordTimestamp;
};
