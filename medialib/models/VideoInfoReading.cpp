#include "VideoInfoReading.h"

#include <QMutex>
#include <QMutexLocker>

#if __has_include("VideoBasicInfo.h") && __has_include("VideoLibrary.h")
#define TOLVANE_HAS_VIDEO_READER 1
#include "VideoBasicInfo.h"
#include "VideoLibrary.h"
#else
#define TOLVANE_HAS_VIDEO_READER 0
#endif

namespace {

QMutex readerLock;
VideoInfoReader& replacement()
{
  static VideoInfoReader reader;  // guarded by readerLock
  return reader;
}

int libraryRead(const QString& path, int width, int height, const std::atomic_bool* cancel,
                VideoReadResult* out)
{
#if TOLVANE_HAS_VIDEO_READER
  VideoBasicInfo info;
  const HRESULT result = info.ReadFileWithThumbnail(path, width, height, cancel);
  if (result < 0)
    return -1;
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
#else
  Q_UNUSED(path)
  Q_UNUSED(width)
  Q_UNUSED(height)
  Q_UNUSED(cancel)
  Q_UNUSED(out)
  return -1;  // no reader in this build: every video counts as unreadable
#endif
}

} // namespace

void setVideoInfoReader(VideoInfoReader reader)
{
  QMutexLocker locker(&readerLock);
  replacement() = std::move(reader);
}

int readVideoInfo(const QString& path, int width, int height, const std::atomic_bool* cancel,
                  VideoReadResult* out)
{
  VideoInfoReader reader;
  {
    QMutexLocker locker(&readerLock);
    reader = replacement();
  }
  return reader ? reader(path, width, height, cancel, out)
                : libraryRead(path, width, height, cancel, out);
}

void videoLibraryInit()
{
#if TOLVANE_HAS_VIDEO_READER
  VideoLibInit();
#endif
}

void videoLibraryUninit()
{
#if TOLVANE_HAS_VIDEO_READER
  VideoLibUninit();
#endif
}
