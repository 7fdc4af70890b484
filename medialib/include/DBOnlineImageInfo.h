// Row of the OnlineImageInfo table: one photo of an online album.
#pragma once

#include <QDateTime>
#include <QString>

class DBOnlineImageInfo {
 public:
  int id = 0;  // 0 = not stored yet
  QString name;
  QString fullPath;
  qint64 fileSize = 0;
  QDateTime mediaModifyDate;
  int mediaRating = 3;
  QString mediaTag;
  QString mediaComment;
  QString exifDate;
  int orientation = 0;
  // Start as a missing position, like the local photo row.
  double latitude = 10000.0;
  double longitude = 10000.0;
  double altitude = -10000000.0;
  QString address;
  QString category;
  QString imageId;
  QString syncUrl;
  bool faceDetected = false;
  bool fIsDeleted = false;
  bool fIsEdited = false;
  QString originalPath;
  bool fIsLocalLost = false;
};
