// The task allocator: memory handed between components (frames, strings).
#pragma once

#include "com/comdefs.h"

// Never null for a size of 0 unless memory is exhausted.
LPVOID CoTaskMemAlloc(SIZE_T size);
// Null pointer: allocates. Size 0: frees and returns null.
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T size);
// Null is allowed.
void CoTaskMemFree(LPVOID pv);
