// Drops the mouse clicks that were made while the GUI thread was blocked
// and are still waiting to be delivered to some windows.
//
// On an X display the input events carry the server's time: every button
// press, release or double click that reaches one of the windows with a
// time up to the server time taken at Drop() is discarded. The filter goes
// with the first newer input event, or after a second. Elsewhere only the
// posted mouse events of the windows are removed.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QueuedClickFilter : public QObject {
 public:
  // GUI thread, right after the blocking operation.
  static void Drop(const QList<QWidget*>& targets);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QueuedClickFilter(const QList<QWidget*>& targets, unsigned long cutoff);
  bool Targets(QObject* receiver, const QPoint& position) const;

  QList<QPointer<QWidget>> m_targets;
  unsigned long m_cutoff;
};
