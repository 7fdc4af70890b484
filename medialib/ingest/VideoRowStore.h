// Writes VideoInfo rows on the calling thread's connection: the upsert of a
// video added to the library and the rewrite of a row by id.
//
// Stands where the video collection's database operations will be; every
// date goes in with its milliseconds, and a rewrite also keeps the frame
// size and aspect ratio (the row would otherwise lose them for good).
#pragma once

#include "DBVideoInfo.h"

class VideoInfoDB;

namespace videorows {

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
