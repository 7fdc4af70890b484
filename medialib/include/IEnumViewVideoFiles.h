// Read access of a host to a video view, and to its selection.
#pragma once

#include <QList>

class OrvVideoFile;

class IEnumViewVideoFiles {
 public:
  virtual int photoFilesCount() = 0;
  virtual OrvVideoFile* getOrvPhotoFile(int index) = 0;
  virtual int getFocusIndex() = 0;
  virtual void setFocusIndex(int index) = 0;

 protected:
  ~IEnumViewVideoFiles() = default;
};

class IEnumSelectedVideoFiles {
 public:
  virtual int getSelectedPhotoFilesCount() = 0;
  virtual void resetSelectedEnum() = 0;
  virtual OrvVideoFile* getNextSelectedPhotoFile() = 0;
  virtual QList<int> getAllSelectedIndex() = 0;

 protected:
  ~IEnumSelectedVideoFiles() = default;
};
