// Builds and writes VideoInfo rows: the file facts and media facts of a new
// row, and, on the calling thread's connection, the upsert of a video added
// to the library and the rewrite of a row by id.
//
// Stands where the video collection's database operations will be; every
// date goes in with its milliseconds, and a rewrite also keeps the frame
// size and aspect ratio (the row would otherwise lose them for good).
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

// Upsert keyed by fullPath, markIn and markOut: a stored row whose
// modifyDate or fileSize differs is rewritten by id (row.id receives its
// id); no row: a new one is inserted and row.id receives the new id. An
// unchanged row is left alone (row.id receives its id). False only for a
// failed statement.
bool save(VideoInfoDB* table, DBVideoInfo& row);

// Rewrites every column of the row with id row.id except fullPath, format,
// the three file dates other than modifyDate, fIsCaptured and the marks.
// The statement's result.
bool rewrite(VideoInfoDB* table, const DBVideoInfo& row);

// The id of the whole-file row (marks -1, -1) of path, or 0.
int wholeFileId(VideoInfoDB* table, const QString& path);

}  // namespace videorows
