// Row of the AlbumInfo table: one photo album with its slide-show settings.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class DBAlbumInfo {
 public:
  int id = 0;
  QString name;
  QString description;
  QDateTime createTime;
  QByteArray thumbnail;
  QString albumGUID;  // the album's key
  QDateTime modifyTime;
  bool fIsDeleted = false;
  int albumRating = 3;
  QString category;
  int ssDuration = -1;
  int ssColor = -1;
  int ssTransition = -1;
  bool ssFIsMusicOn = false;
  int ssMusicCount = 0;
  QString ssMusicFullPathList;
  bool ssFIsRepeated = false;
  bool ssFIsShuffled = false;
};
