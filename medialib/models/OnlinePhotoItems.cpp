/*
 * Each function reads a field of an online item class or forwards a call to it, so the mixed view
 * needs only forward declarations of those classes.
 */
#include "OnlinePhotoItems.h"

#include "OrvPhotoOnlineAlbum.h"
#include "OrvPhotoOnlineFile.h"

namespace onlineitems {

int rowId(const OrvPhotoOnlineFile* file) { return file->m_dbOnlineImageInfo.id; }

int rowId(const OrvPhotoOnlineAlbum* album) { return album->m_dbOnlineAlbumInfo.id; }

void saveMemory(OrvPhotoOnlineFile* file) { file->saveMemory(); }

void saveMemory(OrvPhotoOnlineAlbum* album) { album->saveMemory(); }

}  // namespace onlineitems
