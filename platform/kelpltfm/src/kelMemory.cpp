// Memory helpers: null addresses do nothing, copies may overlap.
#include "kelPltfm.h"

#include <cstring>

void kelMemZero(void* address, uint32_t size) {
  if (address && size) std::memset(address, 0, size);
}

void kelMemCopy(void* destination, const void* source, uint32_t size) {
  if (destination && source && size) std::memmove(destination, source, size);
}
