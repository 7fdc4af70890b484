#include "win32/handles.h"

#include "win32/errors.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct HandleTable {
  QMutex lock;
  QHash<quintptr, std::shared_ptr<win32::KernelObject>> objects;  // guarded by lock
  quintptr next = 0x1000;                                         // guarded by lock
};

// Never destroyed: static objects of any library may close or look up
// their handles while the process ends, whatever the order in which the
// statics go (an exit() from deep inside a library included).
HandleTable& handleTable() {
  static HandleTable* const t = new HandleTable;
  return *t;
}

}  // namespace

namespace win32 {

KernelObject::~KernelObject() = default;

DWORD KernelObject::wait(DWORD) { return WAIT_FAILED; }

HANDLE registerHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& t = handleTable();
  QMutexLocker locker(&t.lock);
  const quintptr value = t.next;
  t.next += 4;
  t.objects.insert(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE handle) {
  HandleTable& t = handleTable();
  QMutexLocker locker(&t.lock);
  return t.objects.value(reinterpret_cast<quintptr>(handle));
}

}  // namespace win32

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<win32::KernelObject> dropped;  // destroyed outside the lock
  HandleTable& t = handleTable();
  QMutexLocker locker(&t.lock);
  dropped = t.objects.take(reinterpret_cast<quintptr>(handle));
  if (!dropped) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  std::shared_ptr<win32::KernelObject> object = win32::lookupHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->wait(milliseconds);
}
