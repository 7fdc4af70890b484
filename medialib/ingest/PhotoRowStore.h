// Writes a photo's ImageInfo row and its four thumbnail rows on the calling
// thread's connections: the save of a photo added to the library.
//
// Stands where the photo collection's database operations will be; dates
// keep their milliseconds and positions their full precision.
#pragma once

#include "DBImageInfo.h"
#include "DBImageThumbnail.h"

namespace photorows {

// Keyed by fullPath.
// - No row: the four thumbnails (Mini, Small, Medium, Large) are upserted
//   and, only when all four are stored, the row is inserted (row.id
//   receives the new id); a photo never has a row without thumbnails.
// - A stored row whose mediaModifyDate or fileSize differs: the four
//   thumbnails are rewritten and the row takes the file's content facts
//   (size, date, EXIF date, orientation, position); the user's columns
//   (name, rating, tags, comment, address, trash, edited and other flags)
//   stay as stored. So does a row whose date is the file's only up to a
//   shift of time zone when the file was written since a thumbnail was
//   made and the new thumbnail differs from it: another picture of the
//   same size put in its place whole quarter hours later.
// - An unchanged row: thumbnails missing from their tables are written, and
//   so are those stored without a picture (the file could not be read
//   then) when one was made now; the row then takes the file's content
//   facts too, which could not be read either.
// False for a failed statement.
bool save(DBImageInfo& row, DBImageThumbnail& mini, DBImageThumbnail& small,
          DBImageThumbnail& medium, DBImageThumbnail& large);

}  // namespace photorows
