// Helpers shared by the windows that build themselves from a form.
#pragma once

#include <QPoint>

class IUIFactory;
class QEvent;
class QObject;
class QShortcut;
class QWidget;

// A new form factory from MUICtrler (one per window construction).
IUIFactory* NewFormFactory();

// An Esc shortcut on the window (window context) whose activation calls
// receiver's slot, given with SLOT(). Returns the shortcut (owned by window).
QShortcut* AddEscShortcut(QWidget* window, QObject* receiver, const char* slot);

// Title-label drag of a frameless dialog: press remembers the global
// position, move shifts the window by the travel, release restores the
// arrow cursor. Returns true when the event was one of these.
bool HandleTitleDrag(QWidget* window, QWidget* title, QEvent* event, QPoint* dragOrigin);
