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

// Windows version test of the single-instance names.
bool IsWindowsVersionAtLeast(DWORD major, DWORD minor, WORD servicePackMajor);
