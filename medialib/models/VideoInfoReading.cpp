/*
 * Reads a video's details and thumbnail through a process-wide reader that can be replaced.
 * readVideoInfo calls the installed function when one is set, and otherwise reads through the
 * video library. The library path fills out only on success and reports failure as -1.
 */
#include "VideoInfoReading.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include "VideoBasicInfo.h"
#include "VideoLibrary.h"

namespace {

QMutex readerLock;
// A function-local static, created at first use; only setVideoInfoReader and readVideoInfo touch
// it, both under readerLock.
VideoInfoReader& replacement() {
  static VideoInfoReader reader;  // guarded by readerLock
  return reader;
}

int libraryRead(const QString& path, int width, int height, const std::atomic_bool* cancel,
                VideoReadResult* out) {
  // Opening a FIFO or a device waits for a writer that may never come; only
  // regular files (and network addresses) are videos to read.
  if (!path.contains(QLatin1String("://")) && !QFileInfo(path).isFile()) return -1;
  VideoBasicInfo info;
  const HRESULT result = info.ReadFileWithThumbnail(path, width, height, cancel);
  if (result < 0) return -1;
  out->thumbnail = info.thumbnail;
  out->width = info.width;
  out->height = info.height;
  out->duration = info.duration;
  out->aspectRatioX = info.aspectRatioX;
  out->aspectRatioY = info.aspectRatioY;
  out->year = info.year;
  out->artist = info.artist;
  out->genre = info.genre;
  return 0;
}

}  // namespace

void setVideoInfoReader(VideoInfoReader reader) {
  QMutexLocker locker(&readerLock);
  replacement() = std::move(reader);
}

int readVideoInfo(const QString& path, int width, int height, const std::atomic_bool* cancel,
                  VideoReadResult* out) {
  VideoInfoReader reader;
  {
    QMutexLocker locker(&readerLock);
    // Copied under the lock and called after it is released, so a long read never holds readerLock
    // and a replacement made meanwhile affects only later reads.
    reader = replacement();
  }
  return reader ? reader(path, width, height, cancel, out)
                : libraryRead(path, width, height, cancel, out);
}

void videoLibraryInit() { VideoLibInit(); }

void videoLibraryUninit() { VideoLibUninit(); }
