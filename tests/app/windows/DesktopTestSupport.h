// Helpers of the window tests that run on a real X display (Xvfb, with or
// without a window manager): stacking, server-side positions, typing.
#pragma once

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QWidget>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

#include "event_wait.h"

// The client windows in the window manager's stacking order, the lowest
// first; empty without a window manager.
inline QList<WId> ClientStacking() {
  QList<WId> stack;
  xcb_connection_t* connection = QX11Info::connection();
  const QByteArray name("_NET_CLIENT_LIST_STACKING");
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
  if (!atom) return stack;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, QX11Info::appRootWindow(), atom->atom,
                                              XCB_ATOM_WINDOW, 0, 4096),
                             nullptr);
  std::free(atom);
  if (!reply) return stack;
  const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
  const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_window_t));
  for (int i = 0; i < count; ++i) stack << windows[i];
  std::free(reply);
  return stack;
}

// Where the X server has the widget's window, in root coordinates.
inline QPoint ServerPosition(QWidget* widget) {
  xcb_connection_t* connection = QX11Info::connection();
  xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
      connection,
      xcb_translate_coordinates(connection, xcb_window_t(widget->winId()),
                                QX11Info::appRootWindow(), 0, 0),
      nullptr);
  if (!reply) return QPoint(-1, -1);
  const QPoint position(reply->dst_x, reply->dst_y);
  std::free(reply);
  return position;
}

// Types a key into whatever window has the display's input focus.
inline bool TypeKey(const char* key) {
  return QProcess::execute(QStringLiteral("xdotool"),
                           {QStringLiteral("key"), QLatin1String(key)}) == 0;
}

// Whether a window manager runs on the display (it names its check window
// on the root window).
inline bool WindowManagerRunning() {
  xcb_connection_t* connection = QX11Info::connection();
  const QByteArray name("_NET_SUPPORTING_WM_CHECK");
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
  if (!atom) return false;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, QX11Info::appRootWindow(), atom->atom, XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  std::free(atom);
  const bool running = reply && xcb_get_property_value_length(reply) > 0;
  std::free(reply);
  return running;
}

// Shown, exposed, and (under a window manager) managed: in the manager's
// client list. Waits for those events, up to ten seconds each.
inline bool WaitUntilShown(QWidget* window) {
  if (!QTest::qWaitForWindowExposed(window, testsupport::kEventWaitMs)) return false;
  if (!WindowManagerRunning()) return true;
  return QTest::qWaitFor([window] { return ClientStacking().contains(window->winId()); },
                         testsupport::kEventWaitMs);
}

// Where the X server has a point of a widget (of any depth), in root
// coordinates: the widget's window's place plus the widget's offset in it.
inline QPoint ServerPositionOf(QWidget* widget, const QPoint& point) {
  QWidget* window = widget->window();
  return ServerPosition(window) + widget->mapTo(window, point);
}

// Clicks the left button at a point of the root window, with the display's
// own pointer.
inline bool ClickAt(const QPoint& root) {
  return QProcess::execute(
             QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(root.x()),
              QString::number(root.y()), QStringLiteral("click"), QStringLiteral("1")}) == 0;
}
