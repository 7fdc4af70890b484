// The worker thread of a video collection that reads the information and
// thumbnail of each video stored without a thumbnail.
#pragma once

#include <QThread>

#include <memory>

class OrvVideoFile;
class OrvVideoFiles;

// Sleeps on a manual-reset wake event while nothing is pending; the owner
// wakes it through Restart(). Each read runs on a thread of its own; stopping
// cancels a running read and waits a bounded time for it, then leaves a read
// that does not return to finish on its own (no thread is ever killed).
// Once stopped, the service does no more work.
class VideoBackgroundService : public QThread {
  Q_OBJECT

 public:
  explicit VideoBackgroundService(OrvVideoFiles* owner);
  ~VideoBackgroundService() override;

  // Starts the thread, which runs at the lowest normal priority.
  bool Start();
  // Wakes the running thread, or starts it.
  bool Restart();
  bool Stop();

 protected:
  // Waits for the wake event; true when it was signalled.
  bool WaitForNextFolder();
  void run() override;
  // 2 when the information was read into item, 1 when not (item unchanged).
  int GetVideoInfo(OrvVideoFile& item);

 private:
  class Private;
  std::unique_ptr<Private> d;
  OrvVideoFiles* m_owner;
};
