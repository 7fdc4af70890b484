#ifndef PAVISK_RESIZEPUSHBUTTON_H
#define PAVISK_RESIZEPUSHBUTTON_H

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtWidgets/QPushButton>

// Resize grip: dragging it with the left button resizes its window, within
// the window's minimum and maximum size and the size of the monitor that
// holds it. The window keeps its position.
//
// The window is the top-most parentWidget() ancestor at construction (the
// button itself without a parent).
class ResizePushButton : public QPushButton {
  Q_OBJECT

 public:
  explicit ResizePushButton(QWidget* parent = nullptr);

  // The window this grip resizes; null once that window is deleted (the grip
  // then does nothing).
  QWidget* resizeWindow() const { return m_window; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  bool windowIsResizable() const;
  QSize clampedSize(const QPoint& globalPos) const;

  // Guarded: the frame may outlive the window it found (moved elsewhere).
  QPointer<QWidget> m_window;
  bool m_resizing = false;
  QPoint m_startGlobalPos;
  QSize m_startSize;
};

#endif
