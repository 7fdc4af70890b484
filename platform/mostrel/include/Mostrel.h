// Video information library: frame size, display aspect ratio, duration and
// a thumbnail of a video file or network URL.
//
// The library is loaded by name at run time; users look the entry points up
// and call them through the pointer types below. Every entry point may be
// called from any thread; reads on different threads run independently.
#pragma once

#include <windows.h>

#include <cstddef>

// The record filled by MIGetMediaObjectBasicInfo2. The caller zero-fills it
// and sets cbSize to its size (28) before the call.
struct MIMediaBasicInfo {
  DWORD cbSize;
  LONG width;  // frame size in pixels, turned as players show it
  LONG height;
  LONG aspectRatioX;  // display aspect ratio, reduced (16 : 9), turned alike
  LONG aspectRatioY;
  LONG duration;   // milliseconds
  LONG frameRate;  // frames per 1000 seconds (29970 for 29.97 fps); 0 unknown
};
static_assert(sizeof(MIMediaBasicInfo) == 28, "MIMediaBasicInfo is 28 bytes");
static_assert(offsetof(MIMediaBasicInfo, width) == 4, "width at 4");
static_assert(offsetof(MIMediaBasicInfo, aspectRatioX) == 12, "aspect X at 12");
static_assert(offsetof(MIMediaBasicInfo, duration) == 20, "duration at 20");
static_assert(offsetof(MIMediaBasicInfo, frameRate) == 24, "last value at 24");

// Asked between blocking steps of a read on the thread that installed it;
// non-zero abandons the read (status E_ABORT).
typedef int (*MIInterruptCallback)(void* opaque);

extern "C" {

// Process-wide set-up of the network layer; counted, result S_OK.
HRESULT VideoPlugin_Initialize();
HRESULT VideoPlugin_UnInitialize();

// Reads the video at path (zero-terminated UTF-16 file path or URL) into
// info and returns a new packed DIB (40-byte header, 24 bits, bottom-up, no
// colour table, biSizeImage set) of its first picture fitted into the
// width x height box with the display aspect kept, turned by the stream's
// display rotation, and never enlarged; a box
// with a side of 0 or less keeps the display size. The caller frees the DIB
// with MIFreeRawImage (or GlobalFree).
//
// status (may be null) receives S_OK with a DIB; otherwise null is returned
// and status receives E_POINTER / E_INVALIDARG (bad arguments, info->cbSize
// below 28), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), E_ABORT (the
// interrupt callback asked to stop), or E_FAIL (not a video, no decodable
// picture, a local path that is no regular file). The values of info are filled as far as they
// could be read, also when no picture came out.
HGLOBAL MIGetMediaObjectBasicInfo2(LPCWSTR path, MIMediaBasicInfo* info, int width, int height,
                                   HRESULT* status);

// Frees a DIB returned by MIGetMediaObjectBasicInfo2; null is ignored.
void MIFreeRawImage(HGLOBAL image);

// Installs (or with null removes) the calling thread's interrupt callback,
// asked during every later read of that thread.
void MISetInterruptCallback(MIInterruptCallback callback, void* opaque);

}  // extern "C"

typedef HRESULT (*VideoPluginInitializeFn)();
typedef HRESULT (*VideoPluginUnInitializeFn)();
typedef HGLOBAL (*MIGetMediaObjectBasicInfo2Fn)(LPCWSTR, MIMediaBasicInfo*, int, int, HRESULT*);
typedef void (*MIFreeRawImageFn)(HGLOBAL);
typedef void (*MISetInterruptCallbackFn)(MIInterruptCallback, void*);
