/*
 * Gives a widget's native window the touch-gesture settings, calling the gesture functions through
 * pointers looked up at run time so the widget still builds and runs where the system lacks them.
 */
#include "GestureWidget.h"

GestureWidget::GestureWidget(QWidget* parent, Qt::WindowFlags flags)
  : win32::MessageWidget<QWidget>(parent, flags) {}

GestureWidget::~GestureWidget() {
  if (m_user32) FreeLibrary(m_user32);
}

bool GestureWidget::ConfigureGestures(HWND window) {
  if (!window) return false;
  // The library is loaded once per widget and reused by later calls; the lookups below run again
  // on each call, and all three functions must be found before anything is set.
  if (!m_user32) m_user32 = LoadLibraryW(u"user32.dll");
  HMODULE user32 = m_user32;
  if (!user32) return false;
  m_getGestureInfo =
      reinterpret_cast<winx::GetGestureInfoFn>(GetProcAddress(user32, "GetGestureInfo"));
  if (!m_getGestureInfo) return false;
  m_setGestureConfig =
      reinterpret_cast<winx::SetGestureConfigFn>(GetProcAddress(user32, "SetGestureConfig"));
  if (!m_setGestureConfig) return false;
  m_closeGestureInfoHandle = reinterpret_cast<winx::CloseGestureInfoHandleFn>(
      GetProcAddress(user32, "CloseGestureInfoHandle"));
  if (!m_closeGestureInfoHandle) return false;

  winx::GESTURECONFIG settings[] = {
      {GID_PAN, GC_PAN,
       GC_PAN_WITH_SINGLE_FINGER_VERTICALLY | GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY |
           GC_PAN_WITH_GUTTER | GC_PAN_WITH_INERTIA},
      {GID_ZOOM, 1, 0},
      {GID_ROTATE, 1, 0},
      {GID_TWOFINGERTAP, 1, 0},
  };
  // Each setting goes in its own call with a count of one; a refusal ends the loop and leaves the
  // settings made before it in place.
  for (winx::GESTURECONFIG& setting : settings)
    if (!m_setGestureConfig(window, 0, 1, &setting, sizeof(winx::GESTURECONFIG))) return false;
  return true;
}
