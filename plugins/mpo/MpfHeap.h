// The plug-in's blocks come from the platform heap. Each block carries its
// heap handle in a small header in front of the address handed out; the
// header is a full alignment unit so that pointers in the block stay
// aligned on 64-bit builds.
#pragma once

#include <cstdint>

// A zero-filled block of size bytes, or null.
void* mpfAllocate(uint32_t size);
// Frees a block from mpfAllocate; null is ignored.
void mpfFree(void* block);
