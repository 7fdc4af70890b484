#include "VideoBackgroundService.h"

#include <objbase.h>

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <pthread.h>

#include "OrvVideoFiles.h"
#include "VideoInfoReading.h"
#include "core/BackgroundPriority.h"

namespace {

// A stopped service gives a cancelled read this long to return before it
// leaves the read to finish on its own.
constexpr unsigned long kCancelGraceMs = 2000;

// Manual-reset event: stays signalled until reset.
class WakeEvent {
 public:
  void set() {
    QMutexLocker locker(&m_mutex);
    m_signalled = true;
    m_condition.wakeAll();
  }

  void reset() {
    QMutexLocker locker(&m_mutex);
    m_signalled = false;
  }

  bool wait() {
    QMutexLocker locker(&m_mutex);
    while (!m_signalled) m_condition.wait(&m_mutex);
    return true;
  }

 private:
  QMutex m_mutex;
  QWaitCondition m_condition;
  bool m_signalled = false;  // guarded by m_mutex
};

// One read on a thread of its own. A read may never return (a hung mount,
// a decoder that ignores its cancel flag), and a thread must never be
// killed inside the decoder: so the read's thread owns this job together
// with the service, touches nothing else, and the job goes when the last
// of the two lets go of it.
class ReadJob {
 public:
  explicit ReadJob(const QString& path) : m_path(path) {}

  // The job with its read under way, or null when no thread could be had.
  static std::shared_ptr<ReadJob> start(const QString& path) {
    auto job = std::make_shared<ReadJob>(path);
    auto* hold = new std::shared_ptr<ReadJob>(job);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, &ReadJob::threadMain, hold);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
      delete hold;
      return nullptr;
    }
    return job;
  }

  // Asks the read to give up and wakes whoever waits for it.
  void cancel() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_cancel = true;
    m_changed.notify_all();
  }

  // Waits until the read returned or the job was cancelled; true when the
  // read returned.
  bool waitUntilDoneOrCancelled() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_done || m_cancel; });
    return m_done;
  }

  bool waitUntilDone(unsigned long milliseconds) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return m_done; });
  }

  // Valid once a wait said the read returned.
  int status() const { return m_status; }
  const VideoReadResult& result() const { return m_result; }

 private:
  static void* threadMain(void* hold) {
    const std::shared_ptr<ReadJob> job = *static_cast<std::shared_ptr<ReadJob>*>(hold);
    delete static_cast<std::shared_ptr<ReadJob>*>(hold);
    // The reads are background work, like the service that asks for them.
    enterBackgroundPriority();
    job->read();
    return nullptr;
  }

  void read() {
    const HRESULT com = CoInitialize(nullptr);
    VideoReadResult result;
    const int status = readVideoInfo(m_path, 256, 256, &m_cancel, &result);
    if (SUCCEEDED(com)) CoUninitialize();
    std::lock_guard<std::mutex> lock(m_lock);
    m_status = status;
    m_result = std::move(result);
    m_done = true;
    m_changed.notify_all();
  }

  const QString m_path;
  std::atomic_bool m_cancel{false};  // written under m_lock, read by the reader at will
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_done = false;  // guarded by m_lock; m_status and m_result are set before it
  int m_status = -1;
  VideoReadResult m_result;
};

}  // namespace

class VideoBackgroundService::Private {
 public:
  WakeEvent wake;
  std::atomic_bool stop{false};

  // Makes job the running read; a stop that came first cancels it at once.
  void setRunningRead(const std::shared_ptr<ReadJob>& job) {
    std::lock_guard<std::mutex> lock(runningLock);
    running = job;
    if (job && stop) job->cancel();
  }

  void stopRunningRead() {
    std::lock_guard<std::mutex> lock(runningLock);
    if (running) running->cancel();
  }

 private:
  std::mutex runningLock;
  std::shared_ptr<ReadJob> running;  // guarded by runningLock
};

VideoBackgroundService::VideoBackgroundService(OrvVideoFiles* owner)
  : QThread(nullptr), d(new Private), m_owner(owner) {}

VideoBackgroundService::~VideoBackgroundService() { Stop(); }

// The thread puts itself at background priority as it begins.
bool VideoBackgroundService::Start() {
  start();
  return true;
}

bool VideoBackgroundService::Restart() {
  if (isRunning())
    d->wake.set();
  else
    Start();
  return true;
}

bool VideoBackgroundService::Stop() {
  exit(0);
  d->stop = true;
  d->stopRunningRead();
  d->wake.set();
  // The thread itself never waits on a read for long once stopped.
  wait();
  return true;
}

bool VideoBackgroundService::WaitForNextFolder() { return d->wake.wait(); }

int VideoBackgroundService::GetVideoInfo(OrvVideoFile& item) {
  const std::shared_ptr<ReadJob> job = ReadJob::start(item.m_dbVideoInfo.fullPath);
  if (!job) return 1;
  d->setRunningRead(job);
  bool returned = job->waitUntilDoneOrCancelled();
  if (!returned) {
    returned = job->waitUntilDone(kCancelGraceMs);
    if (!returned)
      qWarning(
          "VideoBackgroundService: a cancelled read did not return; it is left to finish "
          "on its own");
  }
  d->setRunningRead(nullptr);
  if (!returned || job->status() < 0) return 1;
  const VideoReadResult& read = job->result();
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

void VideoBackgroundService::run() {
  enterBackgroundPriority();
  const HRESULT com = CoInitialize(nullptr);
  videoLibraryInit();
  if (m_owner) m_owner->threadOpenConnection();
  while (m_owner && !d->stop) {
    d->wake.reset();
    OrvVideoFile* copy = m_owner->GetNextFileToDO();
    if (d->stop) {
      delete copy;
      break;
    }
    if (copy) {
      const bool read = GetVideoInfo(*copy) == 2;
      if (!d->stop) m_owner->completeVideoInfo(*copy, read);
      delete copy;
      if (d->stop) break;
    }
    WaitForNextFolder();
  }
  if (m_owner) m_owner->threadCloseConnection();
  videoLibraryUninit();
  if (SUCCEEDED(com)) CoUninitialize();
}
