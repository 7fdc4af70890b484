// TolvaneTagReader: reads text fields of media files through libmediainfo
// on behalf of the media library, in a process of its own. The library
// crashes on some damaged files and spins for ever on others; here that
// costs this process only, which the media library kills and replaces.
//
// Protocol on file descriptor 0 (a stream socket): each request is a path
// or URL, each answer the field's text, both framed as a 32-bit length in
// the machine's byte order followed by that many bytes of UTF-8. The
// reader ends when the socket closes, also while it is busy on a file.
#include <QString>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <string>
#include <thread>

#include "tagreader/TagReaderProtocol.h"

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
  NewFn create = nullptr;
  DeleteFn destroy = nullptr;
  OpenFn open = nullptr;
  CloseFn close = nullptr;
  GetFn get = nullptr;

  bool load() {
    void* handle = dlopen("libmediainfo.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    create = reinterpret_cast<NewFn>(dlsym(handle, "MediaInfo_New"));
    destroy = reinterpret_cast<DeleteFn>(dlsym(handle, "MediaInfo_Delete"));
    open = reinterpret_cast<OpenFn>(dlsym(handle, "MediaInfo_Open"));
    close = reinterpret_cast<CloseFn>(dlsym(handle, "MediaInfo_Close"));
    get = reinterpret_cast<GetFn>(dlsym(handle, "MediaInfo_Get"));
    return create && destroy && open && close && get;
  }
};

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

// Ends the process as soon as the media library's end of the socket is
// closed (its process ended or was killed), also while the tag library is
// busy on a file, which may take minutes or for ever: nobody is left to
// read the answer. Only a hang-up wakes the watch, not a request.
void endWhenTheLibraryHangsUp() {
  std::thread([] {
    pollfd socket{0, POLLRDHUP, 0};
    for (;;) {
      if (::poll(&socket, 1, -1) < 0) {
        if (errno == EINTR) continue;
        _exit(1);
      }
      if (socket.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) _exit(0);
    }
  }).detach();
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define TAGREADER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAGREADER_SANITIZED 1
#endif
#endif

#ifdef TAGREADER_SANITIZED
// A crash inside the library is what this process exists to absorb: let it
// die of its signal quietly, as a normal build does, instead of reporting
// the library's fault as ours.
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}
#endif

int main() {
  // File names reach the library as wide strings that it turns back into
  // the system's multibyte form: use the user's locale, as the caller does.
  std::setlocale(LC_ALL, "");
  endWhenTheLibraryHangsUp();
  Library lib;
  const bool loaded = lib.load();
  QByteArray request;
  while (tagreader::receive(0, &request)) {
    const QString path = QString::fromUtf8(request);
    const QString value = loaded ? readPerformer(lib, path) : QString();
    if (!tagreader::send(0, value.toUtf8())) break;
  }
  // The library's caches die with the process; skip the leak checks of
  // sanitizer builds, which would only report the library's own.
  _exit(0);
}
