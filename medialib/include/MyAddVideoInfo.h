// What a caller already knows of a video it adds to the library.
#pragma once

#include <windows.h>

// Filled by the caller, who keeps ownership of the structure and its DIB.
struct MyAddVideoInfo {
  int resolutionX;
  int resolutionY;
  int aspectRatioX;
  int aspectRatioY;
  int duration;          // milliseconds
  HGLOBAL thumbnailDib;  // packed DIB (40-byte header, no colour table) or null
};
