#include "MpfSniff.h"

#include <cstring>

namespace {

bool readExactly(KelIOStream* stream, uint8_t* buffer, uint32_t count) {
  return stream->Read(stream, buffer, count) == count;
}

}  // namespace

// Walks the segments after the start of image until the first APP2. The
// walk follows each segment's length, so it ends once the stream runs out.
bool mpfIsMpoStream(KelIOStream* stream) {
  if (!stream || !stream->Read || !stream->Seek || stream->Seek(stream, 0, 0) != 0) return false;
  uint8_t marker[2];
  if (!readExactly(stream, marker, 2) || marker[0] != 0xFF || marker[1] != 0xD8) return false;
  if (!readExactly(stream, marker, 2)) return false;
  for (;;) {
    uint8_t length[2];
    if (!readExactly(stream, length, 2)) return false;
    if (marker[0] == 0xFF && marker[1] == 0xE2) {
      static const uint8_t kMpfTag[4] = {'M', 'P', 'F', 0};
      uint8_t tag[4];
      return readExactly(stream, tag, 4) && std::memcmp(tag, kMpfTag, 4) == 0;
    }
    const int32_t skip = (int32_t(length[0]) << 8 | length[1]) - 2;
    if (stream->Seek(stream, skip, 1) < 0 || !readExactly(stream, marker, 2)) return false;
  }
}
