/*
 * Implements the collection link by wrapping each database row in a temporary file item on the
 * stack and passing its address to the matching collection's add or update method. The item goes
 * out of scope when the method returns. If a collection pointer was null at construction, its two
 * hand-overs return false and touch nothing.
 */
#include "models/ModelCollectionLink.h"

#include "OrvPhotoFiles.h"
#include "OrvPhotoOnlineFiles.h"
#include "OrvVideoFiles.h"

ModelCollectionLink::ModelCollectionLink(OrvPhotoFiles* photos, OrvPhotoOnlineFiles* onlinePhotos,
                                         OrvVideoFiles* videos)
  : m_photos(photos), m_onlinePhotos(onlinePhotos), m_videos(videos) {}

ModelCollectionLink::~ModelCollectionLink() = default;

bool ModelCollectionLink::addPhoto(DBImageInfo& row) {
  if (!m_photos) return false;
  OrvPhotoFile item;
  item.setDBImageInfo(row);
  m_photos->addPhotoFile(&item);
  return true;
}

bool ModelCollectionLink::updatePhoto(DBImageInfo& row) {
  if (!m_photos) return false;
  OrvPhotoFile item;
  item.setDBImageInfo(row);
  m_photos->updatePhotoFile(&item);
  return true;
}

bool ModelCollectionLink::addOnlinePhoto(DBOnlineImageInfo& row) {
  if (!m_onlinePhotos) return false;
  OrvPhotoOnlineFile item;
  item.setDBOnlineImageInfo(row);
  m_onlinePhotos->addPhotoOnlineFile(&item);
  return true;
}

bool ModelCollectionLink::updateOnlinePhoto(DBOnlineImageInfo& row) {
  if (!m_onlinePhotos) return false;
  OrvPhotoOnlineFile item;
  item.setDBOnlineImageInfo(row);
  m_onlinePhotos->updatePhotoOnlineFile(&item);
  return true;
}

bool ModelCollectionLink::addVideo(DBVideoInfo& row) {
  if (!m_videos) return false;
  // Videos use the setDBImageInfo, addPhotoFile and updatePhotoFile names on their own video
  // types.
  OrvVideoFile item;
  item.setDBImageInfo(row);
  m_videos->addPhotoFile(&item);
  return true;
}

bool ModelCollectionLink::updateVideo(DBVideoInfo& row) {
  if (!m_videos) return false;
  OrvVideoFile item;
  item.setDBImageInfo(row);
  m_videos->updatePhotoFile(&item);
  return true;
}
