// Read access of a host to the mixed video view; it hands out entries.
#pragma once

#include <QList>

class OrvViewVideoObj;

class IEnumViewVideoObjs {
 public:
  virtual int photoFilesCount() = 0;
  virtual OrvViewVideoObj* getOrvPhotoFile(int index) = 0;
  virtual int getFocusIndex() = 0;
  virtual void setFocusIndex(int index) = 0;

 protected:
  ~IEnumViewVideoObjs() = default;
};

class IEnumSelectedVideoObjs {
 public:
  virtual int getSelectedPhotoFilesCount() = 0;
  virtual void resetSelectedEnum() = 0;
  virtual OrvViewVideoObj* getNextSelectedPhotoFile() = 0;
  virtual QList<int> getAllSelectedIndex() = 0;

 protected:
  ~IEnumSelectedVideoObjs() = default;
};
