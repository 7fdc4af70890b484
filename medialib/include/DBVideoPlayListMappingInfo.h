// Row of the VideoPlayListMapping table: one video in one play list.
#pragma once

#include <QString>

#include "DBBaseInfo.h"

class DBVideoPlayListMappingInfo : public DBBaseInfo {
 public:
  QString albumGUID;
  QString fullPath;
  int fileID = 0;  // the video's VideoInfo id; stored in a TEXT column
};
