// The one-second fade of a countdown text shared by the capture windows.
#pragma once

class QObject;
class QTimeLine;

// Replaces *timeLine (deleting a running one) with a new 1000 ms time line
// owned by owner over [from, to]: linear and backward for a fade-out, eased
// and forward otherwise; its frames go to owner's ChangeTextColor(int) and
// its end to owner's FinishAnimation(). The line is started.
void StartTextFade(QObject* owner, QTimeLine** timeLine, int from, int to, bool fadeOut);
// Disconnects and deletes the time line and clears the pointer.
void FinishTextFade(QObject* owner, QTimeLine** timeLine);
