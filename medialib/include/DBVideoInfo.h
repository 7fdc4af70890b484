// Row of the VideoInfo table: one video, or one marked range of a video.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "DBBaseInfo.h"

// Keyed by fullPath with markIn and markOut (-1 and -1 = the whole file).
// Durations are milliseconds; thumbnail holds BMP file bytes.
class DBVideoInfo : public DBBaseInfo {
 public:
  QString name;
  QString description;
  QString fullPath;
  qint64 fileSize = 0;
  QString format;
  QDateTime createDate;
  QDateTime accessDate;
  QDateTime modifyDate;
  int rating = 0;
  int resolutionX = 0;
  int resolutionY = 0;
  int duration = 0;
  int aspectRatioX = 0;
  int aspectRatioY = 0;
  QString artist;
  QString genre;
  QByteArray thumbnail;
  int year = 0;
  QDateTime lastPlayed;
  int mostPlayed = 0;
  bool fIsDeleted = false;
  bool fIsEdited = false;
  QString originalPath;
  bool fIsCaptured = false;
  int markIn = -1;
  int markOut = -1;
};
