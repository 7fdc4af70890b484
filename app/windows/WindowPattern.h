// Helpers shared by the windows that build themselves from a form.
#pragma once

#include <QPoint>

#include <functional>

class IUIFactory;
class QEvent;
class QObject;
class QShortcut;
class QWidget;

// A new form factory from MUICtrler (one per window construction).
IUIFactory* NewFormFactory();

// An Esc shortcut on the window (window context) whose activation calls
// receiver's slot, given with SLOT(). Returns the shortcut (owned by window).
// It is enabled only while the widget is a window of its own: inside another
// window that window's Esc serves.
QShortcut* AddEscShortcut(QWidget* window, QObject* receiver, const char* slot);

// Title-label drag of a frameless dialog: press remembers the global
// position, move shifts the window by the travel, release restores the
// arrow cursor. Returns true when the event was one of these.
bool HandleTitleDrag(QWidget* window, QWidget* title, QEvent* event, QPoint* dragOrigin);

// Runs makeWindow, which gives the widget a new native child window (it
// destroys any window the widget has, then makes it native or moves it into
// a parent), with the widget's translucent background switched off
// meanwhile, so the window is made without an alpha channel: the top-level's
// backing store that paints a child window has none, and on X the two cannot
// be drawn into each other. The widget keeps its translucent background for
// painting, and is shown again when it was visible.
void MakeOpaqueChildWindow(QWidget* widget, const std::function<void()>& makeWindow);
