#include "classtable.h"

#include "com/hresult.h"

#include <QMutex>

#include <vector>

namespace {

struct ClassEntry {
  DWORD cookie;
  CLSID clsid;
  IUnknown* object;  // one reference held by the table
  DWORD context;
  DWORD flags;
  bool suspended;
  bool used;  // a single-use object that served its creation
};

// Never destroyed (so the references): a thread may still use them while
// the process ends through exit(), as a capture thread activating a filter
// does when the program's display goes away.
QMutex& g_tableLock = *new QMutex;
std::vector<ClassEntry>& g_entries = *new std::vector<ClassEntry>;  // guarded by g_tableLock
DWORD g_nextCookie = 1;                                             // guarded by g_tableLock

}  // namespace

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD clsContext, DWORD flags,
                              LPDWORD cookie) {
  if (!classObject || !cookie) return E_INVALIDARG;
  classObject->AddRef();
  QMutexLocker locker(&g_tableLock);
  const ClassEntry entry{g_nextCookie++, clsid, classObject,
                         clsContext,     flags, (flags & REGCLS_SUSPENDED) != 0,
                         false};
  g_entries.push_back(entry);
  *cookie = entry.cookie;
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  IUnknown* object = nullptr;
  {
    QMutexLocker locker(&g_tableLock);
    for (auto it = g_entries.begin(); it != g_entries.end(); ++it) {
      if (it->cookie == cookie) {
        object = it->object;
        g_entries.erase(it);
        break;
      }
    }
  }
  if (!object) return CO_E_OBJNOTREG;
  object->Release();  // outside the lock: the object may do anything here
  return S_OK;
}

HRESULT CoResumeClassObjects() {
  QMutexLocker locker(&g_tableLock);
  for (ClassEntry& entry : g_entries) entry.suspended = false;
  return S_OK;
}

namespace com {
namespace detail {

bool takeRegisteredClassObject(REFCLSID clsid, DWORD clsContext, IUnknown** object) {
  {
    QMutexLocker locker(&g_tableLock);
    auto it = g_entries.begin();
    for (; it != g_entries.end(); ++it)
      if (it->clsid == clsid && !it->suspended && !it->used && (it->context & clsContext)) break;
    if (it == g_entries.end()) return false;
    *object = it->object;
    (*object)->AddRef();
    if ((it->flags & (REGCLS_MULTIPLEUSE | REGCLS_MULTI_SEPARATE)) == 0) it->used = true;
  }
  return true;
}

}  // namespace detail
}  // namespace com
