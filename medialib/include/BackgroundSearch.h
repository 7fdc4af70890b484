// Worker thread that runs the folder scan over the user's Pictures, Videos
// and Music folders at idle priority, on database connections of its own.
#pragma once

#include <QThread>

#include <atomic>

#include "SearchFolder.h"

// The tables must exist (an earlier DatabaseService::Initialize of both
// sides). The owner deletes the object and calls Stop() before when it
// started it.
class BackgroundSearch : public QThread {
  Q_OBJECT

 public:
  // parent is not used: the thread object has no Qt parent.
  explicit BackgroundSearch(QObject* parent = nullptr);
  ~BackgroundSearch() override;

  // Starts a run unless one is running; true.
  bool Start();
  // Ends the run after the file in hand, skipping the folders not yet
  // scanned, and waits for the thread; true.
  bool Stop();

 protected:
  void run() override;

 private:
  SearchFolder m_searchFolder;
  // Set by Stop(), cleared by Start(); read between folders.
  std::atomic_bool m_stopRequested;
};
