// The few window calls of the camera windows that the Windows stand-in
// does not offer: cursor position, window properties, client coordinates,
// the tablet and full-screen metrics and the gesture records. Kept in a
// namespace of their own so they never clash with the stand-in.
#pragma once

#include <windows.h>

#define WM_GESTURENOTIFY 0x011Au
#define WM_LBUTTONDOWN 0x0201u
#define WM_TABLET_QUERYSYSTEMGESTURESTATUS 0x02CCu
#define MK_LBUTTON 0x0001u
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_TABLETPC 86

#define GID_ZOOM 3u
#define GID_PAN 4u
#define GID_ROTATE 5u
#define GID_TWOFINGERTAP 6u
#define GC_PAN 0x1u
#define GC_PAN_WITH_SINGLE_FINGER_VERTICALLY 0x2u
#define GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY 0x4u
#define GC_PAN_WITH_GUTTER 0x8u
#define GC_PAN_WITH_INERTIA 0x10u

namespace winx {

struct POINTS {
  SHORT x;
  SHORT y;
};

// What WM_GESTURENOTIFY's lParam points to.
struct GESTURENOTIFYSTRUCT {
  UINT cbSize;
  DWORD dwFlags;
  HWND hwndTarget;
  POINTS ptsLocation;
  DWORD dwInstanceID;
};

struct GESTURECONFIG {
  DWORD dwID;
  DWORD dwWant;
  DWORD dwBlock;
};
static_assert(sizeof(GESTURECONFIG) == 12, "GESTURECONFIG is 12 bytes");

typedef BOOL (*SetGestureConfigFn)(HWND window, DWORD reserved, UINT count, GESTURECONFIG* config,
                                   UINT size);
typedef BOOL (*GetGestureInfoFn)(LPARAM handle, void* info);
typedef BOOL (*CloseGestureInfoHandleFn)(LPARAM handle);

inline LPARAM makeLParam(int low, int high) {
  return static_cast<LPARAM>((static_cast<DWORD>(high & 0xffff) << 16) | (low & 0xffff));
}

// Global cursor position.
BOOL GetCursorPos(POINT* point);
// Screen to client coordinates of a window of this process.
BOOL ScreenToClient(HWND window, POINT* point);
// A named value kept with a window of this process.
BOOL SetPropW(HWND window, LPCWSTR name, HANDLE value);
HANDLE GetPropW(HWND window, LPCWSTR name);
// SM_TABLETPC (0 unless a test says otherwise), SM_CXFULLSCREEN and
// SM_CYFULLSCREEN (the primary screen's available area); every other index
// goes to the stand-in.
int GetSystemMetrics(int index);
// Test hook: what SM_TABLETPC answers.
void setTabletPc(bool tablet);

}  // namespace winx
