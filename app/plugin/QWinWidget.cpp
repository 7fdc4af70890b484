/*
 * Embeds a Qt widget in a native window that Qt did not create, and passes focus and modality
 * across that border. init makes the widget's native window a child of the host window. When Tab
 * focus arrives from the host it comes in as WM_SETFOCUS in winEvent, which turns it into a Qt
 * focus-in; focusInEvent then moves it to the first tabbable child, and focusNextPrevChild sends
 * it back to the host when Tab runs off either end. Every widget child is filtered here. Showing a
 * top-level child hides this widget, and a modal child disables the host until it hides or is
 * removed; m_reenableParent records that.
 */
#include "QWinWidget.h"

#include <QApplication>
#include <QChildEvent>
#include <QFocusEvent>

// The Qt widget parent is left null so that init can give the native window the host window as its
// parent; the QObject parent only ties ownership.
QWinWidget::QWinWidget(HWND parentWindow, QObject* parent, Qt::WindowFlags flags)
  : GestureWidget(nullptr, flags), m_parentWindow(parentWindow) {
  if (parent) QObject::setParent(parent);
  init();
}

QWinWidget::~QWinWidget() = default;

void QWinWidget::init() {
  HWND self = win32::hwndOf(this);
  if (m_parentWindow) {
    // The style is replaced wholesale with a child style before SetParent, so the window has no
    // caption or frame and clips against its siblings and children.
    SetWindowLongW(self, GWL_STYLE, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    SetParent(self, m_parentWindow);
    QEvent embedding(QEvent::EmbeddingControl);
    QApplication::sendEvent(this, &embedding);
  }
  ConfigureGestures(self);
}

// Records the focused window before showing, so that resetFocus can hand the focus back when a
// child window hides.
void QWinWidget::show() {
  saveFocus();
  QWidget::show();
}

void QWinWidget::center() {
  const QWidget* child = findChild<QWidget*>();
  if (child && !child->isWindow())
    qWarning("QWinWidget::center: Call this function only for QWinWidgets with toplevel children");
  RECT r{0, 0, 0, 0};
  // Moves the origin to the midpoint of the host rectangle with zero size; a host at
  // (100,50)-(500,350) puts it at (300,200).
  GetWindowRect(m_parentWindow, &r);
  setGeometry((r.right - r.left) / 2 + r.left, (r.bottom - r.top) / 2 + r.top, 0, 0);
}

void QWinWidget::showCentered() {
  center();
  show();
}

void QWinWidget::saveFocus() {
  // Only the first saved focus is kept while it is non-null; with nothing focused, the host window
  // is used.
  if (!m_previousFocus) m_previousFocus = GetFocus();
  if (!m_previousFocus) m_previousFocus = m_parentWindow;
}

void QWinWidget::resetFocus() { SetFocus(m_previousFocus ? m_previousFocus : m_parentWindow); }

bool QWinWidget::winEvent(MSG* message, long*) {
  if (message->message == WM_SETFOCUS) {
    // A negative key state means Shift is down, so the user came in with Shift+Tab. Returning
    // false lets Qt still process the message.
    const Qt::FocusReason reason =
        GetKeyState(VK_SHIFT) < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason;
    QFocusEvent focus(QEvent::FocusIn, reason);
    QApplication::sendEvent(this, &focus);
  }
  return false;
}

void QWinWidget::focusInEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  // Only keyboard traversal moves the focus to a child; focus that arrives by mouse or by program
  // is left where it is.
  if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return;
  QWidget* candidate = this;
  // Walks the focus chain to the first widget that accepts Tab focus, and gives up after a full
  // circle.
  while (!(candidate->focusPolicy() & Qt::TabFocus)) {
    candidate = candidate->nextInFocusChain();
    if (candidate == this) return;  // nothing in the chain takes Tab focus
  }
  candidate->setFocus(reason);
  candidate->setAttribute(Qt::WA_KeyboardFocusChange);
  candidate->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  // For Shift+Tab, steps one place back from the widget just focused, so that backtabbing in lands
  // toward the end of the chain.
  if (reason == Qt::BacktabFocusReason) QWidget::focusNextPrevChild(false);
}

// Tab past the last child, or Shift+Tab before the first, hands the focus
// back to the native parent window.
bool QWinWidget::focusNextPrevChild(bool next) {
  QWidget* current = focusWidget();
  if (!current) current = this;
  if (next) {
    // Looks ahead without crossing into another window or looping. If any widget takes Tab, Qt's
    // own traversal handles it; otherwise the focus leaves for the host.
    for (QWidget* w = current->nextInFocusChain(); w && !w->isWindow(); w = w->nextInFocusChain()) {
      if (w == current) break;
      if (w->focusPolicy() & Qt::TabFocus) return QWidget::focusNextPrevChild(true);
    }
  } else if (!current->isWindow()) {
    QWidget* lastTabbable = nullptr;
    QWidget* windowAfter = nullptr;
    // windowAfter ends up set only when a top-level widget lies between the last tabbable widget
    // and current. In that case stepping back from current would leave its window before reaching
    // a tabbable widget.
    for (QWidget* w = current->nextInFocusChain(); w && w != current; w = w->nextInFocusChain()) {
      if (w->focusPolicy() & Qt::TabFocus) {
        lastTabbable = w;
        windowAfter = nullptr;
      } else if (w->isWindow() && lastTabbable && !windowAfter) {
        windowAfter = w;
      }
    }
    if (!windowAfter) return QWidget::focusNextPrevChild(false);
  }
  // Reached when nothing tabbable lies ahead for Tab or behind for Shift+Tab, and also for
  // Shift+Tab when current is itself a window.
  SetFocus(m_parentWindow);
  return true;
}

void QWinWidget::childEvent(QChildEvent* event) {
  QObject* child = event->child();
  if (child->isWidgetType()) {
    if (event->added()) {
      // Each added widget child is filtered, so that its Show, Hide, Close and deactivation events
      // reach eventFilter.
      child->installEventFilter(this);
    } else if (event->removed() && m_reenableParent) {
      // A child removed while the host is disabled re-enables the host; otherwise the host window
      // would stay disabled.
      m_reenableParent = false;
      EnableWindow(m_parentWindow, TRUE);
      child->removeEventFilter(this);
    }
  }
  QObject::childEvent(event);
}

bool QWinWidget::eventFilter(QObject* watched, QEvent* event) {
  auto* child = qobject_cast<QWidget*>(watched);
  if (!child) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Show:
      // A top-level child takes this widget's place: the focus is saved and the widget hides. A
      // modal child also disables the host, but only once.
      if (child->isWindow()) {
        saveFocus();
        hide();
        if (child->isModal() && !m_reenableParent) {
          EnableWindow(m_parentWindow, FALSE);
          m_reenableParent = true;
        }
      }
      break;
    case QEvent::Hide:
      if (m_reenableParent) {
        EnableWindow(m_parentWindow, TRUE);
        m_reenableParent = false;
      }
      // Any child hiding gives the focus back to the saved window. A top-level delete-on-close
      // child also schedules this widget for deletion.
      resetFocus();
      if (child->testAttribute(Qt::WA_DeleteOnClose) && child->isWindow()) deleteLater();
      break;
    case QEvent::Close:
      // Activates the host as the child closes, so that activation returns to the host window.
      SetActiveWindow(m_parentWindow);
      if (child->testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
      break;
    case QEvent::WindowDeactivate:
      // A modal child that deactivates while hidden brings the host window to the top.
      if (child->isModal() && !child->isVisible()) BringWindowToTop(m_parentWindow);
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
