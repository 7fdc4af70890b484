// Window streams over the file stream, one per individual image.
#pragma once

#include "kelMpf.h"

// A window over the size bytes from base in parent (never past 2^32 - 1),
// or null when it cannot be allocated. Reads and writes end at the window's
// end: an image is read from its own bytes only, whatever follows them.
MpfWindowStream* mpfCreateWindowStream(KelIOStream* parent, uint32_t base, uint32_t size);
// Null is ignored.
void mpfFreeWindowStream(MpfWindowStream* window);
