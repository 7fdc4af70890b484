#include "OnlinePhotoItems.h"

// The online photo and album models are not part of this build yet: items
// are matched by identity and have no thumbnails to release. Once the
// models exist, these compare the row ids and call the items' saveMemory().

namespace onlineitems {

bool sameRow(const OrvPhotoOnlineFile* a, const OrvPhotoOnlineFile* b)
{
  return a == b;
}

bool sameRow(const OrvPhotoOnlineAlbum* a, const OrvPhotoOnlineAlbum* b)
{
  return a == b;
}

void saveMemory(OrvPhotoOnlineFile*)
{
}

void saveMemory(OrvPhotoOnlineAlbum*)
{
}

} // namespace onlineitems
