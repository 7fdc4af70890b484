// Row of the ImageInfo table: one photo of the library, keyed by fullPath.
#pragma once

#include <QDateTime>
#include <QString>

// A plain value; the fields follow the table's columns. A missing GPS
// position is latitude and longitude 10000 with altitude -10000000.
class DBImageInfo {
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
  double latitude = 10000.0;
  double longitude = 10000.0;
  double altitude = -10000000.0;
  QString address;
  bool faceDetected = false;
  bool fIsDeleted = false;
  bool fIsEdited = false;
  QString originalPath;
  bool fIsPhotoRoll = false;
  bool fIsLocalLost = false;
};
