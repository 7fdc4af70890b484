#ifndef PAVISK_GESTUREINFO_H
#define PAVISK_GESTUREINFO_H

#include <windows.h>

namespace pavisk {

// The gesture record that GetGestureInfo fills (fields in the system's order).
struct GestureInfo {
  UINT cbSize;
  DWORD dwFlags;
  DWORD dwID;
  HWND hwndTarget;
  SHORT ptsLocationX;
  SHORT ptsLocationY;
  DWORD dwInstanceID;
  DWORD dwSequenceID;
  ULONGLONG ullArguments;
  UINT cbExtraArgs;
};

// Size value the caller puts into cbSize.
constexpr UINT kGestureInfoSize = 48;
// Gesture identifier of the end of a gesture.
constexpr DWORD kGestureEnd = 2;

typedef BOOL (*GetGestureInfoFn)(LPARAM gestureInfoHandle, GestureInfo* info);

}  // namespace pavisk

#endif
