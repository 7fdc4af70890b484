// Single-instance guard of the camera program: two named mutexes derived
// from the program path, alive until Release (at the latest the end of the
// process).
#pragma once

#include <windows.h>

class CInstanceMutex {
 public:
  // path: the program path to derive the names from; null = the running program.
  explicit CInstanceMutex(const WCHAR* path = nullptr);
  ~CInstanceMutex();

  // 1 or 2: another instance runs; 0 or -1: this is the first instance.
  int IsOtherInstanceRunning();
  // Whether another process holds the names now; takes neither of them.
  bool IsHeldElsewhere() const;
  // Gives up the names: closes both handles.
  void Release();

  const WCHAR* GlobalName() const { return m_globalName; }
  const WCHAR* LocalName() const { return m_localName; }

 private:
  CInstanceMutex(const CInstanceMutex&) = delete;
  CInstanceMutex& operator=(const CInstanceMutex&) = delete;

  HANDLE m_globalMutex = nullptr;
  HANDLE m_localMutex = nullptr;
  WCHAR m_globalName[280] = {0};
  WCHAR m_localName[280 + 6] = {0};
};

// The program's own guard, let go as early in the process's end as it can
// be: by main once the window is gone, else (an end that never returns to
// main, as on a lost display) by the program's end handler, registered by
// main, or, before that, by an end handler that may wait on a volume (a
// recording finished at the end): a new start must not take this process
// for the running program meanwhile. Main thread and the end only.
void SetProgramInstanceGuard(CInstanceMutex* guard);
// Lets go of the program's guard; nothing when none is set or it was let go.
void ReleaseProgramInstanceGuard();

// Windows version test of the single-instance names.
bool IsWindowsVersionAtLeast(DWORD major, DWORD minor, WORD servicePackMajor);
