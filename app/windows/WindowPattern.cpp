#include "WindowPattern.h"

#include "MUICtrler.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>
#include <QWidget>

IUIFactory* NewFormFactory() { return MUICtrler::GetInstance()->CreateUIFactory(); }

QShortcut* AddEscShortcut(QWidget* window, QObject* receiver, const char* slot) {
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window, nullptr, nullptr,
                                 Qt::WindowShortcut);
  if (receiver) QObject::connect(shortcut, SIGNAL(activated()), receiver, slot);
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
