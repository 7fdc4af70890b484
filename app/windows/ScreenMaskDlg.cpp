#include "ScreenMaskDlg.h"

#include "TranslucencyFallback.h"
#include "WorkArea.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWindow>

namespace {

const qreal kMaskOpacity = 0.6;

}  // namespace

ScreenMaskDlg::ScreenMaskDlg(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint) {
  if (parent) setGeometry(parent->frameGeometry());
  setStyleSheet(QStringLiteral("QWidget{background-color: rgb(0, 0, 0);}"));
  setWindowOpacity(kMaskOpacity);
  if (!parent) return;
  const auto cover = [this] {
    if (isVisible()) CoverParent();
  };
  FollowScreenGeometry(parent, this, cover);
  FollowDisplayChanges(this, cover);
}

void ScreenMaskDlg::CoverParent() {
  QWidget* covered = parentWidget();
  if (!covered) return;
  const QRect place = covered->isWindow()
                          ? covered->frameGeometry()
                          : QRect(covered->mapToGlobal(QPoint(0, 0)), covered->size());
  if (place == geometry()) return;
  setGeometry(place);
  if (TranslucencyFallback::Needed()) TakeBackdrop();
}

void ScreenMaskDlg::SetBackdrop(const QPixmap& backdrop) {
  m_backdrop = backdrop;
  update();
}

void ScreenMaskDlg::mousePressEvent(QMouseEvent*) { emit signalMaskClicked(); }

void ScreenMaskDlg::TakeBackdrop() {
  QWidget* lowest = parentWidget() ? parentWidget()->window() : nullptr;
  QList<QWidget*> beneath;
  for (QWidget* window : TranslucencyFallback::VisibleWindowsBottomToTop(lowest))
    if (window != this && window != m_front && window->geometry().intersects(geometry()))
      beneath << window;

  QPixmap backdrop(size());
  backdrop.fill(Qt::black);
  QPainter painter(&backdrop);
  for (QWidget* window : beneath)
    painter.drawPixmap(window->geometry().topLeft() - geometry().topLeft(), window->grab());
  painter.end();
  SetBackdrop(backdrop);
}

void ScreenMaskDlg::showEvent(QShowEvent* event) {
  // Painted from the windows themselves, as the screen may not show them yet.
  if (TranslucencyFallback::Needed()) TakeBackdrop();
  QDialog::showEvent(event);
  m_frontRaised = false;
  if (m_front) {
    TieFrontToMask();
    return;
  }
  // No front window named: the modal window, once it is up, goes back on top.
  QTimer::singleShot(0, this, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->raise();
  });
}

void ScreenMaskDlg::SetFrontWindow(QWidget* front) {
  if (m_front) m_front->removeEventFilter(this);
  m_front = front;
  m_frontRaised = false;
  if (m_front) m_front->installEventFilter(this);
}

// The window manager maps the mask and its front window in an order of its
// own: a raise sent before it has mapped the mask is lost beneath it. As a
// transient of the mask, the front window is kept above it by the window
// manager (also when the mask is clicked); the raise once both are exposed
// covers window managers that do not.
void ScreenMaskDlg::TieFrontToMask() {
  if (!m_front || !m_front->isWindow()) return;
  winId();
  m_front->winId();
  QWindow* mask = windowHandle();
  QWindow* front = m_front->windowHandle();
  if (!mask || !front) return;
  // Read by the window system when the front window goes on the screen.
  if (!front->isVisible() && front->transientParent() != mask) front->setTransientParent(mask);
  mask->removeEventFilter(this);
  mask->installEventFilter(this);
  front->removeEventFilter(this);
  front->installEventFilter(this);
}

void ScreenMaskDlg::RaiseFrontOnceBothAreExposed() {
  if (!m_front || m_frontRaised || !isVisible() || !m_front->isVisible()) return;
  QWindow* mask = windowHandle();
  QWindow* front = m_front->windowHandle();
  if (!mask || !front || !mask->isExposed() || !front->isExposed()) return;
  m_frontRaised = true;
  m_front->raise();
}

// Whatever raises the mask (the full-screen window restacks its panels each
// time it is shown again) brings its front window back above it.
bool ScreenMaskDlg::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  if (event->type() == QEvent::ZOrderChange && isWindow() && m_front && m_front->isVisible())
    m_front->raise();
  return handled;
}

bool ScreenMaskDlg::eventFilter(QObject* watched, QEvent* event) {
  if (m_front && watched == m_front.data() && event->type() == QEvent::Show) TieFrontToMask();
  if (event->type() == QEvent::Expose && m_front &&
      (watched == windowHandle() || watched == m_front->windowHandle()))
    RaiseFrontOnceBothAreExposed();
  return QDialog::eventFilter(watched, event);
}

void ScreenMaskDlg::paintEvent(QPaintEvent* event) {
  if (m_backdrop.isNull()) {
    QDialog::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.drawPixmap(rect(), m_backdrop);
  QColor shade(Qt::black);
  shade.setAlphaF(kMaskOpacity);
  painter.fillRect(rect(), shade);
}
