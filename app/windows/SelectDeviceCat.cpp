/*
 * A panel whose two checkable buttons pick the camera. Their toggles go straight to the page's
 * slots, and the event filter hands both buttons' events to SlideBetweenButtons. On each show it
 * places itself 10 pixels from its parent's left, centred on the host's screen or else on the
 * anchor. SetAnchor can move it into another parent later.
 */
#include "SelectDeviceCat.h"

#include "ButtonSlide.h"
#include "CoreDeps.h"
#include "WindowPattern.h"

#include "pavisk/IUIFactory.h"

#include <QApplication>
#include <QBitmap>
#include <QDesktopWidget>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>

CSelectDeviceCat::CSelectDeviceCat(QWidget* anchor, COrvCameraMainPage* page, QWidget* parent,
                                   int currentIndex)
  : QDialog(parent), m_anchor(anchor) {
  setAttribute(Qt::WA_TranslucentBackground);
  m_form = NewFormFactory()->create_SelectDeviceClass();
  m_form->setupUi(this);
  const QPixmap background(
      QStringLiteral(":/WebCam/UI Resources/Camera/inward_outward_background.png"));
  // The window is cut to the background picture's shape; a picture that fails to load leaves it
  // rectangular.
  if (!background.isNull()) setMask(background.mask());
  if (currentIndex < 1)
    m_form->get_btnForward()->setChecked(true);
  else
    m_form->get_btnBackward()->setChecked(true);
  // Connected only now, so the initial check does not reach the page.
  QObject* pageObject = page;
  if (pageObject) {
    connect(m_form->get_btnForward(), SIGNAL(toggled(bool)), pageObject,
            SLOT(btnForwardClicked(bool)));
    connect(m_form->get_btnBackward(), SIGNAL(toggled(bool)), pageObject,
            SLOT(btnBackwardClicked(bool)));
  }
  AddEscShortcut(this, pageObject, SLOT(OnEscClicked()));
  m_form->get_btnForward()->installEventFilter(this);
  m_form->get_btnBackward()->installEventFilter(this);
}

CSelectDeviceCat::~CSelectDeviceCat() {
  m_form->get_btnForward()->removeEventFilter(this);
  m_form->get_btnBackward()->removeEventFilter(this);
}

int CSelectDeviceCat::GetCurrentDevice() const {
  // 0 while the outward button is checked, else 1, as the index fields keep their initial values.
  return m_form->get_btnForward()->isChecked() ? m_forwardIndex : m_backwardIndex;
}

void CSelectDeviceCat::SetAnchor(QWidget* anchor, QWidget* parent, bool fullScreen) {
  m_anchor = anchor;
  if (fullScreen) {
    setParent(parent);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
  } else {
    MakeOpaqueChildWindow(this, [this, parent] {
      destroy();
      setParent(parent);
      setWindowFlags(Qt::SubWindow);
    });
  }
  // Changing the parent or the window flags hides a widget, so it is shown again on both paths.
  show();
}

int CSelectDeviceCat::GetHostScreenHeight() const {
  if (!m_anchor) return 0;
  // The outermost native ancestor above the anchor's direct parent.
  const HWND directParent = GetParent(win32::hwndOf(m_anchor));
  if (!directParent) return 0;
  HWND ancestor = nullptr;
  // Climbs to the last window above the direct parent; with nothing above the direct parent the
  // result is 0.
  for (HWND up = GetParent(directParent); up; up = GetParent(up)) ancestor = up;
  if (!ancestor) return 0;
  RECT client{0, 0, 0, 0};
  if (!GetClientRect(ancestor, &client)) return 0;
  const QDesktopWidget* desktop = QApplication::desktop();
  // A client at least as wide as the desktop, with a top within one pixel, counts as desktop-wide.
  // A 1920 wide client on a 1920 by 1080 desktop gives 1080.
  if (client.right - client.left >= desktop->width() && client.top <= 1) return desktop->height();
  return 0;
}

void CSelectDeviceCat::AdjustPosition() {
  if (!m_anchor) return;
  const int screenHeight = GetHostScreenHeight();
  int y = 0;
  if (screenHeight > 0)
    y = m_anchor->mapFromGlobal(QPoint(0, (screenHeight - height()) / 2)).y();
  else
    y = (m_anchor->height() - height()) / 2;
  // Placed by its own rectangle, not by its frame's: a window that was a
  // native child window before keeps that child's offset as its frame.
  setGeometry(10, y, width(), height());
}

void CSelectDeviceCat::showEvent(QShowEvent* event) {
  // Spontaneous shows, sent by the window system, leave the panel where it is.
  if (!event->spontaneous()) AdjustPosition();
  QDialog::showEvent(event);
}

bool CSelectDeviceCat::eventFilter(QObject* watched, QEvent* event) {
  SlideBetweenButtons(watched, event, m_form->get_btnForward(), m_form->get_btnBackward());
  return QDialog::eventFilter(watched, event);
}
