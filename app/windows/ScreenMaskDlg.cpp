#include "ScreenMaskDlg.h"

ScreenMaskDlg::ScreenMaskDlg(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint) {
  if (parent) setGeometry(parent->frameGeometry());
  setStyleSheet(QStringLiteral("QWidget{background-color: rgb(0, 0, 0);}"));
  setWindowOpacity(0.6);
}

void ScreenMaskDlg::mousePressEvent(QMouseEvent*) { emit signalMaskClicked(); }
