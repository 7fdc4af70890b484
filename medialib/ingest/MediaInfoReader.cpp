#include "MediaInfoReader.h"

#include <dlfcn.h>

#include <QMutex>
#include <QMutexLocker>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ingest/RegularFile.h"

namespace mediainfo {
namespace {

// The library's wide-character C interface (wchar_t is its own character
// type here, not a system string).
typedef void* (*NewFn)();
typedef void (*DeleteFn)(void*);
typedef size_t (*OpenFn)(void*, const wchar_t*);
typedef void (*CloseFn)(void*);
typedef const wchar_t* (*GetFn)(void*, int streamKind, size_t streamNumber,
                                const wchar_t* parameter, int infoKind, int searchKind);

const int kStreamGeneral = 0;
const int kInfoText = 1;
const int kInfoName = 0;

struct Library {
  bool loaded = false;
  NewFn create = nullptr;
  DeleteFn destroy = nullptr;
  OpenFn open = nullptr;
  CloseFn close = nullptr;
  GetFn get = nullptr;
};

// Loaded on first use and kept for the process.
const Library& library() {
  static QMutex lock;
  static Library lib;
  static bool tried = false;
  QMutexLocker locker(&lock);
  if (tried) return lib;
  tried = true;
  void* handle = dlopen("libmediainfo.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return lib;
  lib.create = reinterpret_cast<NewFn>(dlsym(handle, "MediaInfo_New"));
  lib.destroy = reinterpret_cast<DeleteFn>(dlsym(handle, "MediaInfo_Delete"));
  lib.open = reinterpret_cast<OpenFn>(dlsym(handle, "MediaInfo_Open"));
  lib.close = reinterpret_cast<CloseFn>(dlsym(handle, "MediaInfo_Close"));
  lib.get = reinterpret_cast<GetFn>(dlsym(handle, "MediaInfo_Get"));
  lib.loaded = lib.create && lib.destroy && lib.open && lib.close && lib.get;
  return lib;
}

}  // namespace

namespace {

// The library reads a URL itself and waits on the server without limit, so
// a URL is read on a thread of its own that the caller gives up on after
// this time or at its cancel; the abandoned thread ends when the library
// returns. At most a few such reads are outstanding: a server that never
// answers costs a bounded number of threads.
const std::chrono::milliseconds kUrlTimeLimit(10000);
const std::chrono::milliseconds kCancelPoll(50);
const int kMaxUrlReads = 4;
std::atomic_int g_urlReads{0};

QString readPerformer(const Library& lib, const QString& path) {
  void* object = lib.create();
  if (!object) return QString();
  QString value;
  const std::wstring file = path.toStdWString();
  if (lib.open(object, file.c_str())) {
    const wchar_t* text = lib.get(object, kStreamGeneral, 0, L"Performer", kInfoText, kInfoName);
    if (text) value = QString::fromWCharArray(text);
    lib.close(object);
  }
  lib.destroy(object);
  return value;
}

struct UrlRead {
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  QString value;
};

QString readUrlPerformer(const Library& lib, const QString& url, const std::atomic_bool* cancel) {
  if (g_urlReads.fetch_add(1) >= kMaxUrlReads) {
    --g_urlReads;
    return QString();
  }
  auto read = std::make_shared<UrlRead>();
  std::thread([read, &lib, url] {
    const QString value = readPerformer(lib, url);
    {
      std::lock_guard<std::mutex> locker(read->lock);
      read->value = value;
      read->done = true;
    }
    read->finished.notify_all();
    --g_urlReads;
  }).detach();

  const auto deadline = std::chrono::steady_clock::now() + kUrlTimeLimit;
  std::unique_lock<std::mutex> locker(read->lock);
  while (!read->done) {
    if ((cancel && cancel->load()) || std::chrono::steady_clock::now() >= deadline)
      return QString();
    read->finished.wait_for(locker, kCancelPoll);
  }
  return read->value;
}

}  // namespace

QString performer(const QString& path, const std::atomic_bool* cancel) {
  const Library& lib = library();
  if (!lib.loaded || path.isEmpty()) return QString();
  if (path.contains(QLatin1String("://"))) return readUrlPerformer(lib, path, cancel);
  return ingestfile::isRegularFile(path) ? readPerformer(lib, path) : QString();
}

}  // namespace mediainfo
