// What the mixed photo view needs of the online photo and album items: their
// row ids and the release of their thumbnails.
#pragma once

class OrvPhotoOnlineAlbum;
class OrvPhotoOnlineFile;

namespace onlineitems {

// Whether the two items stand for the same row: an online photo by its
// OnlineImageInfo id, an online album by its OnlineAlbumInfo id.
bool sameRow(const OrvPhotoOnlineFile* a, const OrvPhotoOnlineFile* b);
bool sameRow(const OrvPhotoOnlineAlbum* a, const OrvPhotoOnlineAlbum* b);
void saveMemory(OrvPhotoOnlineFile* file);
void saveMemory(OrvPhotoOnlineAlbum* album);

} // namespace onlineitems
