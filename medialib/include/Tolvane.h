// Service root of the media library: owns the in-memory models and lends them.
#pragma once

#include "MEDIA_ITEM_TYPE.h"

class COrvImageFaceInfo;
class OrvPeople;
class OrvPeopleGroups;
class OrvPeoples;
class OrvPhotoAddresses;
class OrvPhotoAlbums;
class OrvPhotoFiles;
class OrvPhotoOnlineAlbums;
class OrvPhotoOnlineFiles;
class OrvPhotoTags;
class OrvUPnPFiles;
class OrvUPnPServers;
class OrvVideoFiles;
class OrvVideoPlaylists;

// One process-wide object (see getTolvane()). Every model pointer is null
// until the model is created; callers test for null and never delete what a
// getter lends. No lock guards the root: creating and deleting models must
// not run concurrently with the getters.
//
// A copy shares the models of the original; only one of the two may delete
// them.
class Tolvane {
 public:
  Tolvane();
  // Deletes nothing: models still alive at unload stay alive.
  virtual ~Tolvane();
  Tolvane(const Tolvane& other);
  Tolvane& operator=(const Tolvane& other);

  OrvPhotoFiles* getOrvPhotoFiles() const { return m_photoFiles; }
  OrvPhotoFiles* getDeletedPhotoFiles() const { return m_deletedPhotoFiles; }
  OrvPhotoOnlineFiles* getOrvPhotoOnlineFiles() const { return m_photoOnlineFiles; }
  OrvPhotoAlbums* getOrvPhotoAlbums() const { return m_photoAlbums; }
  OrvPhotoOnlineAlbums* getOrvPhotoOnlineAlbums() const { return m_photoOnlineAlbums; }
  OrvUPnPServers* getOrvUPnPServers() const { return m_upnpServers; }
  OrvPeople* getOrvPeople() const { return m_people; }
  OrvPeoples* getOrvPeoples() const { return m_peoples; }
  OrvPeopleGroups* getOrvPeopleGroups() const { return m_peopleGroups; }
  COrvImageFaceInfo* getOrvImageFaceInfo() const { return m_imageFaceInfo; }
  OrvVideoFiles* getOrvVideoFiles() const { return m_videoFiles; }
  OrvVideoPlaylists* getOrvVideoPlaylists() const { return m_videoPlaylists; }
  OrvPhotoTags* getOrvPhotoTags() const { return m_photoTags; }
  OrvPhotoAddresses* getOrvPhotoAddresses() const { return m_photoAddresses; }

  // Creates the models of one side that do not exist yet (photo: the photo,
  // online, album, people, face, deleted-photo, tag and address models;
  // video: the video and play-list models); both sides: the server list.
  // Nothing is loaded from the databases here.
  void Initialize(bool photo);
  // Deletes every model that exists, album models before the item models
  // they are built on.
  void UnInitialize();
  // The browse-result model, created with type on first use (after
  // construction or UnInitialize); later types get the same object.
  OrvUPnPFiles* getOrvUPnPFiles(MEDIA_ITEM_TYPE type);

 private:
  // Side of the latest Initialize(); true after construction. Nothing reads it.
  bool m_mode;
  OrvPhotoFiles* m_photoFiles;
  OrvPhotoFiles* m_deletedPhotoFiles;
  OrvPhotoOnlineFiles* m_photoOnlineFiles;
  OrvPhotoAlbums* m_photoAlbums;
  OrvPhotoOnlineAlbums* m_photoOnlineAlbums;
  OrvUPnPServers* m_upnpServers;
  OrvUPnPFiles* m_upnpFiles;
  OrvPeople* m_people;
  OrvPeoples* m_peoples;
  OrvPeopleGroups* m_peopleGroups;
  COrvImageFaceInfo* m_imageFaceInfo;
  OrvVideoFiles* m_videoFiles;
  OrvVideoPlaylists* m_videoPlaylists;
  OrvPhotoTags* m_photoTags;
  OrvPhotoAddresses* m_photoAddresses;
};

// The library's one service root; never null.
Tolvane* getTolvane();
