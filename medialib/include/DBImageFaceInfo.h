// Row of the ImageFaceInfo table: one face rectangle found in one photo.
#pragma once

#include <QByteArray>
#include <QString>

class DBImageFaceInfo {
 public:
  int id = 0;
  QString fullPath;
  int fileID = 0;
  QString peopleGUID;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int nameType = 0;
  QString name;
  QString excludingName;
  QByteArray PlomaFaceFeature;  // opaque to the library
  QByteArray FaceThumbnail;
};
