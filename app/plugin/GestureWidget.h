// A widget whose native window gets the touch-gesture configuration:
// two-finger pan (single-finger pan, gutter and inertia blocked), zoom,
// rotate and two-finger tap. Without the system's gesture functions
// nothing is configured and the widget works as usual.
#pragma once

#include "WinExtras.h"

#include <windows.h>

#include <QWidget>

class GestureWidget : public win32::MessageWidget<QWidget> {
  Q_OBJECT

 public:
  explicit GestureWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  ~GestureWidget() override;

  // Looks the gesture functions up in "user32.dll" and applies the
  // configuration to window; false when a function is missing, the window
  // is null or the system refuses a setting.
  bool ConfigureGestures(HWND window);

 private:
  HMODULE m_user32 = nullptr;  // holds the functions below; freed with the widget
  winx::GetGestureInfoFn m_getGestureInfo = nullptr;
  winx::SetGestureConfigFn m_setGestureConfig = nullptr;
  winx::CloseGestureInfoHandleFn m_closeGestureInfoHandle = nullptr;
};
