// Reads text fields of media files through libmediainfo, in reader
// processes of the media library's own (TolvaneTagReader, beside the
// library): a damaged file that crashes the library or makes it spin costs
// its own field only. Without the library every field reads empty.
#pragma once

#include <QString>

#include <atomic>

namespace mediainfo {

// The "Performer" field of the general stream of path (a file or a URL);
// empty when the library or the field is missing, and when the read fails,
// runs out of time (a URL sooner than a file) or *cancel (may be null)
// turns true.
QString performer(const QString& path, const std::atomic_bool* cancel = nullptr);

}  // namespace mediainfo
