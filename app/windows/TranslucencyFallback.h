// Translucent windows on an X display without a compositing manager.
//
// Without a compositor the X server ignores both the alpha channel of a
// window painted with a translucent background and the window opacity: the
// transparent parts show as black. The fallback cuts every translucent
// top-level window to the shape of what it paints (the parts at least half
// opaque), so the picture behind shows through the rest and stays live.
// Windows drawn on a compositing display are left alone.
#pragma once

#include <QList>
#include <QObject>
#include <QRegion>
#include <QSet>

class QWidget;

class TranslucencyFallback : public QObject {
  Q_OBJECT

 public:
  // True on an X display that has no compositing manager running.
  static bool Needed();
  // Watches the whole application when Needed(); otherwise does nothing.
  static void InstallIfNeeded();

  // The parts of the widget, with its children, painted at least half
  // opaque, in the widget's own coordinates.
  static QRegion PaintedRegion(QWidget* widget);
  // Cuts the widget to PaintedRegion() (no change when it is the same).
  static void ShapeToPainting(QWidget* widget);

  // The program's visible top-level windows, the lowest first: in the
  // display's stacking order on X; elsewhere lowestGuess comes first and
  // the others follow in no particular order.
  static QList<QWidget*> VisibleWindowsBottomToTop(QWidget* lowestGuess);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit TranslucencyFallback(QObject* parent);
  static QWidget* TranslucentWindowOf(QWidget* widget);
  void ScheduleShape(QWidget* window);
  void ShapePending();

  QSet<QWidget*> m_pending;
  bool m_shaping = false;
};
