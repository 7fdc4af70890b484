#include "win32/processend.h"

#include <cstdio>
#include <cstdlib>

// A sanitizer build checks for leaks in exit()'s handlers; the end below
// runs none of them, so it asks for the check itself.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

void finishStandardStreams() {
  std::fflush(nullptr);
  if (&__lsan_do_leak_check) __lsan_do_leak_check();
}

// Registered as this library loads, before any library or program that
// uses it can register a handler of its own: it runs after all of them.
[[maybe_unused]] const bool kStreamsFinishedAtEnd =
    (std::at_quick_exit(finishStandardStreams), true);

}  // namespace

namespace win32 {

void atProcessEnd(void (*handler)()) {
  std::atexit(handler);
  std::at_quick_exit(handler);
}

void endProcess(int status) { std::quick_exit(status); }

}  // namespace win32
