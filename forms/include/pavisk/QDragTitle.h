#ifndef PAVISK_QDRAGTITLE_H
#define PAVISK_QDRAGTITLE_H

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

// Title-bar frame: dragging it with the left button moves its window, a left
// double-click toggles the window between maximised and normal.
//
// The window is fixed at construction: the given one, else the top-most
// parentWidget() ancestor at that moment (the frame itself without a parent).
class QDragTitle : public QFrame {
  Q_OBJECT

 public:
  explicit QDragTitle(QWidget* parent = nullptr, QWidget* window = nullptr);

  // The window this frame moves; null once that window is deleted (the frame
  // then does nothing).
  QWidget* dragWindow() const { return m_window; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  bool windowIsMovable() const;

  // Guarded: the frame may outlive the window it found (moved elsewhere).
  QPointer<QWidget> m_window;
  bool m_dragging = false;
  QPoint m_lastGlobalPos;
};

#endif
