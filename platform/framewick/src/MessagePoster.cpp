#include "MessagePoster.h"

#include "framewick/FramewickMessage.h"

#include <QApplication>
#include <QWidget>

namespace framewick {

void postEngineMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Always queued, also from the GUI thread: the receiver sees the message
  // after the command that caused it has returned.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [window, message, wParam, lParam] {
        QWidget* widget = QWidget::find(reinterpret_cast<WId>(window));
        if (!widget) return;
        PostedMessageEvent event(reinterpret_cast<uintptr_t>(window), message, wParam, lParam);
        QCoreApplication::sendEvent(widget, &event);
      },
      Qt::QueuedConnection);
}

}  // namespace framewick
