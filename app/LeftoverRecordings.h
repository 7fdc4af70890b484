// Recordings that a crash, a kill or a power loss cut off stay hidden. At
// the start the page hands them to this sweep, which reads them on a thread
// of its own (the start never waits for a slow or stuck file): a file of
// the page's own naming that reads without error and holds nothing at all
// (a recording killed before its first picture reached the disk) is
// removed; every other leftover is shown again with what reached the disk.
#pragma once

#include <QString>

#include <atomic>
#include <thread>

class CLeftoverRecordings {
 public:
  // What a read of a leftover found.
  enum Content { kNothing, kSomething, kUnreadable };

  explicit CLeftoverRecordings(const QString& folder);
  // Interrupts a read in progress and waits for the thread.
  ~CLeftoverRecordings();

  bool IsDone() const { return m_done; }
  void Wait();

  // Reads the file until its first packet; a set cancel flag interrupts.
  static Content ReadContent(const QString& path, const std::atomic<bool>* cancel);
  // The names the page gives recordings: the start time and the extension
  // of a record type.
  static bool IsRecordingName(const QString& name);

 private:
  CLeftoverRecordings(const CLeftoverRecordings&) = delete;
  CLeftoverRecordings& operator=(const CLeftoverRecordings&) = delete;

  void Sweep(const QString& folder);

  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};
