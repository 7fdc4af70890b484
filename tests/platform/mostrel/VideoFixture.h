// Test videos written at test time with the FFmpeg libraries: a few frames
// of a moving colour pattern in MPEG-4 Part 2, the container chosen by the
// file's extension (.mp4, .avi, .mkv ...).
#pragma once

#include <QString>

namespace videofixture {

struct VideoParams {
  int width = 320;
  int height = 240;
  int frames = 10;
  int framesPerSecond = 10;
  // Sample aspect ratio; 0 : 0 leaves it unset (square pixels).
  int sampleAspectX = 0;
  int sampleAspectY = 0;
  // Written as the container's "artist" tag when not empty.
  QString artist;
};

// Writes the video; false (with a warning) when FFmpeg refused.
bool write(const QString& path, const VideoParams& params = VideoParams());

}  // namespace videofixture
