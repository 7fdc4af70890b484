#include "OnlinePhotoItems.h"

#include "OrvPhotoOnlineAlbum.h"
#include "OrvPhotoOnlineFile.h"

namespace onlineitems {

bool sameRow(const OrvPhotoOnlineFile* a, const OrvPhotoOnlineFile* b)
{
  return a->m_dbOnlineImageInfo.id == b->m_dbOnlineImageInfo.id;
}

bool sameRow(const OrvPhotoOnlineAlbum* a, const OrvPhotoOnlineAlbum* b)
{
  return a->m_dbOnlineAlbumInfo.id == b->m_dbOnlineAlbumInfo.id;
}

void saveMemory(OrvPhotoOnlineFile* file)
{
  file->saveMemory();
}

void saveMemory(OrvPhotoOnlineAlbum* album)
{
  album->saveMemory();
}

} // namespace onlineitems
