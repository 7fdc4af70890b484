/*
 * Drives the busy indicator as an override-redirect X window over an xcb connection of its own,
 * separate from Qt's. Create connects and makes the unmapped window, then sets its title, opacity
 * hint, wait cursor and shape. The animation loop then calls SetVisible, HandleEvents and Draw;
 * OwnerOutOfView reads the owner's window-manager state. Draw caches the last frame so an exposure
 * can repaint without a new one. The destructor releases the window and graphics context and
 * disconnects.
 */
#include "WaitWindowX11.h"

#include <windows.h>

#include <QGuiApplication>
#include <QWidget>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint16_t kWatchGlyph = 150;  // the wait cursor of the standard cursor font

// xcb replies are malloc'd and must be released with free; a null reply, as on an error, is
// allowed.
template <typename Reply>
struct Freed {
  Reply* reply;
  explicit Freed(Reply* r) : reply(r) {}
  ~Freed() { std::free(reply); }
  Reply* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};

}  // namespace

bool X11WaitIndicator::Available() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

uint32_t X11WaitIndicator::TopLevelWindowOf(void* hwnd) {
  // internalWinId is 0 while the top level has no native window yet.
  QWidget* widget = hwnd ? win32::widgetOf(static_cast<HWND>(hwnd)) : nullptr;
  return widget ? static_cast<uint32_t>(widget->window()->internalWinId()) : 0;
}

X11WaitIndicator::X11WaitIndicator(const X11IndicatorPlace& place) : m_place(place) {}

X11WaitIndicator::~X11WaitIndicator() {
  // xcb_connect returns a connection object even on failure, so it is disconnected whenever Create
  // ran.
  if (!m_connection) return;
  if (m_window) xcb_destroy_window(m_connection, m_window);
  if (m_gc) xcb_free_gc(m_connection, m_gc);
  xcb_flush(m_connection);
  xcb_disconnect(m_connection);
}

bool X11WaitIndicator::Create() {
  m_connection = xcb_connect(nullptr, nullptr);
  // A null display name uses DISPLAY; the window goes on the first screen of the setup.
  if (xcb_connection_has_error(m_connection)) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
  // An empty geometry, when no frame size was measured, makes no window.
  if (!screen || m_place.geometry.isEmpty()) return false;
  m_depth = screen->root_depth;
  m_window = xcb_generate_id(m_connection);
  const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
  // Values follow the mask's bit order: no background pixmap (the server does not clear the
  // window), override-redirect on, only exposure events.
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1, XCB_EVENT_MASK_EXPOSURE};
  const QRect& g = m_place.geometry;
  xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root,
                    static_cast<int16_t>(g.x()), static_cast<int16_t>(g.y()),
                    static_cast<uint16_t>(g.width()), static_cast<uint16_t>(g.height()), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values);
  const char title[] = "Orv WaitWindow";
  // The length leaves out the terminating zero.
  xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME,
                      XCB_ATOM_STRING, 8, sizeof(title) - 1, title);
  m_gc = xcb_generate_id(m_connection);
  xcb_create_gc(m_connection, m_gc, m_window, 0, nullptr);
  SetOpacity(204.0 / 255.0);
  SetWaitCursor();
  SetShape(m_place.shape);
  xcb_flush(m_connection);
  // Errors of single requests arrive later; this catches only a broken connection.
  return !xcb_connection_has_error(m_connection);
}

// Each call is a server round trip; failure yields XCB_ATOM_NONE.
uint32_t X11WaitIndicator::Atom(const char* name) {
  Freed<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      m_connection,
      xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
}

void X11WaitIndicator::SetOpacity(double opacity) {
  // The hint scales 0 to 0xffffffff; 204/255 is 0.8, giving 0xcccccccc.
  const uint32_t value = static_cast<uint32_t>(opacity * 0xffffffffu);
  xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, Atom("_NET_WM_WINDOW_OPACITY"),
                      XCB_ATOM_CARDINAL, 32, 1, &value);
}

