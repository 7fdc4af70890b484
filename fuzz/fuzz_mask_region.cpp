// libFuzzer target: any bytes as a packed DIB (header, palette, rows) held
// in global memory, turned into a window region.
#include "CommonFunc.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!dib) return 0;
  if (size) std::memcpy(GlobalLock(dib), data, size);
  GlobalUnlock(dib);
  if (HRGN region = CreateRegionFromMask(dib)) {
    RECT box;
    GetRgnBox(region, &box);
    DeleteObject(region);
  }
  GlobalFree(dib);
  return 0;
}
