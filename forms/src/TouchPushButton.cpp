/*
 * Push button that turns a touch held for kHoldMilliseconds into a right-button click. A contact
 * begins from the native contact message or a touch-synthesized press. Beginning arms a
 * single-shot timer and shows the button down. The native end-of-gesture message or the release
 * then decides the outcome.
 */
#include "pavisk/TouchPushButton.h"

#include "GestureInfo.h"

#include <QtGui/QMouseEvent>

TouchPushButton::TouchPushButton(QWidget* parent) : win32::MessageWidget<QPushButton>(parent) {
  m_holdTimer.setSingleShot(true);
}

TouchPushButton::~TouchPushButton() = default;

void TouchPushButton::beginContact() {
  if (!isEnabled()) return;
  m_held = true;
  m_holdTimer.start(kHoldMilliseconds);
  setDown(true);
}

// GetGestureInfo is looked up at run time on each call. Only an end-of-gesture record clears the
// hold.
void TouchPushButton::endGesture(std::intptr_t gestureHandle) {
  HMODULE user32 = LoadLibraryW(u"user32.dll");
  if (!user32) return;
  auto getGestureInfo =
      reinterpret_cast<pavisk::GetGestureInfoFn>(GetProcAddress(user32, "GetGestureInfo"));
  if (getGestureInfo) {
    pavisk::GestureInfo info{};
    info.cbSize = pavisk::kGestureInfoSize;
    if (getGestureInfo(gestureHandle, &info) && info.dwID == pavisk::kGestureEnd) {
      m_held = false;
      setDown(false);
    }
  }
  FreeLibrary(user32);
}

bool TouchPushButton::handleNativeMessage(unsigned int message, std::uintptr_t,
                                          std::intptr_t lParam) {
  if (message == kMsgContactBegins)
    beginContact();
  else if (message == kMsgGesture)
    endGesture(lParam);
  // Returning false lets Qt go on processing the message as usual.
  return false;
}

bool TouchPushButton::winEvent(MSG* message, long*) {
  return handleNativeMessage(message->message, message->wParam, message->lParam);
}

void TouchPushButton::mousePressEvent(QMouseEvent* event) {
  // A press that Qt made from a touch is the start of a contact.
  if (event->source() != Qt::MouseEventNotSynthesized) beginContact();
  QPushButton::mousePressEvent(event);
}

void TouchPushButton::mouseReleaseEvent(QMouseEvent* event) {
  // The timer has stopped only if the contact lasted the full hold time. In that case the
  // right-click signal replaces the normal release, so no clicked() follows.
  if (m_held && !m_holdTimer.isActive()) {
    emit rightButtonClicked();
    m_held = false;
    setDown(false);
    return;
  }
  // A short contact must not leave the hold armed for a later click.
  m_held = false;
  m_holdTimer.stop();
  QAbstractButton::mouseReleaseEvent(event);
}
