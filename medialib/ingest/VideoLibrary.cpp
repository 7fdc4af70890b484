/*
 * Loads the video library once for all threads. The first VideoLibInit loads it and runs its
 * initialize entry, and the VideoLibUninit that brings the count back to zero uninitializes and
 * frees it. g_lock guards the count and the module, and module() and referenceCount() read both
 * under it.
 */
#include "ingest/VideoLibraryModule.h"

#include <Mostrel.h>

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_lock;
int g_count = 0;             // guarded by g_lock
HMODULE g_module = nullptr;  // guarded by g_lock

// The library sits in the running program's folder, not beside Tolvane.
QString libraryPath() { return win32::programFolder() + QStringLiteral("Mostrel.dll"); }

void loadLibrary() {
  const QString path = libraryPath();
  g_module = LoadLibraryW(win32::wptr(path));
  if (!g_module) return;
  auto initialize =
      reinterpret_cast<VideoPluginInitializeFn>(GetProcAddress(g_module, "VideoPlugin_Initialize"));
  if (initialize) initialize();
}

void freeLibrary() {
  auto uninitialize = reinterpret_cast<VideoPluginUnInitializeFn>(
      GetProcAddress(g_module, "VideoPlugin_UnInitialize"));
  if (uninitialize) uninitialize();
  FreeLibrary(g_module);
  g_module = nullptr;
}

}  // namespace

void VideoLibInit() {
  QMutexLocker locker(&g_lock);
  // A failed load is tried again only after every reference has been released.
  if (g_count == 0) loadLibrary();
  ++g_count;
}

void VideoLibUninit() {
  QMutexLocker locker(&g_lock);
  --g_count;
  if (g_count == 0 && g_module) freeLibrary();
}

int vCheckAndAdjustURLFile(QString& path) {
  return path.contains(QLatin1String("http://"), Qt::CaseSensitive) ? 1 : 0;
}

namespace videolib {

HMODULE module() {
  QMutexLocker locker(&g_lock);
  return g_module;
}

int referenceCount() {
  QMutexLocker locker(&g_lock);
  return g_count;
}

}  // namespace videolib
