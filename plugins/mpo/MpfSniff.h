// Tells MPO files from other streams.
#pragma once

#include "kelFileIO.h"

// True when the stream starts a JPEG whose first APP2 segment is an "MPF"
// segment. Moves the stream.
bool mpfIsMpoStream(KelIOStream* stream);
