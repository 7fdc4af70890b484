// The folder scan's hand-over into the library's photo, online photo and
// video collections.
#pragma once

#include "ingest/LibraryCollectionLink.h"

class OrvPhotoFiles;
class OrvPhotoOnlineFiles;
class OrvVideoFiles;

// Each hand-over stores a copy of the row in its collection (add or update,
// emitting the collection's signal); false when that collection was not
// given. Whoever holds the collections installs the link
// (LibraryCollectionLink::install) and removes it before deleting them.
class ModelCollectionLink : public LibraryCollectionLink {
 public:
  ModelCollectionLink(OrvPhotoFiles* photos, OrvPhotoOnlineFiles* onlinePhotos,
                      OrvVideoFiles* videos);
  ~ModelCollectionLink() override;

  bool addPhoto(DBImageInfo& row) override;
  bool updatePhoto(DBImageInfo& row) override;
  bool addOnlinePhoto(DBOnlineImageInfo& row) override;
  bool updateOnlinePhoto(DBOnlineImageInfo& row) override;
  bool addVideo(DBVideoInfo& row) override;
  bool updateVideo(DBVideoInfo& row) override;

 private:
  OrvPhotoFiles* m_photos;
  OrvPhotoOnlineFiles* m_onlinePhotos;
  OrvVideoFiles* m_videos;
};
