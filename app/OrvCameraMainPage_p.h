// Shared by the source files of COrvCameraMainPage.
#pragma once

#include "OrvCameraMainPage.h"

#include "CommonFunc.h"
#include "DeviceManager.h"
#include "MyThread.h"
#include "StringIds.h"
#include "StringTable.h"

#include "pavisk/IToolbar.h"
#include "pavisk/IUIFactory.h"
#include "pavisk/IWebCamWidgetClass.h"

#include <QFrame>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

namespace page {

// Process-wide values of the page (GUI thread, except the still-image page
// pointer, which the engine thread reads).
extern COrvCameraMainPage* g_stillImagePage;
extern HWND g_pageWindow;
extern bool (*g_previousFilter)(void*, long*);

inline QVariant Conf(const char* key, const QVariant& fallback) {
  return GetCameraConf()->value(QLatin1String(key), fallback);
}

// Bytes of a limit given in MB, in 64 bits (a limit of 4096 MB and more
// would wrap in 32).
inline quint64 MegabytesToBytes(unsigned megabytes) {
  return static_cast<quint64>(megabytes) * 1048576ull;
}

// The root of the volume that holds path.
quint64 FreeBytesOfVolume(const WCHAR* path);

}  // namespace page
