// The busy indicator shown over a window while a long operation runs on the
// GUI thread: a frameless, non-activating top-most window animated from the
// numbered pictures of the "WaitImage" folder by a wait thread of its own.
//
// Objects nest: the first live object starts the indicator, the last one to
// go stops it. Each run has its own stop token, so a wait thread that ends
// late can never be revived by a later run. Construct and destroy on the GUI
// thread.
#pragma once

#include <windows.h>

class CWaitWindow {
 public:
  explicit CWaitWindow(HWND owner);
  ~CWaitWindow();

  // Live objects.
  static int NestingCount();
  // Wait threads that have not ended yet, of every run.
  static int LiveThreadCount();
  // Exit code of the last wait thread that ended (-1 before the first).
  static int LastExitCode();
  // Whether the indicator window of the current run is visible.
  static bool IsIndicatorVisible();
  // Frames shown so far by the current run's window (tests).
  static int FramesShown();
  // Test hook: the wait thread sleeps this long before it starts working.
  static void SetThreadStartDelay(int milliseconds);

 private:
  CWaitWindow(const CWaitWindow&) = delete;
  CWaitWindow& operator=(const CWaitWindow&) = delete;
};

// Body of the wait thread; param is the run it belongs to. Returns 10 for a
// null run, 1 without a window (or on WM_QUIT), 3 when stopped before the
// loop, 8 when stopped while animating.
DWORD OrvWaitWndThreadProc(void* param);
