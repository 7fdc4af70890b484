/*
 * Builds, starts and ends countdown fades. The caller holds the pointer: StartTextFade replaces it
 * and FinishTextFade clears it. The owner needs ChangeTextColor(int) and FinishAnimation() slots.
 */
#include "TextFade.h"

#include <QTimeLine>

void StartTextFade(QObject* owner, QTimeLine** timeLine, int from, int to, bool fadeOut) {
  delete *timeLine;
  auto* line = new QTimeLine(1000, owner);
  line->setEasingCurve(fadeOut ? QEasingCurve::Linear
                               : QEasingCurve::InOutSine);  // the linear and ease-in-out curves
  line->setDirection(fadeOut ? QTimeLine::Backward : QTimeLine::Forward);
  // With from 20 and to 255, a fade-in runs frames 20 up to 255 and a fade-out runs 255 down to
  // 20.
  line->setFrameRange(from, to);
  QObject::connect(line, SIGNAL(frameChanged(int)), owner, SLOT(ChangeTextColor(int)));
  QObject::connect(line, SIGNAL(finished()), owner, SLOT(FinishAnimation()));
  *timeLine = line;
  line->start();
}

void FinishTextFade(QObject* owner, QTimeLine** timeLine) {
  if (!*timeLine) return;
  QObject::disconnect(*timeLine, SIGNAL(frameChanged(int)), owner, SLOT(ChangeTextColor(int)));
  QObject::disconnect(*timeLine, SIGNAL(finished()), owner, SLOT(FinishAnimation()));
  // The line may be the sender of the signal being handled.
  (*timeLine)->deleteLater();
  *timeLine = nullptr;
}
