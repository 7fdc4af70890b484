// The darkening mask: a black, frameless, 60 % opaque window laid over a
// widget behind a modal window. Its owner shows, places and deletes it.
// Where window opacity has no effect (an X display without a compositor)
// the mask paints the program's windows it covers, darkened, as they were
// when it was shown.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>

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

  // The window the mask is shown for (the modal window in front of it).
  // A window manager keeps it above the mask (it is made transient for the
  // mask), it is raised once both windows are on the screen, whichever the
  // window manager mapped first, and again whenever the mask is raised.
  // Set before the front window is shown.
  void SetFrontWindow(QWidget* front);

  // Lays the shown mask over its parent where the parent is now: a window
  // with its frame, or a widget inside one. The mask does so by itself when
  // its parent moves or changes size and when a display changes.
  void CoverParent();

 signals:
  void signalMaskClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TieFrontToMask();
  void RaiseFrontOnceBothAreExposed();

  QPixmap m_backdrop;
  QPointer<QWidget> m_front;
  bool m_frontRaised = false;  // since both windows were last exposed
};
