// Reads text fields of media files through libmediainfo, loaded by name at
// run time; without the library every field reads empty.
#pragma once

#include <QString>

namespace mediainfo {

// The "Performer" field of the general stream of path; empty when the
// library or the field is missing.
QString performer(const QString& path);

}  // namespace mediainfo
