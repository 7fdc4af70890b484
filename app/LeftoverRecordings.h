// Recordings that a crash, a kill or a power loss cut off stay hidden. At
// the start the page hands them to this sweep, which reads them on a thread
// of its own (the start never waits for a slow or stuck file): a file of
// the page's own naming that reads without error and holds nothing at all
// (a recording killed before its first picture reached the disk) is
// removed; every other leftover is shown again with what reached the disk.
// A recording that a process still writes (the program's own, or one that
// an ending program still finishes) is no leftover: its writer holds a
// lock named after it, and the sweep neither removes nor shows a file
// whose lock is held. The lock is a named mutex, a file in the user's
// runtime folder, never the recording itself: some file systems turn a
// lock on a file against its writes from another descriptor (SMB) or
// refuse it on a file opened for reading (NFS).
#pragma once

#include <windows.h>

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class CLeftoverRecordings {
 public:
  // What a read of a leftover found.
  enum Content { kNothing, kSomething, kUnreadable };

  explicit CLeftoverRecordings(const QString& folder);
  // Asks the sweep to stop and leaves it behind without waiting: a read
  // that blocks in the kernel (a stuck network or FUSE folder) cannot be
  // interrupted, and the program's end must not wait for it. The sweep's
  // thread owns what it uses.
  ~CLeftoverRecordings();

  bool IsDone() const;
  void Wait();

  // Reads the file until its first packet; a set cancel flag interrupts.
  static Content ReadContent(const QString& path, const std::atomic<bool>* cancel);
  // The names the page gives recordings: the start time and the extension
  // of a record type.
  static bool IsRecordingName(const QString& name);

  // The writer's lock on a recording, held from before the file is hidden
  // until it is finished and shown: a named mutex (LockName), which the
  // kernel lets go when the process dies. The handle, or null when it
  // cannot be had (then the recording is not guarded).
  static HANDLE HoldWhileWritten(const QString& path);
  // Lets go of a lock HoldWhileWritten took; sets *lock to null.
  static void EndWritten(HANDLE* lock);
  // The name of the lock of the recording at path.
  static QString LockName(const QString& path);

 private:
  CLeftoverRecordings(const CLeftoverRecordings&) = delete;
  CLeftoverRecordings& operator=(const CLeftoverRecordings&) = delete;

  // Shared by the object and its sweep, which may outlive it.
  struct Sweep {
    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;  // guarded by lock
  };

  static void Run(const std::shared_ptr<Sweep>& sweep, const QString& folder);

  std::shared_ptr<Sweep> m_sweep;
};
