// Named mutexes shared between processes of the same user.
//
// A named mutex is a file in the per-user runtime folder (the name made
// file-safe: a name may carry "\" and "/"), locked with flock: every handle
// holds a shared lock, so the name exists while some process has it open
// and disappears when the last one closes it or dies. Ownership
// (WaitForSingleObject, ReleaseMutex) is an exclusive lock on a second file
// plus a per-process owner thread, so it works across processes and threads
// and is released by the kernel when the owning process dies.
#pragma once

#include "win32/types.h"

#include <QString>

#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288u
#endif

// A new handle to the mutex `name` (null or empty: a mutex of this process
// alone). GetLastError is ERROR_ALREADY_EXISTS when the name was already
// open somewhere (in this or another process), else ERROR_SUCCESS. With
// initialOwner the calling thread owns it (unless it existed). Null on
// failure, ERROR_ACCESS_DENIED when the runtime folder refuses us.
HANDLE CreateMutexW(void* attributes, BOOL initialOwner, LPCWSTR name);
// Null with ERROR_FILE_NOT_FOUND when no process has the name open.
HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

namespace win32 {
// The file that stands for a mutex name (for tests and diagnostics).
QString mutexFilePath(const QString& name);
}  // namespace win32
