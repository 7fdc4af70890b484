// Read access of a host to a photo view, and to its selection.
#pragma once

#include <QList>

class OrvPhotoFile;

class IEnumViewPhotoFiles {
 public:
  virtual int photoFilesCount() = 0;
  virtual OrvPhotoFile* getOrvPhotoFile(int index) = 0;
  virtual int getFocusIndex() = 0;
  virtual void setFocusIndex(int index) = 0;

 protected:
  ~IEnumViewPhotoFiles() = default;
};

class IEnumSelectedPhotoFiles {
 public:
  virtual int getSelectedPhotoFilesCount() = 0;
  virtual void resetSelectedEnum() = 0;
  // The next selected item after the cursor, or null at the end.
  virtual OrvPhotoFile* getNextSelectedPhotoFile() = 0;
  virtual QList<int> getAllSelectedIndex() = 0;

 protected:
  ~IEnumSelectedPhotoFiles() = default;
};
