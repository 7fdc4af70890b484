// Row of the PeopleFace table: a face tagged with a person's name.
#pragma once

#include <QByteArray>
#include <QString>

class PEOPLE_FACE {
 public:
  int id = 0;
  QString fullPath;
  int fileID = 0;
  QString peopleGUID;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  QString name;
  QByteArray FaceThumbnail;
};
