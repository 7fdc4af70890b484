// Read access of a host to a view of online photos, and to its selection.
#pragma once

#include <QList>

class OrvPhotoOnlineFile;

class IEnumViewPhotoOnlineFiles {
 public:
  virtual int photoOnlineFilesCount() = 0;
  virtual OrvPhotoOnlineFile* getOrvPhotoOnlineFile(int index) = 0;
  virtual int getFocusIndex() = 0;
  virtual void setFocusIndex(int index) = 0;

 protected:
  ~IEnumViewPhotoOnlineFiles() = default;
};

class IEnumSelectedPhotoOnlineFiles {
 public:
  virtual int getSelectedPhotoOnlineFilesCount() = 0;
  virtual void resetSelectedEnum() = 0;
  // The next selected item after the cursor, or null at the end.
  virtual OrvPhotoOnlineFile* getNextSelectedPhotoOnlineFile() = 0;
  virtual QList<int> getAllSelectedIndex() = 0;

 protected:
  ~IEnumSelectedPhotoOnlineFiles() = default;
};
