// Row of the VideoPlayList table: one play list, keyed by albumGUID.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "DBBaseInfo.h"

class DBVideoPlayListInfo : public DBBaseInfo {
 public:
  QString name;
  QString description;
  QDateTime createTime;
  QByteArray thumbnail;
  QString albumGUID;
  QDateTime modifyTime;
  bool fIsDeleted = false;
  int rating = 0;
};
