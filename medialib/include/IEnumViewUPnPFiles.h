// Read access of a host to a view of browsed media items, and to its
// selection.
#pragma once

#include <QList>

class OrvUPnPFile;

class IEnumViewUPnPFiles {
 public:
  virtual int photoFilesCount() = 0;
  virtual OrvUPnPFile* getOrvPhotoFile(int index) = 0;
  virtual int getFocusIndex() = 0;
  virtual void setFocusIndex(int index) = 0;

 protected:
  ~IEnumViewUPnPFiles() = default;
};

class IEnumSelectedUPnPFiles {
 public:
  virtual int getSelectedPhotoFilesCount() = 0;
  virtual void resetSelectedEnum() = 0;
  // The next selected item after the cursor, or null at the end.
  virtual OrvUPnPFile* getNextSelectedPhotoFile() = 0;
  virtual QList<int> getAllSelectedIndex() = 0;

 protected:
  ~IEnumSelectedUPnPFiles() = default;
};
