// Read access of a host to an album view, and to its selection.
#pragma once

#include <QList>

class OrvPhotoAlbum;

class IEnumSelectedPhotoAlbums {
 public:
  virtual int getSelectedPhotoAlbumsCount() = 0;
  virtual void resetSelectedEnum() = 0;
  virtual OrvPhotoAlbum* getNextSelectedPhotoAlbum() = 0;
  virtual QList<int> getAllSelectedIndex() = 0;

 protected:
  ~IEnumSelectedPhotoAlbums() = default;
};

class IEnumViewPhotoAlbums {
 public:
  virtual int photoAlbumsCount() = 0;
  virtual OrvPhotoAlbum* getOrvPhotoAlbum(int index) = 0;
  virtual int getFocusIndex() = 0;
  virtual void setFocusIndex(int index) = 0;

 protected:
  ~IEnumViewPhotoAlbums() = default;
};
