// The slide between two exclusive buttons: releasing the pointer over the
// other button of the pair, after pressing the checked one, checks the other.
#pragma once

class QAbstractButton;
class QEvent;
class QObject;

// Call from an event filter watching both buttons; acts only on a mouse
// release of a checked, enabled watched button.
void SlideBetweenButtons(QObject* watched, QEvent* event, QAbstractButton* first,
                         QAbstractButton* second);
