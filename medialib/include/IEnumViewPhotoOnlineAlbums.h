// Read access of a host to an online album view, and to its selection.
#pragma once

#include <QList>

class OrvPhotoOnlineAlbum;

class IEnumSelectedPhotoOnlineAlbums {
 public:
  virtual int getSelectedPhotoOnlineAlbumsCount() = 0;
  virtual void resetSelectedEnum() = 0;
  virtual OrvPhotoOnlineAlbum* getNextSelectedPhotoOnlineAlbum() = 0;
  virtual QList<int> getAllSelectedIndex() = 0;

 protected:
  ~IEnumSelectedPhotoOnlineAlbums() = default;
};

class IEnumViewPhotoOnlineAlbums {
 public:
  virtual int photoOnlineAlbumsCount() = 0;
  virtual OrvPhotoOnlineAlbum* getOrvPhotoOnlineAlbum(int index) = 0;
  virtual int getFocusIndex() = 0;
  virtual void setFocusIndex(int index) = 0;

 protected:
  ~IEnumViewPhotoOnlineAlbums() = default;
};
