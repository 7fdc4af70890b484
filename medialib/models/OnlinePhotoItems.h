// What the mixed photo view needs of the online photo and album items: their
// row ids and the release of their thumbnails. Kept apart so that the online
// models can supply it.
#pragma once

class OrvPhotoOnlineAlbum;
class OrvPhotoOnlineFile;

namespace onlineitems {

// Whether the two items stand for the same row.
bool sameRow(const OrvPhotoOnlineFile* a, const OrvPhotoOnlineFile* b);
bool sameRow(const OrvPhotoOnlineAlbum* a, const OrvPhotoOnlineAlbum* b);
void saveMemory(OrvPhotoOnlineFile* file);
void saveMemory(OrvPhotoOnlineAlbum* album);

} // namespace onlineitems
