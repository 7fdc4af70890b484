// In-process servers: libraries loaded by path for their class objects.
#include "classtable.h"

#include "com/hresult.h"

#include <win32/wstring.h>

#include <win32/module.h>

#include <QMutex>
#include <QtDebug>

#include <vector>

namespace {

struct LoadedServer {
  QString path;
  HMODULE handle;
  LPFNGETCLASSOBJECT getClassObject;
  LPFNCANUNLOADNOW canUnloadNow;  // null: the library stays loaded
  int busy;                       // DllGetClassObject calls under way
};

// Never destroyed (so the references): a thread may still use them while
// the process ends through exit(), as a capture thread activating a filter
// does when the program's display goes away.
QMutex& g_serverLock = *new QMutex;
std::vector<LoadedServer>& g_servers = *new std::vector<LoadedServer>;  // guarded by g_serverLock

// Loaded through the module layer, so "Name.dll" paths map as everywhere.
HMODULE openLibrary(const QString& path) {
  HMODULE handle = LoadLibraryW(win32::wptr(path));
  if (!handle) qWarning("com: cannot load in-process server %s", qPrintable(path));
  return handle;
}

FARPROC librarySymbol(HMODULE handle, const char* name) { return GetProcAddress(handle, name); }

void closeLibrary(HMODULE handle) { FreeLibrary(handle); }

// The loaded server for a path, loading it when needed; null on failure
// with *hr set.
LoadedServer* serverFor(const QString& path, HRESULT* hr) {
  for (LoadedServer& server : g_servers)
    if (server.path == path) return &server;
  HMODULE handle = openLibrary(path);
  if (!handle) {
    *hr = CO_E_DLLNOTFOUND;
    return nullptr;
  }
  auto getClassObject =
      reinterpret_cast<LPFNGETCLASSOBJECT>(librarySymbol(handle, "DllGetClassObject"));
  if (!getClassObject) {
    qWarning("com: %s has no DllGetClassObject", qPrintable(path));
    closeLibrary(handle);
    *hr = CO_E_ERRORINDLL;
    return nullptr;
  }
  auto canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(librarySymbol(handle, "DllCanUnloadNow"));
  g_servers.push_back({path, handle, getClassObject, canUnloadNow, 0});
  return &g_servers.back();
}

}  // namespace

namespace com {
namespace detail {

HRESULT inprocClassObject(const QString& path, REFCLSID clsid, REFIID riid, void** ppv) {
  LPFNGETCLASSOBJECT getClassObject = nullptr;
  HMODULE handle = nullptr;
  {
    QMutexLocker locker(&g_serverLock);
    HRESULT hr = S_OK;
    LoadedServer* server = serverFor(path, &hr);
    if (!server) return hr;
    getClassObject = server->getClassObject;
    handle = server->handle;
    ++server->busy;  // not unloaded while the call runs
  }
  // Called without the lock: the server may activate other classes.
  const HRESULT hr = getClassObject(clsid, riid, ppv);
  QMutexLocker locker(&g_serverLock);
  for (LoadedServer& server : g_servers)
    if (server.handle == handle) --server.busy;
  return hr;
}

}  // namespace detail

int loadedServerCount() {
  QMutexLocker locker(&g_serverLock);
  return static_cast<int>(g_servers.size());
}

}  // namespace com

void CoFreeUnusedLibraries() {
  std::vector<HMODULE> unload;
  {
    QMutexLocker locker(&g_serverLock);
    for (auto it = g_servers.begin(); it != g_servers.end();) {
      if (it->busy == 0 && it->canUnloadNow && it->canUnloadNow() == S_OK) {
        unload.push_back(it->handle);
        it = g_servers.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Outside the lock: a library's clean-up may call back into COM.
  for (HMODULE handle : unload) closeLibrary(handle);
}

void CoFreeUnusedLibrariesEx(DWORD, DWORD) { CoFreeUnusedLibraries(); }
