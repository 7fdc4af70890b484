// An MPEG program stream cut short by a full disk ends with a whole pack,
// but its packs do not end where its pictures do: the last picture may stop
// part-way, and a player shows it damaged. This ends the picture stream at
// its last whole picture instead.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace framewick {

// Rewrites the program stream at path so that its video ends where a whole
// picture ends: the bytes of the picture after it become padding and the
// packs after that one are cut off. pictureEnds holds where each picture
// handed to the muxer ends in the video stream (in bytes, ascending). False
// when the file is not a program stream it can read or cannot be written.
bool endProgramStreamAtPicture(const QString& path, const std::vector<int64_t>& pictureEnds);

}  // namespace framewick
