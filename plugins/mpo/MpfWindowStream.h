// Window streams over the file stream, one per individual image.
#pragma once

#include "kelMpf.h"

// A window starting at base in parent, or null when it cannot be allocated.
MpfWindowStream* mpfCreateWindowStream(KelIOStream* parent, uint32_t base);
// Null is ignored.
void mpfFreeWindowStream(MpfWindowStream* window);
