/*
 * Title frame that lets the user move a window by dragging with the left button, and toggle
 * maximized by double-clicking.
 */
#include "pavisk/QDragTitle.h"

#include <QtGui/QMouseEvent>

namespace {

QWidget* topMostAncestor(QWidget* widget) {
  while (widget->parentWidget()) widget = widget->parentWidget();
  return widget;
}

const Qt::WindowStates kFixedStates =
    Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;

}  // namespace

// The window to move is fixed at construction. It is the frame itself when there is no parent,
// otherwise the given window, otherwise the topmost ancestor at that moment.
QDragTitle::QDragTitle(QWidget* parent, QWidget* window)
  : QFrame(parent), m_window(!parent ? this : (window ? window : topMostAncestor(this))) {}

// Maximized, minimized and full-screen windows are never dragged.
bool QDragTitle::windowIsMovable() const {
  return m_window && !(m_window->windowState() & kFixedStates);
}

void QDragTitle::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && windowIsMovable()) {
    m_dragging = true;
    m_lastGlobalPos = event->globalPos();
  }
  QWidget::mousePressEvent(event);
}

void QDragTitle::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && m_dragging && windowIsMovable()) {
    // The window moves by the pointer's travel since the last event. A pointer going from (100,50)
    // to (110,47) moves it by (10,-3).
    m_window->move(m_window->pos() + (event->globalPos() - m_lastGlobalPos));
    m_lastGlobalPos = event->globalPos();
  }
  QWidget::mouseMoveEvent(event);
}

void QDragTitle::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_dragging = false;
  QWidget::mouseReleaseEvent(event);
}

// The event is consumed here and not passed on to the base class.
void QDragTitle::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_window) return;
  if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
    m_window->showNormal();
  else
    m_window->showMaximized();
}
