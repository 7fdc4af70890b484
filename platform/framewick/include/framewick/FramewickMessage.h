// How an engine notification reaches the owner widget while the window
// message bus is not in the tree: this event is sent to the widget whose
// winId equals the owner window handle, on the GUI thread.
#pragma once

#include <QEvent>

#include <cstdint>

namespace framewick {

class PostedMessageEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 1125);

  PostedMessageEvent(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam)
      : QEvent(kType), window(window), message(message), wParam(wParam), lParam(lParam) {}

  const uintptr_t window;
  const uint32_t message;
  const uintptr_t wParam;
  const intptr_t lParam;
};

}  // namespace framewick
