// Read access of a host to a play-list view, and to its selection.
#pragma once

#include <QList>

class OrvVideoPlaylist;

class IEnumSelectedVideoPlaylists {
 public:
  virtual int getSelectedPhotoAlbumsCount() = 0;
  virtual void resetSelectedEnum() = 0;
  virtual OrvVideoPlaylist* getNextSelectedPhotoAlbum() = 0;
  virtual QList<int> getAllSelectedIndex() = 0;

 protected:
  ~IEnumSelectedVideoPlaylists() = default;
};

class IEnumViewVideoPlaylists {
 public:
  virtual int photoAlbumsCount() = 0;
  virtual OrvVideoPlaylist* getOrvPhotoAlbum(int index) = 0;
  virtual int getFocusIndex() = 0;
  virtual void setFocusIndex(int index) = 0;

 protected:
  ~IEnumViewVideoPlaylists() = default;
};
