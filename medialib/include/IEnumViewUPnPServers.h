// Read access of a host to a view of media servers, and to its
// selection.
#pragma once

#include <QList>

class OrvUPnPServer;

class IEnumViewUPnPServers {
 public:
  virtual int photoFilesCount() = 0;
  virtual OrvUPnPServer* getOrvPhotoFile(int index) = 0;
  virtual int getFocusIndex() = 0;
  virtual void setFocusIndex(int index) = 0;

 protected:
  ~IEnumViewUPnPServers() = default;
};

class IEnumSelectedUPnPServers {
 public:
  virtual int getSelectedPhotoFilesCount() = 0;
  virtual void resetSelectedEnum() = 0;
  // The next selected item after the cursor, or null at the end.
  virtual OrvUPnPServer* getNextSelectedPhotoFile() = 0;
  virtual QList<int> getAllSelectedIndex() = 0;

 protected:
  ~IEnumSelectedUPnPServers() = default;
};
