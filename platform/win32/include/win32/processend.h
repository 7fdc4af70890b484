// The end of a process that other threads may outlive (its display gone,
// a signal's orderly end): those threads may be inside any library, Qt
// included, so no static object is destroyed on this road, as exit() would
// under their feet; the process's own end handlers run instead.
#pragma once

namespace win32 {

// Registers handler to run at the process's end, on this road and on a
// plain exit() alike; handlers run in reverse order of registration.
void atProcessEnd(void (*handler)());
// Ends the process with status: runs the end handlers, flushes the
// standard streams and ends, destroying no static object.
[[noreturn]] void endProcess(int status);

}  // namespace win32
