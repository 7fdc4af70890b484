#include "WorkArea.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// How far point lies from rect: 0 inside it.
int DistanceTo(const QRect& rect, const QPoint& point) {
  const int dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
  const int dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
  return dx + dy;
}

// The screen a window stands on: the one under its centre, else the
// nearest. A fresh dialog centred on a window of another screen belongs
// there, though Qt still counts it to the screen it was made on; a window
// whose screen went away belongs to the nearest that is left.
QScreen* ScreenOf(QWidget* window) {
  const QPoint centre = window->frameGeometry().center();
  QScreen* nearest = nullptr;
  int nearestDistance = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    const int distance = DistanceTo(screen->geometry(), centre);
    if (!nearest || distance < nearestDistance) {
      nearest = screen;
      nearestDistance = distance;
    }
  }
  return nearest ? nearest : QGuiApplication::primaryScreen();
}

void FollowScreen(QScreen* screen, QObject* owner, const std::function<void()>& place) {
  QObject::connect(screen, &QScreen::availableGeometryChanged, owner, place);
  QObject::connect(screen, &QScreen::geometryChanged, owner, place);
}

// Calls place on the moves and resizes of the widgets it watches.
class GeometryWatch : public QObject {
 public:
  GeometryWatch(QObject* owner, std::function<void()> place)
    : QObject(owner), m_place(std::move(place)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) m_place();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_place;
};

// Keeps its window within the work area at the window's next exposure,
// then goes.
class ExposureWatch : public QObject {
 public:
  explicit ExposureWatch(QWidget* window) : QObject(window), m_window(window) {
    window->windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && m_window && watched == m_window->windowHandle() &&
        m_window->windowHandle()->isExposed()) {
      watched->removeEventFilter(this);
      KeepWithinWorkArea(m_window);
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> m_window;
};

}  // namespace

void KeepWithinWorkArea(QWidget* window) {
  if (!window->isWindow() || !window->isVisible() ||
      (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    return;
  QScreen* screen = ScreenOf(window);
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = window->frameGeometry();
  if (area.isEmpty() || area.contains(frame)) return;
  const QSize border = frame.size() - window->size();
  const QSize fitting =
      window->size().boundedTo(area.size() - border).expandedTo(window->minimumSize());
  if (fitting != window->size()) window->resize(fitting);
  const QSize outer = fitting + border;
  const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - outer.width()));
  const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - outer.height()));
  if (QPoint(x, y) != frame.topLeft()) window->move(x, y);
}

void KeepWithinWorkAreaOnceExposed(QWidget* window) {
  if (!window->isWindow() || !window->windowHandle()) return;
  for (QObject* child : window->children())
    if (dynamic_cast<ExposureWatch*>(child)) return;  // one is waiting already
  new ExposureWatch(window);
}

void FollowDisplayChanges(QObject* owner, const std::function<void()>& place) {
  for (QScreen* screen : QGuiApplication::screens()) FollowScreen(screen, owner, place);
  QObject::connect(qApp, &QGuiApplication::screenAdded, owner, [owner, place](QScreen* screen) {
    FollowScreen(screen, owner, place);
    place();
  });
  // Qt tells of a screen going before it moves the windows off it: the
  // place follows once they stand on the screens that are left.
  QObject::connect(qApp, &QGuiApplication::screenRemoved, owner, place, Qt::QueuedConnection);
  QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, owner, place);
}

void FollowScreenGeometry(QWidget* widget, QObject* owner, const std::function<void()>& place) {
  auto* watch = new GeometryWatch(owner, place);
  widget->installEventFilter(watch);
  if (widget->window() != widget) widget->window()->installEventFilter(watch);
}
