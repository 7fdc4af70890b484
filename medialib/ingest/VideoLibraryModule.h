// The library's own look at the video information library that
// VideoLibInit() loads.
#pragma once

#include "VideoLibrary.h"

namespace videolib {

// The loaded library, or null. Valid while the caller holds a reference.
HMODULE module();
// The current reference count (for diagnostics and tests).
int referenceCount();

}  // namespace videolib
