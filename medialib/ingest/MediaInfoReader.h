// Reads text fields of media files through libmediainfo, loaded by name at
// run time; without the library every field reads empty.
#pragma once

#include <QString>

#include <atomic>

namespace mediainfo {

// The "Performer" field of the general stream of path (a file or a URL);
// empty when the library or the field is missing. A URL read is given up
// (empty) after a time limit or as soon as *cancel (may be null) is true.
QString performer(const QString& path, const std::atomic_bool* cancel = nullptr);

}  // namespace mediainfo
