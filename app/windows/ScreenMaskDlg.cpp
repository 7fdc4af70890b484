#include "ScreenMaskDlg.h"

#include "TranslucencyFallback.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

namespace {

const qreal kMaskOpacity = 0.6;

}  // namespace

ScreenMaskDlg::ScreenMaskDlg(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint) {
  if (parent) setGeometry(parent->frameGeometry());
  setStyleSheet(QStringLiteral("QWidget{background-color: rgb(0, 0, 0);}"));
  setWindowOpacity(kMaskOpacity);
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
    if (window != this && window->geometry().intersects(geometry())) beneath << window;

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
  // The mask goes up over the window it dims; the modal window the mask is
  // shown for, once it is up, is put back on top.
  QTimer::singleShot(0, this, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->raise();
  });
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
