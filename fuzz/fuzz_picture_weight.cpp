// libFuzzer target: any bytes weighed as a picture file, as every load
// weighs one before a reader sees it (kind, size, what its decoder holds,
// whole data, PNG text). A picture that fits is handed on as the file, or
// the file less some of its text chunks, never more.
#include "FuzzInput.h"

#include <PictureWeight.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzzinput::bytesOf(data, size);
  const pictureweight::Weighed weighed = pictureweight::weigh(bytes);
  if (weighed.verdict == pictureweight::Verdict::Fits && weighed.bytes.size() > bytes.size())
    std::abort();
  return 0;
}
