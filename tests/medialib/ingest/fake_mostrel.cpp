// A scripted stand-in of the video information library for the reader's
// tests: counts its set-up calls and answers every read with fixed values.
// Built twice: complete, and (FAKE_MOSTREL_PARTIAL) without MIFreeRawImage.
#include <windows.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic_int g_initialized{0};
std::atomic_int g_uninitialized{0};
std::atomic_int g_freed{0};
std::atomic_int g_returnDib{1};
std::atomic<HRESULT> g_status{S_OK};

struct Record {
  DWORD cbSize;
  LONG values[6];
};

// A 10 x 10 DIB whose header claims 1000 pixel bytes (and has them).
HGLOBAL makeDib() {
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 1000);
  BYTE* bytes = static_cast<BYTE*>(GlobalLock(dib));
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = 10;
  header.biHeight = 10;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = 1000;
  std::memcpy(bytes, &header, sizeof header);
  std::memset(bytes + 40, 0x5A, 1000);
  GlobalUnlock(dib);
  return dib;
}

}  // namespace

extern "C" {

HRESULT VideoPlugin_Initialize() {
  ++g_initialized;
  return S_OK;
}

HRESULT VideoPlugin_UnInitialize() {
  ++g_uninitialized;
  return S_OK;
}

HGLOBAL MIGetMediaObjectBasicInfo2(LPCWSTR, Record* info, int, int, HRESULT* status) {
  const LONG values[6] = {640, 480, 4, 3, 12345, 25000};
  std::memcpy(info->values, values, sizeof values);
  *status = g_status;
  return g_returnDib ? makeDib() : nullptr;
}

#ifndef FAKE_MOSTREL_PARTIAL
void MIFreeRawImage(HGLOBAL image) {
  ++g_freed;
  if (image) GlobalFree(image);
}
#endif

// Test controls.
void FakeMostrel_Configure(int returnDib, HRESULT status) {
  g_returnDib = returnDib;
  g_status = status;
}

void FakeMostrel_Counts(int* initialized, int* uninitialized, int* freed) {
  *initialized = g_initialized;
  *uninitialized = g_uninitialized;
  *freed = g_freed;
}

}  // extern "C"
