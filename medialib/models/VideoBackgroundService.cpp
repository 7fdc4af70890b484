#include "VideoBackgroundService.h"

#include <objbase.h>

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <atomic>

#include "OrvVideoFiles.h"
#include "VideoInfoReading.h"

namespace {

// A stopped service waits this long for a cancelled read to return.
constexpr unsigned long kStopWaitMs = 10000;

// Manual-reset event: stays signalled until reset.
class WakeEvent {
public:
  void set()
  {
    QMutexLocker locker(&m_mutex);
    m_signalled = true;
    m_condition.wakeAll();
  }

  void reset()
  {
    QMutexLocker locker(&m_mutex);
    m_signalled = false;
  }

  bool wait()
  {
    QMutexLocker locker(&m_mutex);
    while (!m_signalled)
      m_condition.wait(&m_mutex);
    return true;
  }

private:
  QMutex m_mutex;
  QWaitCondition m_condition;
  bool m_signalled = false;  // guarded by m_mutex
};

} // namespace

class VideoBackgroundService::Private {
public:
  WakeEvent wake;
  // Also the cancel flag of a running read.
  std::atomic_bool stop{false};
};

VideoBackgroundService::VideoBackgroundService(OrvVideoFiles* owner)
  : QThread(nullptr),
    d(new Private),
    m_owner(owner)
{
}

VideoBackgroundService::~VideoBackgroundService()
{
  Stop();
}

bool VideoBackgroundService::Start()
{
  start(QThread::IdlePriority);
  return true;
}

bool VideoBackgroundService::Restart()
{
  if (isRunning())
    d->wake.set();
  else
    Start();
  return true;
}

bool VideoBackgroundService::Stop()
{
  exit(0);
  d->stop = true;
  d->wake.set();
  if (!wait(QDeadlineTimer(kStopWaitMs))) {
    // The read ignored its cancel flag; forcing the thread down could leave
    // the decoder or the database in a broken state, but a destroyed
    // QThread must not run on.
    qWarning("VideoBackgroundService: worker did not stop in time; terminating it");
    terminate();
    wait();
  }
  return true;
}

bool VideoBackgroundService::WaitForNextFolder()
{
  return d->wake.wait();
}

int VideoBackgroundService::GetVideoInfo(OrvVideoFile& item)
{
  VideoReadResult read;
  if (readVideoInfo(item.m_dbVideoInfo.fullPath, 256, 256, &d->stop, &read) < 0)
    return 1;
  DBVideoInfo& row = item.m_dbVideoInfo;
  row.resolutionX = read.width;
  row.resolutionY = read.height;
  row.duration = read.duration;
  row.aspectRatioX = read.aspectRatioX;
  row.aspectRatioY = read.aspectRatioY;
  row.artist = read.artist;
  row.genre = read.genre;
  row.year = read.year;
  row.thumbnail = read.thumbnail;
  return 2;
}

void VideoBackgroundService::run()
{
  const HRESULT com = CoInitialize(nullptr);
  videoLibraryInit();
  if (m_owner)
    m_owner->threadOpenConnection();
  while (m_owner && !d->stop) {
    d->wake.reset();
    OrvVideoFile* copy = m_owner->GetNextFileToDO();
    if (d->stop) {
      delete copy;
      break;
    }
    if (copy) {
      const bool read = GetVideoInfo(*copy) == 2;
      if (!d->stop)
        m_owner->completeVideoInfo(*copy, read);
      delete copy;
      if (d->stop)
        break;
    }
    WaitForNextFolder();
  }
  if (m_owner)
    m_owner->threadCloseConnection();
  videoLibraryUninit();
  if (SUCCEEDED(com))
    CoUninitialize();
}
