#include "WindowPattern.h"

#include "MUICtrler.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>
#include <QWidget>

namespace {

// Keeps an Esc shortcut enabled only while its widget is a window of its
// own. A bar or panel placed inside another window (the tool bar, the camera
// switch outside full screen) would otherwise put a second window-wide Esc
// beside that window's own, and Qt calls neither of two ambiguous shortcuts.
class EscShortcutGate : public QObject {
 public:
  EscShortcutGate(QWidget* widget, QShortcut* shortcut) : QObject(shortcut), m_shortcut(shortcut) {
    widget->installEventFilter(this);
    Update(widget);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ParentChange) Update(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  void Update(QWidget* widget) { m_shortcut->setEnabled(widget->isWindow()); }

  QShortcut* m_shortcut;
};

}  // namespace

IUIFactory* NewFormFactory() { return MUICtrler::GetInstance()->CreateUIFactory(); }

QShortcut* AddEscShortcut(QWidget* window, QObject* receiver, const char* slot) {
  auto* shortcut =
      new QShortcut(QKeySequence(Qt::Key_Escape), window, nullptr, nullptr, Qt::WindowShortcut);
  if (receiver) QObject::connect(shortcut, SIGNAL(activated()), receiver, slot);
  new EscShortcutGate(window, shortcut);
  return shortcut;
}

bool HandleTitleDrag(QWidget* window, QWidget* title, QEvent* event, QPoint* dragOrigin) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      *dragOrigin = mouse->globalPos();
      title->setCursor(Qt::SizeAllCursor);
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!(mouse->buttons() & Qt::LeftButton)) return false;
      window->move(window->pos() + mouse->globalPos() - *dragOrigin);
      *dragOrigin = mouse->globalPos();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      title->setCursor(Qt::ArrowCursor);
      return true;
    }
    default:
      return false;
  }
}

void MakeOpaqueChildWindow(QWidget* widget, const std::function<void()>& makeWindow) {
  const bool translucent = widget->testAttribute(Qt::WA_TranslucentBackground);
  const bool visible = widget->isVisible();
  if (visible) widget->hide();
  widget->setAttribute(Qt::WA_TranslucentBackground, false);
  makeWindow();
  widget->setAttribute(Qt::WA_TranslucentBackground, translucent);
  if (visible) widget->show();
}
