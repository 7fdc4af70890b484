// The busy indicator as a native X window driven entirely by the wait
// thread over an X connection of its own: it keeps animating while the GUI
// thread is blocked, which is the only time the indicator is wanted.
//
// The window is override-redirect (no window manager frame, never
// activated, above the other windows), 80 % opaque where a compositor
// honours the opacity hint, shows the wait cursor and takes the shape of
// the mask picture (X shape extension). It selects no pointer events, so a
// click on it reaches nothing.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>

struct xcb_connection_t;

struct X11IndicatorPlace {
  QRect geometry;            // screen rectangle of the window
  uint32_t ownerWindow = 0;  // X window of the owner's top level, 0 for none
  QRegion shape;             // in window coordinates; empty keeps the rectangle
};

class X11WaitIndicator {
 public:
  // GUI thread: whether the application draws on an X display, and the
  // X window of a widget's top level (0 when it has none yet).
  static bool Available();
  static uint32_t TopLevelWindowOf(void* hwnd);

  // Wait thread from here on: everything below uses the own connection.
  explicit X11WaitIndicator(const X11IndicatorPlace& place);
  ~X11WaitIndicator();

  // Connects and creates the (unmapped) window; false on failure.
  bool Create();
  void SetVisible(bool visible);
  bool IsVisible() const { return m_visible; }
  // Draws a frame stretched over the window and flushes it to the server.
  void Draw(const QImage& frame);
  // Owner maximised or minimised (the window manager's state of it).
  bool OwnerOutOfView();
  // Repaints after exposure.
  void HandleEvents();

 private:
  X11WaitIndicator(const X11WaitIndicator&) = delete;
  X11WaitIndicator& operator=(const X11WaitIndicator&) = delete;

  uint32_t Atom(const char* name);
  void SetOpacity(double opacity);
  void SetWaitCursor();
  void SetShape(const QRegion& shape);

  X11IndicatorPlace m_place;
  xcb_connection_t* m_connection = nullptr;
  uint32_t m_window = 0;
  uint32_t m_gc = 0;
  uint8_t m_depth = 0;
  bool m_visible = false;
  QImage m_lastFrame;  // Format_RGB32 at the window's size
};
