// The darkening mask: a black, frameless, 60 % opaque window laid over a
// widget behind a modal window. Its owner shows, places and deletes it.
#pragma once

#include <QDialog>

class ScreenMaskDlg : public QDialog {
  Q_OBJECT

 public:
  explicit ScreenMaskDlg(QWidget* parent);

 signals:
  void signalMaskClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};
