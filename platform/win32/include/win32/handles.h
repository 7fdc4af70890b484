// Kernel object handles: processes, threads and other waitable objects are
// C++ objects registered in one process-wide table; a HANDLE names a live
// entry. CloseHandle drops the table's reference.
#pragma once

#include "win32/types.h"

#include <memory>

#define WAIT_OBJECT_0 0u
#define WAIT_ABANDONED 0x80u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu

BOOL CloseHandle(HANDLE handle);
// Waits on a process, thread or other waitable object.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

namespace win32 {

class KernelObject {
 public:
  virtual ~KernelObject();
  // Waits until the object is signalled; WAIT_OBJECT_0, WAIT_TIMEOUT or
  // WAIT_FAILED (the default, for objects that cannot be waited on).
  virtual DWORD wait(DWORD milliseconds);
};

// Registers the object and returns its new handle (never null).
HANDLE registerHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null when the handle is not live.
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> lookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(lookupHandle(handle));
}

}  // namespace win32
