#include "QueuedClickFilter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <QX11Info>

namespace {

const int kLifetimeMs = 1000;

bool IsClick(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick;
}

// The widget that a window-level mouse event at position goes to.
QWidget* WidgetAt(QWindow* window, const QPoint& position) {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->windowHandle() != window) continue;
    QWidget* child = widget->childAt(position);
    return child ? child : widget;
  }
  return nullptr;
}

}  // namespace

void QueuedClickFilter::Drop(const QList<QWidget*>& targets) {
  for (QWidget* target : targets) {
    if (!target) continue;
    QCoreApplication::removePostedEvents(target, QEvent::MouseButtonPress);
    QCoreApplication::removePostedEvents(target, QEvent::MouseButtonRelease);
  }
  if (!QX11Info::isPlatformX11()) return;
  // A round trip to the server: every click it queued before this is older.
  const unsigned long cutoff = QX11Info::getTimestamp();
  auto* filter = new QueuedClickFilter(targets, cutoff);
  qApp->installEventFilter(filter);
  QTimer::singleShot(kLifetimeMs, filter, [filter] { filter->deleteLater(); });
}

QueuedClickFilter::QueuedClickFilter(const QList<QWidget*>& targets, unsigned long cutoff)
  : QObject(qApp), m_cutoff(cutoff) {
  for (QWidget* target : targets)
    if (target) m_targets.append(target);
}

bool QueuedClickFilter::eventFilter(QObject* watched, QEvent* event) {
  if (!event->spontaneous() || !dynamic_cast<QInputEvent*>(event)) return false;
  auto* input = static_cast<QInputEvent*>(event);
  if (input->timestamp() > m_cutoff) {
    deleteLater();  // input made after the block: from here on all is delivered
    return false;
  }
  if (!IsClick(event->type()) || !watched->isWindowType()) return false;
  return Targets(watched, static_cast<QMouseEvent*>(event)->pos());
}

// Whether a window-level click lands in one of the target widgets.
bool QueuedClickFilter::Targets(QObject* receiver, const QPoint& position) const {
  QWidget* hit = WidgetAt(static_cast<QWindow*>(receiver), position);
  if (!hit) return false;
  for (const QPointer<QWidget>& target : m_targets)
    if (target && (target == hit || target->isAncestorOf(hit))) return true;
  return false;
}
