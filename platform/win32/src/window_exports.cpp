// The user32 and kernel32 functions that callers look up by name
// (GetProcAddress on the built-in modules) are published here.
#include "win32/module.h"
#include "win32/monitor.h"
#include "win32/power.h"
#include "win32/window.h"

namespace {

void publish(const char* module, const char* name, void* function) {
  win32::setFakeExport(QString::fromLatin1(module), QByteArray(name), function);
}

const bool g_published = [] {
  publish("user32", "MonitorFromWindow", reinterpret_cast<void*>(&MonitorFromWindow));
  publish("user32", "GetMonitorInfoW", reinterpret_cast<void*>(&GetMonitorInfoW));
  publish("user32", "AllowSetForegroundWindow", reinterpret_cast<void*>(&AllowSetForegroundWindow));
  publish("user32", "SwitchToThisWindow", reinterpret_cast<void*>(&SwitchToThisWindow));
  publish("kernel32", "PowerCreateRequest", reinterpret_cast<void*>(&PowerCreateRequest));
  publish("kernel32", "PowerSetRequest", reinterpret_cast<void*>(&PowerSetRequest));
  publish("kernel32", "PowerClearRequest", reinterpret_cast<void*>(&PowerClearRequest));
  return true;
}();

}  // namespace
