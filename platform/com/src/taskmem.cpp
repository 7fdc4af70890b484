/*
 * Maps task-memory calls onto malloc, realloc and free.
 */
#include "com/taskmem.h"

#include <cstdlib>

// Zero requests get one byte.
LPVOID CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }

LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T size) {
  if (size == 0) {
    std::free(pv);
    return nullptr;
  }
  return std::realloc(pv, size);
}

void CoTaskMemFree(LPVOID pv) { std::free(pv); }
