// Where the program's windows stand on the screen: within the work area of
// their screen (what docked panels leave free), also as displays change, so
// that no button is left beyond the screen's edge or under a panel.
// The page, its dialogs, boxes, the first-run prompt and the masks behind
// them all follow the screen through these.
#pragma once

#include <functional>

class QObject;
class QWidget;

// Moves a visible top-level window that reaches beyond its screen's work
// area back into it, made smaller when it does not fit (down to its minimum
// size). Embedded, maximised and full-screen windows are the window
// system's.
void KeepWithinWorkArea(QWidget* window);

// Runs KeepWithinWorkArea on the window the next time it is exposed: once
// it is on the screen the window manager has given it its frame, which the
// window's place then includes.
void KeepWithinWorkAreaOnceExposed(QWidget* window);

// Calls place, for as long as owner lives, whenever a screen changes its
// geometry or work area, a screen comes or goes, or another screen becomes
// the primary one.
void FollowDisplayChanges(QObject* owner, const std::function<void()>& place);

// Calls place, for as long as owner lives, whenever widget moves or changes
// size on the screen: when it, or the window it lies in, is moved or
// resized.
void FollowScreenGeometry(QWidget* widget, QObject* owner, const std::function<void()>& place);
