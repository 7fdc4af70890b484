// Read access of a host to the mixed photo view; it hands out entries.
#pragma once

#include <QList>

class OrvViewPhotoObject;

class IEnumSelectedPhotoObjects {
 public:
  virtual int getSelectedPhotoObjectsCount() = 0;
  virtual void resetSelectedEnum() = 0;
  virtual OrvViewPhotoObject* getNextSelectedPhotoObject() = 0;
  virtual QList<int> getAllSelectedIndex() = 0;

 protected:
  ~IEnumSelectedPhotoObjects() = default;
};

class IEnumViewPhotoObjects {
 public:
  virtual int photoObjectsCount() = 0;
  virtual OrvViewPhotoObject* getOrvViewPhotoObject(int index) = 0;
  virtual int getFocusIndex() = 0;
  virtual void setFocusIndex(int index) = 0;

 protected:
  ~IEnumViewPhotoObjects() = default;
};
