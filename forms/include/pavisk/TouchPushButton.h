#ifndef PAVISK_TOUCHPUSHBUTTON_H
#define PAVISK_TOUCHPUSHBUTTON_H

#include <windows.h>

#include <QtCore/QTimer>
#include <QtWidgets/QPushButton>

#include <cstdint>

// Push button that turns a pen or touch contact held for one second into
// rightButtonClicked() instead of a click.
//
// A contact begins with the native "contact starts" message (or, where the
// platform gives Qt touch input, with a press synthesised from a touch); a
// native gesture end releases it. Native messages reach the button through
// the window message bus (winEvent).
class TouchPushButton : public win32::MessageWidget<QPushButton> {
  Q_OBJECT

 public:
  explicit TouchPushButton(QWidget* parent = nullptr);
  ~TouchPushButton() override;

  // Native message numbers this button reacts to.
  static constexpr unsigned int kMsgContactBegins = 0x2CC;  // tablet system-gesture query
  static constexpr unsigned int kMsgGesture = 0x119;
  static constexpr int kHoldMilliseconds = 1000;

 signals:
  void rightButtonClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Passes every message to handleNativeMessage; never handles it.
  bool winEvent(MSG* message, long* result) override;

  // Handles one native message for this button. Always returns false, so
  // normal processing of the message goes on.
  bool handleNativeMessage(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  void beginContact();
  void endGesture(std::intptr_t gestureHandle);

  QTimer m_holdTimer;
  bool m_held = false;
};

#endif
