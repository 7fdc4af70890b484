#include "FullScreenWnd.h"

#include "CoreDeps.h"
#include "ExitFullButtonCat.h"
#include "ScreenMaskDlg.h"
#include "WindowPattern.h"

#include "pavisk/IUIFactory.h"

#include <QKeyEvent>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

namespace {

// Writes the panel's WM_TRANSIENT_FOR again, naming the window the panel is
// transient for (a box its mask, the others the full-screen window). A
// window manager reads it when it takes the panel on; the panel was mapped
// before its owner was, so the manager found no owner then and stacks the
// panel as if it had none.
void RestateTransientFor(QWidget* panel, QWidget* fullScreen) {
  if (!QX11Info::isPlatformX11()) return;
  const QWindow* owner = panel->windowHandle() ? panel->windowHandle()->transientParent() : nullptr;
  const xcb_window_t ownerWindow = xcb_window_t(owner ? owner->winId() : fullScreen->winId());
  xcb_change_property(QX11Info::connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(panel->winId()),
                      XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerWindow);
}

}  // namespace

CFullScreenWnd::CFullScreenWnd(QWidget* previewFrame, COrvCameraMainPage* page)
  : QDialog(page, Qt::FramelessWindowHint), m_page(page), m_previewFrame(previewFrame) {
  m_monitor = new CMonitorCtrl();
  m_form = NewFormFactory()->create_FullScreenWnd();
  m_form->setupUi(this);
  FillMonitor();
  if (page) {
    connect(this, SIGNAL(signalFullScreenSwithed(BOOL)), page, SLOT(FullScreenSwitched(BOOL)));
    connect(this, SIGNAL(signalRefreshVideo()), page, SLOT(RefreshVideoWindow()));
  }
  AddEscShortcut(this, page, SLOT(OnEscClicked()));
}

CFullScreenWnd::~CFullScreenWnd() {
  delete m_overlay;
  delete m_monitor;
}

void CFullScreenWnd::FillMonitor() {
  RECT monitor{0, 0, 0, 0};
  if (!m_monitor->GetWindowMonitorRect(win32::hwndOf(this), MONITOR_DEFAULTTONEAREST, &monitor, 1))
    return;
  resize(monitor.right - monitor.left, monitor.bottom - monitor.top);
  move(monitor.left, monitor.top);
}

void CFullScreenWnd::AdjustPosition() {
  FillMonitor();
  if (m_overlay) m_overlay->AdjustPosition();
}

void CFullScreenWnd::SetDetailText(const QString& detail1, const QString& detail2) {
  if (m_overlay) m_overlay->SetDetailText(detail1, detail2);
}

void CFullScreenWnd::ShowDetailPanel(bool show) {
  m_showOverlay = show;
  if (m_overlay && isVisible()) m_overlay->setVisible(show);
}

void CFullScreenWnd::btnNormalScreenClicked() {
  if (m_overlay) m_overlay->hide();
  hide();
}

void CFullScreenWnd::mousePressEvent(QMouseEvent*) { hide(); }

void CFullScreenWnd::mouseDoubleClickEvent(QMouseEvent*) { hide(); }

void CFullScreenWnd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) hide();
}

void CFullScreenWnd::paintEvent(QPaintEvent*) { emit signalRefreshVideo(); }

void CFullScreenWnd::showEvent(QShowEvent* event) {
  emit signalFullScreenSwithed(TRUE);
  if (!m_overlay) m_overlay = new CExitFullButtonCat(this, m_page, this);
  if (m_showOverlay) m_overlay->show();
  AdjustPosition();
  QDialog::showEvent(event);
  if (QWindow* window = windowHandle()) window->installEventFilter(this);
}

// The panels of the full screen (capture bar, camera switch, overlay) are
// shown from the show event above, before this window is mapped; a window
// manager then stacks this window on top of them. Once it is on the screen
// they are made its transients again and raised above it.
bool CFullScreenWnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
    RaisePanels();
  return QDialog::eventFilter(watched, event);
}

// A mask goes over the other panels, and a mask raised brings the box or
// prompt it is shown for above itself again.
void CFullScreenWnd::RaisePanels() {
  QList<QWidget*> masks;
  for (QWidget* panel : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!panel->isWindow() || !panel->isVisible()) continue;
    RestateTransientFor(panel, this);
    if (qobject_cast<ScreenMaskDlg*>(panel))
      masks << panel;
    else
      panel->raise();
  }
  for (QWidget* mask : masks) mask->raise();
}

void CFullScreenWnd::hideEvent(QHideEvent* event) {
  if (m_overlay && m_overlay->isVisible()) m_overlay->hide();
  emit signalFullScreenSwithed(FALSE);
  QDialog::hideEvent(event);
}
