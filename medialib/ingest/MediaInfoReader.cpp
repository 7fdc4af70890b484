#include "MediaInfoReader.h"

#include <dlfcn.h>

#include <QMutex>
#include <QMutexLocker>

#include <string>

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
  if (tried)
    return lib;
  tried = true;
  void* handle = dlopen("libmediainfo.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    return lib;
  lib.create = reinterpret_cast<NewFn>(dlsym(handle, "MediaInfo_New"));
  lib.destroy = reinterpret_cast<DeleteFn>(dlsym(handle, "MediaInfo_Delete"));
  lib.open = reinterpret_cast<OpenFn>(dlsym(handle, "MediaInfo_Open"));
  lib.close = reinterpret_cast<CloseFn>(dlsym(handle, "MediaInfo_Close"));
  lib.get = reinterpret_cast<GetFn>(dlsym(handle, "MediaInfo_Get"));
  lib.loaded = lib.create && lib.destroy && lib.open && lib.close && lib.get;
  return lib;
}

}  // namespace

QString performer(const QString& path) {
  const Library& lib = library();
  if (!lib.loaded || path.isEmpty())
    return QString();
  void* object = lib.create();
  if (!object)
    return QString();
  QString value;
  const std::wstring file = path.toStdWString();
  if (lib.open(object, file.c_str())) {
    const wchar_t* text = lib.get(object, kStreamGeneral, 0, L"Performer", kInfoText, kInfoName);
    if (text)
      value = QString::fromWCharArray(text);
    lib.close(object);
  }
  lib.destroy(object);
  return value;
}

}  // namespace mediainfo
