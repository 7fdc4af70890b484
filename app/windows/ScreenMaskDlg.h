// The darkening mask: a black, frameless, 60 % opaque window laid over a
// widget behind a modal window. Its owner shows, places and deletes it.
// Where window opacity has no effect (an X display without a compositor)
// the mask paints the program's windows it covers, darkened, as they were
// when it was shown.
#pragma once

#include <QDialog>
#include <QPixmap>

class ScreenMaskDlg : public QDialog {
  Q_OBJECT

 public:
  explicit ScreenMaskDlg(QWidget* parent);

  // The picture the mask darkens itself; none paints plain black.
  void SetBackdrop(const QPixmap& backdrop);
  // Sets the backdrop to the program's visible windows beneath the mask,
  // in their stacking order.
  void TakeBackdrop();
  QPixmap Backdrop() const { return m_backdrop; }

 signals:
  void signalMaskClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_backdrop;
};
