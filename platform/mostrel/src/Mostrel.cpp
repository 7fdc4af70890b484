// Entry points of the video information library.
#include "Mostrel.h"

#include "MostrelReader.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <sys/stat.h>

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct InterruptHook {
  MIInterruptCallback callback = nullptr;
  void* opaque = nullptr;
};

thread_local InterruptHook t_interrupt;

QMutex g_initLock;
int g_initCount = 0;  // guarded by g_initLock

bool isNetworkUrl(const QString& path) { return path.contains(QLatin1String("://")); }

// Network URLs are "scheme://..." texts; everything else is a file path,
// taken as it is: a backslash is an ordinary character of a name here.
QString urlOf(const QString& path) {
  return isNetworkUrl(path) ? path : QStringLiteral("file:") + path;
}

// A named pipe, device or socket would block the read in its open for good;
// only what is missing or a regular file (through links) goes on.
bool mayOpen(const QString& path) {
  struct stat status;
  if (isNetworkUrl(path) || ::stat(QFile::encodeName(path).constData(), &status) != 0) return true;
  return S_ISREG(status.st_mode);
}

}  // namespace

extern "C" HRESULT VideoPlugin_Initialize() {
  QMutexLocker locker(&g_initLock);
  if (g_initCount++ == 0) {
    av_log_set_level(AV_LOG_ERROR);
    avformat_network_init();
  }
  return S_OK;
}

extern "C" HRESULT VideoPlugin_UnInitialize() {
  QMutexLocker locker(&g_initLock);
  if (g_initCount > 0 && --g_initCount == 0) avformat_network_deinit();
  return S_OK;
}

extern "C" HGLOBAL MIGetMediaObjectBasicInfo2(LPCWSTR path, MIMediaBasicInfo* info, int width,
                                              int height, HRESULT* status) {
  HRESULT localStatus = E_FAIL;
  HRESULT& result = status ? *status : localStatus;
  if (!path || !info) {
    result = E_POINTER;
    return nullptr;
  }
  if (info->cbSize < sizeof(MIMediaBasicInfo) || !*path) {
    result = E_INVALIDARG;
    return nullptr;
  }
  const QString source = win32::toQString(path);
  if (!mayOpen(source)) {
    result = E_FAIL;
    return nullptr;
  }
  MostrelReader reader(t_interrupt.callback, t_interrupt.opaque);
  result = reader.open(urlOf(source), info);
  if (FAILED(result)) return nullptr;
  return reader.thumbnail(width, height, &result);
}

extern "C" void MIFreeRawImage(HGLOBAL image) {
  if (image) GlobalFree(image);
}

extern "C" void MISetInterruptCallback(MIInterruptCallback callback, void* opaque) {
  t_interrupt.callback = callback;
  t_interrupt.opaque = callback ? opaque : nullptr;
}
