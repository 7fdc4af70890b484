// The video information reader as the video information service sees it:
// one function, replaceable (tests put a fake in; the library's reader is
// the default).
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

struct VideoReadResult {
  QByteArray thumbnail;  // BMP file bytes
  int width = 0;
  int height = 0;
  int duration = 0;  // milliseconds
  int aspectRatioX = 0;
  int aspectRatioY = 0;
  int year = 0;
  QString artist;
  QString genre;
};

// Reads path with a thumbnail fitted into width x height. 0 or more when the
// information was read; negative otherwise. A read gives up soon after
// *cancel becomes true.
using VideoInfoReader = std::function<int(const QString& path, int width, int height,
                                          const std::atomic_bool* cancel, VideoReadResult* out)>;

// Replaces the reader for the whole process; an empty function restores the
// library's own.
void setVideoInfoReader(VideoInfoReader reader);
int readVideoInfo(const QString& path, int width, int height, const std::atomic_bool* cancel,
                  VideoReadResult* out);

// The per-thread hold on the video library around a worker's reads.
void videoLibraryInit();
void videoLibraryUninit();
