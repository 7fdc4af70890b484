// Window messages: the message record, the message bus and the widget mixin.
//
// PostMessageW may be called from any thread: the message travels as a
// custom QEvent to the GUI thread and reaches the window there. SendMessageW
// delivers at once when called on the GUI thread and waits for the GUI
// thread otherwise. A widget receives messages by deriving from
// win32::MessageWidget<Base> and overriding winEvent(MSG*, long*), which its
// event() calls for every message sent or posted to its window.
// PostThreadMessageW(WM_QUIT) to the GUI thread ends the Qt event loop;
// other threads may keep a message queue of their own (GetMessageW).
#pragma once

#include "win32/types.h"

#include <QEvent>

#include <utility>

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;
typedef DWORD_PTR* PDWORD_PTR;

#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_SIZE 0x0005u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ERASEBKGND 0x0014u
#define WM_GETMINMAXINFO 0x0024u
#define WM_MOUSEACTIVATE 0x0021u
#define WM_COPYDATA 0x004Au
#define WM_HELP 0x0053u
#define WM_DISPLAYCHANGE 0x007Eu
#define WM_TIMER 0x0113u
#define WM_GESTURE 0x0119u
#define WM_POWERBROADCAST 0x0218u
#define WM_USER 0x0400u

#define PBT_APMQUERYSUSPEND 0x0000u
#define PBT_APMQUERYSTANDBY 0x0001u
#define PBT_APMSUSPEND 0x0004u
#define PBT_APMSTANDBY 0x0005u
#define PBT_APMRESUMESUSPEND 0x0007u
#define PBT_APMPOWERSTATUSCHANGE 0x000Au
#define PBT_APMRESUMEAUTOMATIC 0x0012u

#define SMTO_NORMAL 0x0000u
#define SMTO_BLOCK 0x0001u
#define SMTO_ABORTIFHUNG 0x0002u

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

#ifndef ERROR_INVALID_THREAD_ID
#define ERROR_INVALID_THREAD_ID 1444u
#endif
#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400u
#endif

// Every top-level window (PostMessageW, SendMessageW).
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0xFFFF)))

struct COPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  PVOID lpData;
};
typedef COPYDATASTRUCT* PCOPYDATASTRUCT;

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
static_assert(sizeof(MINMAXINFO) == 40, "MINMAXINFO is 40 bytes");

// Queues the message for the window's thread; safe from any thread. FALSE
// with ERROR_INVALID_WINDOW_HANDLE for a null handle or when there is no Qt
// application. A window of another process gets it through its socket.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Delivers the message and returns the window's result (0 when the window
// is gone or did not handle it).
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// As SendMessageW, giving up after `timeout` ms when the window's thread or
// process does not answer: returns 0 with ERROR_TIMEOUT then, nonzero on
// success with the window's result in *result. WM_COPYDATA carries its
// bytes across processes.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeout, PDWORD_PTR result);
// For the GUI thread: WM_QUIT ends its event loop with wParam as the exit
// code; other messages are dropped. For a thread with a message queue
// (it called GetMessageW or PeekMessageW): queued. Other threads: FALSE with
// ERROR_INVALID_THREAD_ID.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT to the calling thread.
void PostQuitMessage(int exitCode);
// The calling thread's queue (not the GUI thread's): waits for a message;
// FALSE for WM_QUIT.
BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
// Hands a queued message to its window (as SendMessageW).
LRESULT DispatchMessageW(const MSG* message);
BOOL TranslateMessage(const MSG* message);

namespace win32 {

// The event that carries a message to a widget on the GUI thread.
class MessageEvent : public QEvent {
 public:
  explicit MessageEvent(const MSG& message);
  static QEvent::Type eventType();

  MSG& message() { return m_message; }
  bool handled() const { return m_handled; }
  long result() const { return m_result; }
  void setResult(bool handled, long result) {
    m_handled = handled;
    m_result = result;
  }

 private:
  MSG m_message;
  bool m_handled = false;
  long m_result = 0;
};

// Makes sure the message bus exists and this process's windows can be
// found by other processes (FindWindowW). Called by MessageWidget; callable
// from the GUI thread once a Qt application exists.
void ensureMessageBus();

// Mixin for widgets that handle window messages:
//   class CPage : public win32::MessageWidget<QWidget> { ... };
template <class Base>
class MessageWidget : public Base {
 public:
  template <class... Args>
  explicit MessageWidget(Args&&... args) : Base(std::forward<Args>(args)...) {
    ensureMessageBus();
  }

 protected:
  // Called on the GUI thread for each message to this window. Return true
  // when the message is handled and *result holds its result; false lets the
  // default handling run.
  virtual bool winEvent(MSG* message, long* result) {
    (void)message;
    (void)result;
    return false;
  }

  bool event(QEvent* e) override {
    if (e->type() != MessageEvent::eventType()) return Base::event(e);
    auto* messageEvent = static_cast<MessageEvent*>(e);
    long result = 0;
    const bool handled = winEvent(&messageEvent->message(), &result);
    messageEvent->setResult(handled, result);
    return true;
  }
};

}  // namespace win32
