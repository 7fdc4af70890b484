// The reader block's operations.
#pragma once

#include "kelMpf.h"

// A zero-filled block with the operations set and the stream stored, or
// null when it cannot be allocated.
MpfReaderBlock* mpfCreateReaderBlock(KelIOStream* stream);
