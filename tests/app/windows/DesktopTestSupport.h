// Helpers of the window tests that run on a real X display (Xvfb, with or
// without a window manager): stacking, server-side positions, typing, the
// screen's size and work area.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>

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

// The child of the root window that holds a window: the window manager's
// frame of a client window, or the window itself when nothing framed it.
inline xcb_window_t RootChildHolding(xcb_window_t window) {
  xcb_connection_t* connection = QX11Info::connection();
  for (;;) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree) return XCB_WINDOW_NONE;
    const xcb_window_t parent = tree->parent;
    const xcb_window_t root = tree->root;
    std::free(tree);
    if (parent == root || parent == XCB_WINDOW_NONE) return window;
    window = parent;
  }
}

// Where the X server stacks the widget's window among the root's children
// (0 is the lowest), as the server has it, whatever Qt or the window
// manager's own lists say; -1 when it is not there.
inline int ServerStackingIndex(QWidget* widget) {
  xcb_connection_t* connection = QX11Info::connection();
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
      connection, xcb_query_tree(connection, QX11Info::appRootWindow()), nullptr);
  if (!tree) return -1;
  const xcb_window_t holder = RootChildHolding(xcb_window_t(widget->winId()));
  const xcb_window_t* children = xcb_query_tree_children(tree);
  int index = -1;
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
    if (children[i] == holder) index = i;
  std::free(tree);
  return index;
}

// Waits until the window manager has handled every request this program
// sent before the call: it is asked for the frame of a window never mapped
// and answers in its turn, after the earlier ones.
inline bool WindowManagerCaughtUp() {
  xcb_connection_t* connection = QX11Info::connection();
  const auto atom = [connection](const QByteArray& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
        nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
  };
  const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
  const xcb_window_t probe = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, QX11Info::appRootWindow(), 0, 0, 10,
                    10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_client_message_event_t request = {};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = probe;
  request.type = atom("_NET_REQUEST_FRAME_EXTENTS");
  xcb_send_event(connection, 0, QX11Info::appRootWindow(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(connection);
  const bool answered = QTest::qWaitFor(
      [&] {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4),
            nullptr);
        const bool set = reply && xcb_get_property_value_length(reply) > 0;
        std::free(reply);
        return set;
      },
      testsupport::kEventWaitMs);
  xcb_destroy_window(connection, probe);
  xcb_flush(connection);
  return answered;
}

// Runs xrandr on the display; whether it succeeded.
inline bool Xrandr(const QStringList& arguments, QByteArray* out = nullptr) {
  QProcess xrandr;
  xrandr.start(QStringLiteral("xrandr"), arguments);
  if (!xrandr.waitForFinished(testsupport::kEventWaitMs)) return false;
  if (out) *out = xrandr.readAllStandardOutput();
  return xrandr.exitStatus() == QProcess::NormalExit && xrandr.exitCode() == 0;
}

// The RandR outputs whose line in xrandr's list holds state (" connected",
// or "connected" for every output, plugged in or not), in its order.
inline QStringList XrandrOutputs(const char* state) {
  QByteArray query;
  QStringList outputs;
  if (!Xrandr({QStringLiteral("--query")}, &query)) return outputs;
  for (const QByteArray& line : query.split('\n'))
    if (line.contains(state) && !line.startsWith(' '))
      outputs << QString::fromLatin1(line.left(line.indexOf(' ')));
  return outputs;
}

// The size of the display's screen, changed through RandR as a change of
// resolution or a turn of the screen changes it (xrandr, with a mode of
// that size added to the output first). The display keeps the size after
// the call; Set it back before the test ends.
class ScreenSize {
 public:
  static bool Set(const QSize& size) {
    const QString output = OutputName();
    if (output.isEmpty()) return false;
    const QString mode = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    if (!Xrandr({QStringLiteral("--output"), output, QStringLiteral("--mode"), mode})) {
      const int w = size.width();
      const int h = size.height();
      QStringList line{QStringLiteral("--newmode"), mode, QString::number(60.0 * w * h / 1e6)};
      for (int value : {w, w + 8, w + 16, w + 24, h, h + 1, h + 2, h + 3})
        line << QString::number(value);
      Xrandr(line);
      if (!Xrandr({QStringLiteral("--addmode"), output, mode}) ||
          !Xrandr({QStringLiteral("--output"), output, QStringLiteral("--mode"), mode}))
        return false;
    }
    if (!QTest::qWaitFor(
            [size] { return QGuiApplication::primaryScreen()->geometry().size() == size; },
            testsupport::kEventWaitMs))
      return false;
    HandleEventsSentSoFar();
    return true;
  }

