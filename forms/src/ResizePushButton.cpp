/*
 * Button that resizes its topmost window while dragged with the left button. It measures from the
 * window size recorded at the press.
 */
#include "pavisk/ResizePushButton.h"

#include "WindowMonitor.h"

#include <QtGui/QMouseEvent>

#include <algorithm>

namespace {

QWidget* topMostAncestor(QWidget* widget) {
  while (widget->parentWidget()) widget = widget->parentWidget();
  return widget;
}

// A length dragged to `wanted`, kept within [minimum, maximum].
int boundedLength(int wanted, int minimum, int maximum) {
  // The minimum is applied first and the maximum last, so the maximum wins if the minimum exceeds
  // it. With bounds 200..800, wanted 900 gives 800 and wanted 150 gives 200.
  int length = wanted > minimum ? wanted : minimum;
  if (maximum < length) length = maximum;
  return length;
}

}  // namespace

// The window is resolved once, here. A parentless button resizes itself.
ResizePushButton::ResizePushButton(QWidget* parent)
  : QPushButton(parent), m_window(topMostAncestor(this)) {}

bool ResizePushButton::windowIsResizable() const {
  return m_window && !(m_window->windowState() &
                       (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

// The asked size is the start size plus the travel: 640x480 dragged by (100,-50) asks for 740x430.
// Each side is then held within the window's bounds, and within the monitor's size when that is
// known.
QSize ResizePushButton::clampedSize(const QPoint& globalPos) const {
  const QPoint travel = globalPos - m_startGlobalPos;
  int width = boundedLength(m_startSize.width() + travel.x(), m_window->minimumWidth(),
                            m_window->maximumWidth());
  int height = boundedLength(m_startSize.height() + travel.y(), m_window->minimumHeight(),
                             m_window->maximumHeight());
  QRect monitor;
  if (pavisk::monitorRectOfWindow(m_window, &monitor)) {
    width = std::min(width, monitor.width());
    height = std::min(height, monitor.height());
  }
  return QSize(width, height);
}

void ResizePushButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && windowIsResizable()) {
    m_resizing = true;
    m_startGlobalPos = event->globalPos();
    m_startSize = m_window->size();
  }
  QAbstractButton::mousePressEvent(event);
}

void ResizePushButton::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && m_resizing && windowIsResizable())
    m_window->resize(clampedSize(event->globalPos()));
  QAbstractButton::mouseMoveEvent(event);
}

void ResizePushButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_resizing = false;
  QAbstractButton::mouseReleaseEvent(event);
}