void X11WaitIndicator::SetWaitCursor() {
  const xcb_font_t font = xcb_generate_id(m_connection);
  const char name[] = "cursor";
  xcb_open_font(m_connection, font, sizeof(name) - 1, name);
  const xcb_cursor_t cursor = xcb_generate_id(m_connection);
  // The mask is the next glyph of the cursor font; the foreground is black and the background
  // white.
  xcb_create_glyph_cursor(m_connection, cursor, font, font, kWatchGlyph, kWatchGlyph + 1, 0, 0, 0,
                          0xffff, 0xffff, 0xffff);
  xcb_change_window_attributes(m_connection, m_window, XCB_CW_CURSOR, &cursor);
  // The server keeps the cursor while the window uses it, so both are released at once.
  xcb_free_cursor(m_connection, cursor);
  xcb_close_font(m_connection, font);
}

void X11WaitIndicator::SetShape(const QRegion& shape) {
  if (shape.isEmpty()) return;
  const xcb_query_extension_reply_t* extension =
      xcb_get_extension_data(m_connection, &xcb_shape_id);
  // Without the shape extension the window stays rectangular.
  if (!extension || !extension->present) return;
  std::vector<xcb_rectangle_t> rectangles;
  for (const QRect& r : shape)
    rectangles.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                          static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
  xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                       XCB_CLIP_ORDERING_UNSORTED, m_window, 0, 0,
                       static_cast<uint32_t>(rectangles.size()), rectangles.data());
}

void X11WaitIndicator::SetVisible(bool visible) {
  if (visible == m_visible) return;
  m_visible = visible;
  if (visible) {
    xcb_map_window(m_connection, m_window);
    // Mapping also restacks it above its siblings.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  } else {
    xcb_unmap_window(m_connection, m_window);
  }
  xcb_flush(m_connection);
}

void X11WaitIndicator::Draw(const QImage& frame) {
  const QSize size = m_place.geometry.size();
  if (!frame.isNull()) {
    // The frame is stretched to the window size only when it differs, then cached as RGB32.
    m_lastFrame =
        (frame.size() == size ? frame : frame.scaled(size)).convertToFormat(QImage::Format_RGB32);
  }
  // Skipped before any frame, while hidden, or when the root depth cannot take 32-bit pixels.
  if (m_lastFrame.isNull() || !m_visible || (m_depth != 24 && m_depth != 32)) return;
  // 32 bits a pixel in the server's order (little-endian BGRX), as the
  // RGB32 image lies in memory on this machine.
  xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc,
                static_cast<uint16_t>(size.width()), static_cast<uint16_t>(size.height()), 0, 0, 0,
                m_depth, static_cast<uint32_t>(m_lastFrame.sizeInBytes()), m_lastFrame.constBits());
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  // Restacking every frame keeps other windows from covering it.
  xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_flush(m_connection);
}

bool X11WaitIndicator::OwnerOutOfView() {
  if (!m_place.ownerWindow) return false;
  const uint32_t stateAtom = Atom("_NET_WM_STATE");
  Freed<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      m_connection,
      xcb_get_property(m_connection, 0, m_place.ownerWindow, stateAtom, XCB_ATOM_ATOM, 0, 32),
      nullptr));
  // A missing property or an unexpected format counts as in view.
  if (!reply || reply->format != 32) return false;
  const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.reply));
  // The value length is in bytes, 4 per atom; at most 32 atoms are requested.
  const int count = xcb_get_property_value_length(reply.reply) / 4;
  const uint32_t hidden = Atom("_NET_WM_STATE_HIDDEN");
  const uint32_t vertical = Atom("_NET_WM_STATE_MAXIMIZED_VERT");
  const uint32_t horizontal = Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  bool maxVertical = false, maxHorizontal = false;
  for (int i = 0; i < count; ++i) {
    // Hidden is enough at once; maximised needs both the vertical and the horizontal state.
    if (states[i] == hidden) return true;
    maxVertical = maxVertical || states[i] == vertical;
    maxHorizontal = maxHorizontal || states[i] == horizontal;
  }
  return maxVertical && maxHorizontal;
}

void X11WaitIndicator::HandleEvents() {
  bool exposed = false;
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
    // The high bit marks events sent by SendEvent and is masked off.
    if ((event->response_type & 0x7f) == XCB_EXPOSE) exposed = true;
    std::free(event);
  }
  // Any number of exposures gives one redraw of the cached frame.
  if (exposed) Draw(QImage());
}
