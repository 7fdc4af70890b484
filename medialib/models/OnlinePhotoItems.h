// What the mixed photo view needs of the online photo and album items: their
// row ids and the release of their thumbnails.
#pragma once

class OrvPhotoOnlineAlbum;
class OrvPhotoOnlineFile;

namespace onlineitems {

// The row id of an item: an online photo's OnlineImageInfo id, an online
// album's OnlineAlbumInfo id.
int rowId(const OrvPhotoOnlineFile* file);
int rowId(const OrvPhotoOnlineAlbum* album);
void saveMemory(OrvPhotoOnlineFile* file);
void saveMemory(OrvPhotoOnlineAlbum* album);

}  // namespace onlineitems
