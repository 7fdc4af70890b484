// kelPltfm: heap blocks named by 32-bit handles, memory, rectangle and
// UTF-16 string helpers of the imaging platform.
//
// Every function may be called from any thread. Heap blocks never move, so
// the address returned by kelHeapLock stays valid until the block is freed.
#pragma once

#include <cstdint>

typedef uint32_t KELHANDLE;

// The platform's rectangle: right and bottom are exclusive.
struct _KELRECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
static_assert(sizeof(_KELRECT) == 16, "_KELRECT is 16 bytes");

extern "C" {

// Heap. The only heap is heap 0; any other heap id is refused.
// Allocates a zero-filled block of size bytes (0 is allowed) and returns its
// handle, or 0 when the heap id is unknown or memory runs out. flags: none
// defined, pass 0.
KELHANDLE kelHeapAlloc(uint32_t heap, uint32_t size, uint32_t flags);
// The block's address (counts one lock), or null for an unknown handle.
void* kelHeapLock(uint32_t heap, KELHANDLE handle, uint32_t flags);
// Drops one lock; flag is accepted for callers that pass one and has no
// effect. 1 when the handle was locked, 0 otherwise.
int32_t kelHeapUnlock(uint32_t heap, KELHANDLE handle, uint32_t flag);
// Frees the block, locked or not; the handle becomes unknown. 1 when freed,
// 0 for an unknown handle (a double free is refused, not a crash).
int32_t kelHeapFree(uint32_t heap, KELHANDLE handle);
// The block's size in bytes, 0 for an unknown handle.
uint32_t kelHeapSize(uint32_t heap, KELHANDLE handle);

// Memory. Null addresses with any size do nothing; copies may overlap.
void kelMemZero(void* address, uint32_t size);
void kelMemCopy(void* destination, const void* source, uint32_t size);

// Rectangles. out = the smallest rectangle holding a and b; an empty
// rectangle (right <= left or bottom <= top) adds nothing. Returns 1 when
// out is not empty; out becomes all zero when both are empty. out may be a
// or b.
int32_t kelRectUnion(_KELRECT* out, const _KELRECT* a, const _KELRECT* b);

// UTF-16 strings (terminated by 0).
// Characters before the terminator; 0 for null.
int32_t kelStrLen(const char16_t* text);
// Copies text with its terminator; returns out. The caller sizes out.
char16_t* kelStrCopy(char16_t* out, const char16_t* text);
// Copies at most n - 1 characters and always terminates when n > 0, so out
// may be a field of n characters; returns out.
char16_t* kelStrCopyN(char16_t* out, const char16_t* text, int32_t n);

// Paths. The extension of the last path component with its dot (after the
// last '/' or '\\'), or the path's terminator when the name has no dot.
// Null gives null.
const char16_t* KelPathFindExtension(const char16_t* path);
}
