// What a recording writes for each record type (command 2029): the file's
// extension, the container (a libavformat muxer) and the video and audio
// encoders (libavcodec names). The engine and the program both read this
// one table, so the extension the program gives a file and the container
// the engine writes into it cannot drift apart. Header only: the program
// loads the engine at run time and never links it.
#pragma once

#include <cstring>

namespace framewick {

// Record types of command 2029 (the container follows the record file's
// extension first, then this type).
enum RecordType { RecordAvi = 2, RecordMpeg = 10, RecordMp4 = 21 };

// The record type of the table's last row, which stands for every type
// not listed.
inline constexpr int kOtherRecordTypes = -1;

struct RecordFormat {
  int recordType;
  const char* extension;  // with its dot, lower case
  const char* container;
  // Encoders by preference: the first that the FFmpeg build has, else the
  // last listed (an optional encoder comes before one every build carries).
  const char* videoCodecs[2];
  const char* audioCodecs[2];
};

inline constexpr RecordFormat kRecordFormats[] = {
    {RecordAvi, ".avi", "avi", {"mpeg4", nullptr}, {"libmp3lame", "pcm_s16le"}},
    {RecordMpeg, ".mpg", "vob", {"mpeg2video", nullptr}, {"mp2", nullptr}},
    {RecordMp4, ".mp4", "mp4", {"libx264", "mpeg4"}, {"aac", nullptr}},
    {kOtherRecordTypes, ".wmv", "asf", {"wmv2", nullptr}, {"wmav2", nullptr}},
};

// The row of a record type: the last row for a type not listed.
inline const RecordFormat& recordFormatOfType(int recordType) {
  for (const RecordFormat& format : kRecordFormats)
    if (format.recordType == recordType) return format;
  return kRecordFormats[sizeof kRecordFormats / sizeof kRecordFormats[0] - 1];
}

// The row whose extension is suffix (lower case, without the dot; "mpeg"
// is the long spelling of "mpg"), or null.
inline const RecordFormat* recordFormatOfSuffix(const char* suffix) {
  if (std::strcmp(suffix, "mpeg") == 0) suffix = "mpg";
  for (const RecordFormat& format : kRecordFormats)
    if (std::strcmp(format.extension + 1, suffix) == 0) return &format;
  return nullptr;
}

}  // namespace framewick
