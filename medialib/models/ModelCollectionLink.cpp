#include "ModelCollectionLink.h"

#include "OrvPhotoFiles.h"
#include "OrvVideoFiles.h"

ModelCollectionLink::ModelCollectionLink(OrvPhotoFiles* photos, OrvVideoFiles* videos)
  : m_photos(photos),
    m_videos(videos)
{
}

ModelCollectionLink::~ModelCollectionLink() = default;

bool ModelCollectionLink::addPhoto(DBImageInfo& row)
{
  if (!m_photos)
    return false;
  OrvPhotoFile item;
  item.setDBImageInfo(row);
  m_photos->addPhotoFile(&item);
  return true;
}

bool ModelCollectionLink::updatePhoto(DBImageInfo& row)
{
  if (!m_photos)
    return false;
  OrvPhotoFile item;
  item.setDBImageInfo(row);
  m_photos->updatePhotoFile(&item);
  return true;
}

bool ModelCollectionLink::addVideo(DBVideoInfo& row)
{
  if (!m_videos)
    return false;
  OrvVideoFile item;
  item.setDBImageInfo(row);
  m_videos->addPhotoFile(&item);
  return true;
}

bool ModelCollectionLink::updateVideo(DBVideoInfo& row)
{
  if (!m_videos)
    return false;
  OrvVideoFile item;
  item.setDBImageInfo(row);
  m_videos->updatePhotoFile(&item);
  return true;
}
