// Builds and writes VideoInfo rows: the file facts and media facts of a new
// row, and, on the calling thread's connection, the upsert of a video added
// to the library and the refresh of a changed video's row.
//
// Stands where the video collection's database operations will be; every
// date goes in with its milliseconds. A refresh writes only what the file
// and the media reader tell (size, dates, frame size, duration, aspect,
// artist, thumbnail): what the user gave the video (rating, description,
// play counts, trash and edited flags, original path, name) stays.
#pragma once

#include "DBVideoInfo.h"

class QFileInfo;
class VideoBasicInfo;
class VideoInfoDB;

namespace videorows {

// The file system's facts: full path, size, the three dates (creation falls
// back to the metadata change), the format (extension without the dot) and
// the default rating 3. The name is the caller's choice.
void takeFileFacts(const QFileInfo& file, DBVideoInfo& row);

// What the media reader found: frame size, duration, aspect ratio, artist,
// genre, year and thumbnail.
void takeBasicInfo(const VideoBasicInfo& info, DBVideoInfo& row);

enum class Saved { Failed, Inserted, Refreshed, Unchanged };

// Upsert keyed by fullPath, markIn and markOut. No row: a new one is
// inserted. A stored row whose modifyDate or fileSize differs is refreshed
// (filerows::refreshVideo). An unchanged row is left alone. row.id receives the row's
// id in each case except Failed (a failed statement).
Saved save(VideoInfoDB* table, DBVideoInfo& row);

// The id of the whole-file row (marks -1, -1) of path, or 0.
int wholeFileId(VideoInfoDB* table, const QString& path);

}  // namespace videorows
