// Row of the OnlineAlbumInfo table: one online album.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class DBOnlineAlbumInfo {
 public:
  int id = 0;
  QString name;
  QString description;
  QDateTime createTime;
  QByteArray thumbnail;
  QString albumGUID;
  QDateTime modifyTime;
  bool fIsDeleted = false;
  int albumRating = 3;
  QString albumId;
  QString category;
};
