// Writes a photo's ImageInfo row and its four thumbnail rows on the calling
// thread's connections: the save of a photo added to the library.
//
// Stands where the photo collection's database operations will be; dates
// keep their milliseconds and positions their full precision.
#pragma once

#include "DBImageInfo.h"
#include "DBImageThumbnail.h"

namespace photorows {

// Keyed by fullPath: a stored row whose mediaModifyDate or fileSize
// differs is rewritten by id (thumbnails untouched); no row: the four
// thumbnails (Mini, Small, Medium, Large) are upserted and the row is
// inserted, row.id receiving the new id. False only for a failed statement.
bool save(DBImageInfo& row, DBImageThumbnail& mini, DBImageThumbnail& small,
          DBImageThumbnail& medium, DBImageThumbnail& large);

}  // namespace photorows