  // Handles every event the X server sent before this call (a change of
  // the screen comes as several, the last ones after the new size), and
  // what the program posted on them.
  static void HandleEventsSentSoFar() {
    xcb_connection_t* connection = QX11Info::connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

 private:
  static QString OutputName() { return XrandrOutputs(" connected").value(0); }
};

// A second monitor to the right of the first, switched on and off through
// RandR as plugging it in and out does (xrandr, on an X server whose
// outputs are monitors: tests/run-isolated --two-screens). Qt sees it as a
// screen of its own while it is on.
class SecondScreen {
 public:
  static bool SwitchOn(const QSize& size) {
    const QString first = XrandrOutputs(" connected").value(0);
    const QString second = SecondOutput();
    if (first.isEmpty() || second.isEmpty()) return false;
    const QString mode = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    Xrandr({QStringLiteral("--addmode"), second, mode});  // already there the next time
    if (!Xrandr({QStringLiteral("--output"), second, QStringLiteral("--mode"), mode,
                 QStringLiteral("--right-of"), first}))
      return false;
    return QTest::qWaitFor([] { return QGuiApplication::screens().size() == 2; },
                           testsupport::kEventWaitMs);
  }

  static bool SwitchOff() {
    const QString second = SecondOutput();
    if (second.isEmpty() || !Xrandr({QStringLiteral("--output"), second, QStringLiteral("--off")}))
      return false;
    return QTest::qWaitFor([] { return QGuiApplication::screens().size() == 1; },
                           testsupport::kEventWaitMs);
  }

  // Qt's screen of the second monitor; null while it is off.
  static QScreen* Screen() {
    for (QScreen* screen : QGuiApplication::screens())
      if (screen != QGuiApplication::primaryScreen()) return screen;
    return nullptr;
  }

 private:
  // The output after the primary one: its monitor, plugged in or not.
  static QString SecondOutput() {
    const QString first = XrandrOutputs(" connected").value(0);
    for (const QString& output : XrandrOutputs("connected"))
      if (output != first) return output;
    return QString();
  }
};

// A docked panel along the screen's right edge that reserves width pixels
// there: the work area the window manager gives out narrows by that much.
class RightEdgePanel {
 public:
  explicit RightEdgePanel(int width) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    m_panel.setWindowFlags(Qt::FramelessWindowHint);
    m_panel.setGeometry(screen.right() + 1 - width, screen.top(), width, screen.height());
    xcb_connection_t* connection = QX11Info::connection();
    const xcb_window_t window = xcb_window_t(m_panel.winId());
    const xcb_atom_t dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom, then the start and end of each.
    const uint32_t strut[12] = {
        0, uint32_t(width), 0, 0, 0, 0, uint32_t(screen.top()), uint32_t(screen.bottom()), 0, 0, 0,
        0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_flush(connection);
    m_panel.show();
  }

 private:
  static xcb_atom_t Atom(const char* name) {
    xcb_connection_t* connection = QX11Info::connection();
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  }

  QWidget m_panel;
};

// The visible top-level windows of a class.
inline QList<QWidget*> VisibleWindows(const char* className) {
  QList<QWidget*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->inherits(className) && widget->isVisible()) windows << widget;
  return windows;
}

// Calls act with the first visible window of className, from the event
// loop of the modal window that shows it. act must close that window.
inline void WhenShown(QObject* context, const char* className, std::function<void(QWidget*)> act) {
  auto* watch = new QTimer(context);
  watch->setInterval(20);
  QObject::connect(watch, &QTimer::timeout, context, [watch, className, act] {
    const QList<QWidget*> windows = VisibleWindows(className);
    if (windows.isEmpty()) return;
    watch->stop();
    watch->deleteLater();
    act(windows.first());
  });
  watch->start();
}

inline QString Describe(const QRect& rect) {
  return QStringLiteral("%1,%2 %3x%4")
      .arg(rect.x())
      .arg(rect.y())
      .arg(rect.width())
      .arg(rect.height());
}

// Where the X server shows a widget, in root coordinates.
inline QRect ServerRect(QWidget* widget) {
  return QRect(ServerPositionOf(widget, QPoint(0, 0)), widget->size());
}

// What a mask is to cover: its parent, a window with its frame or a widget
// inside one, on the screen.
inline QRect CoveredBy(QWidget* mask) {
  QWidget* covered = mask->parentWidget();
  if (covered->isWindow()) return covered->frameGeometry();
  return QRect(covered->mapToGlobal(QPoint(0, 0)), covered->size());
}

// Waits until check finds nothing wrong: an empty string, or what check
// found wrong last when the wait ran out.
inline QString WaitUntilSound(const std::function<QString()>& check) {
  QString failure;
  const bool sound = QTest::qWaitFor(
      [&] {
        failure = check();
        return failure.isEmpty();
      },
      testsupport::kEventWaitMs);
  return sound ? QString() : failure;
}
