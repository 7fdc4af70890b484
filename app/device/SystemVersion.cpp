/*
 * Caches the Windows version as (major << 16 | minor) + 1, so 0 means not yet asked. The two tests
 * decode the major and minor parts from that value.
 */
#include "SystemVersion.h"

#include <windows.h>

#include <atomic>

namespace {

// 0 = not asked yet; else (major << 16 | minor) + 1.
std::atomic<unsigned> g_version{0};

unsigned version() {
  unsigned cached = g_version.load();
  // If GetVersionExW fails, 0 is cached, so both tests answer false and the call is not retried.
  if (cached) return cached - 1;
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  unsigned value = 0;
  if (GetVersionExW(&info)) value = (info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xffff);
  g_version.store(value + 1);
  return value;
}

}  // namespace

bool IsVistaOrLater() { return (version() >> 16) > 5; }

// For version 6.1 the value is 0x60001: major 6 > 5 and minor 1 > 0, so this gives true.
bool IsWindows7OrLater() { return (version() >> 16) > 5 && (version() & 0xffff) > 0; }

void ResetSystemVersionCache() { g_version.store(0); }
