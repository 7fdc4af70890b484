/*
 * Acts on a mouse release of either button in a pair. If the released button is checked and
 * enabled and the system cursor lies inside the other button, the other button is checked.
 */
#include "ButtonSlide.h"

#include "WinExtras.h"

#include <QAbstractButton>
#include <QEvent>

void SlideBetweenButtons(QObject* watched, QEvent* event, QAbstractButton* first,
                         QAbstractButton* second) {
  if (event->type() != QEvent::MouseButtonRelease) return;
  QAbstractButton* pressed = watched == first ? first : watched == second ? second : nullptr;
  if (!pressed || !pressed->isChecked() || !pressed->isEnabled()) return;
  QAbstractButton* other = pressed == first ? second : first;
  POINT cursor{0, 0};
  winx::GetCursorPos(&cursor);
  const QPoint local = other->mapFromGlobal(QPoint(cursor.x, cursor.y));
  if (other->rect().contains(local)) other->setChecked(true);
}
