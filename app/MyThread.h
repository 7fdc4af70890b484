// The camera page's worker: runs the self-timer or the record clock (timer
// mode; ticks reach the GUI thread queued) or writes one photo that the
// engine delivered (one-shot mode). Lives in the GUI thread; its slot runs
// there.
#pragma once

#include <QThread>

class COrvCameraMainPage;

typedef void (*ThreadTimerCallback)(void* userData);

class CMyThread : public QThread {
  Q_OBJECT
 public:
  CMyThread();
  ~CMyThread() override;

  // Timer mode with these values. Refused (false) while the thread runs:
  // a running worker's mode never changes under it.
  bool SetTimerCallback(int interval, ThreadTimerCallback callback, void* userData);
  // One-shot mode with a private copy of the bytes. Refused (false) while
  // the thread runs, so the copy being written is never replaced.
  bool SetImageData(const void* bytes, int length, COrvCameraMainPage* page);
  // Ends the current run and waits for it, so the next start really starts.
  void StopAndWait();

  bool IsPeriodic() const { return m_periodic != 0; }

 public slots:
  void DoTimer();

 protected:
  void run() override;

 private:
  int m_periodic = 1;
  int m_interval = 0;
  ThreadTimerCallback m_callback = nullptr;
  void* m_userData = nullptr;
  char* m_image = nullptr;
  int m_imageLength = 0;
};
