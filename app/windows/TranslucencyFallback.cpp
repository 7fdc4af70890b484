/*
 * Installs an application-wide event filter, on X displays without a compositor, that cuts every
 * translucent top-level window to the mask of what it paints. Paint, show, resize and
 * update-request events on any widget of such a window queue that window. One zero-timer pass per
 * batch then renders each queued visible window offscreen, turns its alpha into a bitmap and sets
 * that bitmap as the mask. The m_shaping flag keeps the events caused by the shaping itself from
 * queueing again. A separate helper orders the program's visible windows by the X stacking order.
 */
#include "TranslucencyFallback.h"

#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Pixels with less alpha than this are cut away; the rest is shown solid.
const int kOpaqueAlpha = 128;

// Only top-level windows with a translucent background are shaped; child widgets count through
// their window.
bool IsTranslucentWindow(const QWidget* widget) {
  return widget->isWindow() && widget->testAttribute(Qt::WA_TranslucentBackground);
}

}  // namespace

TranslucencyFallback::TranslucencyFallback(QObject* parent) : QObject(parent) {}

bool TranslucencyFallback::Needed() {
  // Checked once, at install: the filter does not look again, so a compositor started later leaves
  // it running.
  return QX11Info::isPlatformX11() && !QX11Info::isCompositingManagerRunning();
}

void TranslucencyFallback::InstallIfNeeded() {
  if (!Needed() || !qApp) return;
  // The filter is parented to qApp, so it lives as long as the application.
  qApp->installEventFilter(new TranslucencyFallback(qApp));
}

namespace {

// The root's child windows in stacking order, the lowest first.
QList<WId> StackedRootChildren() {
  QList<WId> stack;
  xcb_connection_t* connection = QX11Info::connection();
  if (!connection) return stack;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
      connection, xcb_query_tree(connection, QX11Info::appRootWindow()), nullptr);
  if (!tree) return stack;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  // A tree query lists the root's children from bottom to top, so the list is already in stacking
  // order. The xcb reply is allocated with malloc, hence free.
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) stack << children[i];
  std::free(tree);
  return stack;
}

// The child of the root that holds the window: the window itself without a
// window manager, the manager's frame around it with one.
WId RootChildOf(WId window) {
  xcb_connection_t* connection = QX11Info::connection();
  const xcb_window_t root = QX11Info::appRootWindow();
  xcb_window_t current = xcb_window_t(window);
  // Walks up the parents to the window just below the root. If a query fails, it returns the
  // original window unchanged.
  forever {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr);
    if (!tree) return window;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (parent == root || parent == XCB_WINDOW_NONE) return current;
    current = parent;
  }
}

}  // namespace

QList<QWidget*> TranslucencyFallback::VisibleWindowsBottomToTop(QWidget* lowestGuess) {
  QList<QWidget*> windows;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) windows << window;
  if (!QX11Info::isPlatformX11()) {
    // Off X, only the guess is moved to the front; the rest keep their topLevelWidgets order.
    if (windows.removeOne(lowestGuess)) windows.prepend(lowestGuess);
    return windows;
  }
  const QList<WId> stack = StackedRootChildren();
  QHash<QWidget*, int> level;
  for (QWidget* window : windows)
    level.insert(window, stack.indexOf(RootChildOf(window->internalWinId())));
  std::stable_sort(windows.begin(), windows.end(),
                   [&level](QWidget* a, QWidget* b) { return level.value(a) < level.value(b); });
  return windows;
}

QRegion TranslucencyFallback::PaintedRegion(QWidget* widget) {
  if (!widget || widget->size().isEmpty()) return QRegion();
  // Rendered with IgnoreMask onto an image cleared to transparent, so the current mask does not
  // clip what is measured and the shape can grow back.
  QImage painted(widget->size(), QImage::Format_ARGB32_Premultiplied);
  painted.fill(Qt::transparent);
  widget->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
  // Every pixel starts at index 0, cut away; the loop below sets index 1 on the pixels kept.
  QImage shape(painted.size(), QImage::Format_MonoLSB);
  shape.setColorCount(2);
  shape.setColor(0, qRgb(255, 255, 255));
  shape.setColor(1, qRgb(0, 0, 0));
  shape.fill(0);
  for (int y = 0; y < painted.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
    // With kOpaqueAlpha at 128, a pixel of alpha 128 is kept and one of alpha 127 is cut away.
    for (int x = 0; x < painted.width(); ++x)
      if (qAlpha(line[x]) >= kOpaqueAlpha) shape.setPixel(x, y, 1);
  }
  return QRegion(QBitmap::fromImage(shape));
}

void TranslucencyFallback::ShapeToPainting(QWidget* widget) {
  const QRegion painted = PaintedRegion(widget);
  // An empty mask would mean "no mask" and show the window whole.
  const QRegion shape = painted.isEmpty() ? QRegion(0, 0, 1, 1) : painted;
  if (widget->mask() != shape) widget->setMask(shape);
}

QWidget* TranslucencyFallback::TranslucentWindowOf(QWidget* widget) {
  QWidget* window = widget->window();
  return IsTranslucentWindow(window) ? window : nullptr;
}

bool TranslucencyFallback::eventFilter(QObject* watched, QEvent* event) {
  // While ShapePending runs, the render and mask events it causes are ignored. The filter never
  // consumes an event.
  if (m_shaping || !watched->isWidgetType()) return false;
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::UpdateRequest:
    case QEvent::Paint:
      if (QWidget* window = TranslucentWindowOf(static_cast<QWidget*>(watched)))
        ScheduleShape(window);
      break;
    default:
      break;
  }
  return false;
}

void TranslucencyFallback::ScheduleShape(QWidget* window) {
  // The single-shot timer is armed only when the set goes from empty to non-empty, so a burst of
  // events yields one shaping pass on the next turn of the event loop.
  if (m_pending.isEmpty()) QTimer::singleShot(0, this, &TranslucencyFallback::ShapePending);
  if (!m_pending.contains(window)) {
    m_pending.insert(window);
    // A window destroyed while queued is removed from the set, so ShapePending is never handed a
    // deleted widget.
    connect(window, &QObject::destroyed, this, [this, window] { m_pending.remove(window); });
  }
}

void TranslucencyFallback::ShapePending() {
  // The set is copied and cleared before the pass, so the next event after it arms a new timer.
  const QSet<QWidget*> windows = m_pending;
  m_pending.clear();
  m_shaping = true;
  for (QWidget* window : windows) {
    // The window's destroyed connection goes with its place in the set. A hidden window is skipped
    // and is shaped again once a show or paint queues it.
    disconnect(window, &QObject::destroyed, this, nullptr);
    if (window->isVisible()) ShapeToPainting(window);
  }
  m_shaping = false;
}
