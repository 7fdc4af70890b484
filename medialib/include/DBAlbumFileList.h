// Row of an album membership table: one photo in one album.
#pragma once

#include <QString>

class DBAlbumFileList {
 public:
  int id = 0;
  QString albumGUID;
  QString fullPath;
  int fileID = 0;  // the photo's row id; stored in a TEXT column
};
