// The folder scan's hand-over into the library's photo and video collections.
#pragma once

#include "LibraryCollectionLink.h"

class OrvPhotoFiles;
class OrvVideoFiles;

// Each hand-over stores a copy of the row in its collection (add or update,
// emitting the collection's signal); false when that collection was not
// given. Online photos have no collection here: false. Whoever holds the
// collections installs the link (LibraryCollectionLink::install) and
// removes it before deleting them.
class ModelCollectionLink : public LibraryCollectionLink {
public:
  ModelCollectionLink(OrvPhotoFiles* photos, OrvVideoFiles* videos);
  ~ModelCollectionLink() override;

  bool addPhoto(DBImageInfo& row) override;
  bool updatePhoto(DBImageInfo& row) override;
  bool addVideo(DBVideoInfo& row) override;
  bool updateVideo(DBVideoInfo& row) override;

private:
  OrvPhotoFiles* m_photos;
  OrvVideoFiles* m_videos;
};
