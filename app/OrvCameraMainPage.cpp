// Construction, deferred initialisation, layout and destruction of the page.
#include "OrvCameraMainPage_p.h"

#include "BusyCursor.h"
#include "LeftoverRecordings.h"
#include "MUICtrler.h"
#include "MonitorCtrl.h"
#include "WaitWindow.h"
#include "WorkArea.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

namespace page {

// Set to this page by the constructor and cleared by the destructor only while it still points
// here, so a newer page is never cleared by an older one's destruction.
COrvCameraMainPage* g_stillImagePage = nullptr;
// The page's native window, set by DeferredInit; the destructor clears it only if it still matches
// this page's handle.
HWND g_pageWindow = nullptr;
bool (*g_previousFilter)(void*, long*) = nullptr;

// The file system is asked for the nearest part of the path that exists
// (a file about to be written is not there yet), at any length of path.
quint64 FreeBytesOfVolume(const WCHAR* path) {
  // A null path becomes an empty string, so the loop below does not run and the volume is asked
  // about that string as it is.
  QString existing = QString::fromUtf16(path ? path : u"");
  // Walks up one level per pass until something exists; for "D:/Videos/new/clip.mp4" with only
  // "D:/Videos" present, the passes try clip.mp4, then new, and stop at Videos.
  while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
    const QString parent = QFileInfo(existing).path();
    // QFileInfo::path returns its own input only at the top of a chain (a root such as a missing
    // drive's "X:/"), so nothing on the path exists and 0 free bytes are reported.
    if (parent == existing) return 0;
    existing = parent;
  }
  return GetDiskFreeBytes(win32::wptr(existing));
}

namespace {

// Application-wide filter over the window messages that the message bus
// delivers: engine notifications addressed to other windows reach the page.
class EngineMessageFilter : public QObject {
 public:
  // Only native-message events go to AppEventFilter; when it reports the message handled, true is
  // returned and the watched object never receives the event.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == win32::MessageEvent::eventType()) {
      // Receives the value AppEventFilter writes; this filter does not use it.
      long result = 0;
      if (AppEventFilter(&static_cast<win32::MessageEvent*>(event)->message(), &result))
        return true;
    }
    // Every other event, and every message AppEventFilter leaves unhandled, is delivered as usual.
    return QObject::eventFilter(watched, event);
  }
};

// Owned by the application object; one per application.
QPointer<EngineMessageFilter> g_filter;

}  // namespace

}  // namespace page

using namespace page;

// Opens no camera: that waits for DeferredInit. Here modeString only chooses which capture button
// is hidden; m_modeString is filled by SetModeString.
COrvCameraMainPage::COrvCameraMainPage(int hostValue, QWidget* parent, Qt::WindowFlags flags,
                                       QString modeString)
  : win32::MessageWidget<QWidget>(parent, flags), m_hostValue(hostValue) {
  // Snap and record timers repeat at whatever interval they are started with; the auto-stop timer
  // below fires once per start.
  m_snapTimer = new QTimer(this);
  connect(m_snapTimer, &QTimer::timeout, this, &COrvCameraMainPage::ShowSnapTime);
  m_recordTimer = new QTimer(this);
  connect(m_recordTimer, &QTimer::timeout, this, &COrvCameraMainPage::ShowRecordTime);
  m_autoStopTimer = new QTimer(this);
  m_autoStopTimer->setSingleShot(true);
  connect(m_autoStopTimer, &QTimer::timeout, this, &COrvCameraMainPage::AutoStopRecord);
  g_stillImagePage = this;

  // The factory or the form may be null; every later use of m_form is guarded, and without a form
  // the page has no video frame.
  m_factory = MUICtrler::GetInstance()->CreateUIFactory();
  m_form = m_factory ? m_factory->create_WebCamWidgetClass() : nullptr;
  if (m_form) m_form->setupUi(this);
  setMinimumSize(530, 357);
  // Runs after setupUi and setMinimumSize, because the centring uses the page's current width and
  // height.
  CentreOnWorkArea();
  CreateTitleBar();

  QToolButton* library = GetToolbarForm() ? GetToolbarForm()->get_btnGotoLibrary() : nullptr;
  if (library) {
    const QFontMetrics metrics(library->font());
    // A label as wide as 111 pixels or wider is wrapped to that width; a narrower one stays as it
    // is.
    if (metrics.horizontalAdvance(library->text()) >= 111)
      library->setText(WrapTextByWidth(library->text(), metrics, 111));
  }
  if (IToolbar* bar = GetToolbarForm()) {
    connect(bar->get_btnTakeAPhoto(), &QPushButton::clicked, this,
            &COrvCameraMainPage::btnTakeAPhotoClicked);
    // Record, photo and video use toggled rather than clicked, so their handlers also run when
    // code calls setChecked and receive the new state.
    connect(bar->get_btnRecord(), &QPushButton::toggled, this,
            &COrvCameraMainPage::btnRecordToggled);
    connect(bar->get_btnSetting(), &QPushButton::clicked, this,
            &COrvCameraMainPage::btnSettingClicked);
    connect(bar->get_btnGotoLibrary(), &QToolButton::clicked, this,
            &COrvCameraMainPage::btnGotoLibraryClicked);
    connect(bar->get_btnPhoto(), &QPushButton::toggled, this, &COrvCameraMainPage::btnPhotoToggled);
    connect(bar->get_btnVideo(), &QPushButton::toggled, this, &COrvCameraMainPage::btnVideoToggled);
  }
  // WindowShortcut makes Esc fire only while the page's window is active.
  auto* esc =
      new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
  connect(esc, &QShortcut::activated, this, &COrvCameraMainPage::OnEscClicked);
  // The engine's preview surface draws itself into the video frame; Qt 5's
  // raster windows refuse to paint at all with WA_PaintOnScreen, so the page
  // keeps the default and paints nothing of its own.

  if (IToolbar* bar = GetToolbarForm()) {
    // The page filters both mode buttons so that a press on one released over the other switches
    // mode (HandleSlideGesture).
    bar->get_btnPhoto()->installEventFilter(this);
    bar->get_btnVideo()->installEventFilter(this);
  }
  // Resizes of the video frame reach eventFilter, which places the toolbar again.
  if (m_form) m_form->get_videoframe()->installEventFilter(this);

  // Defaults 300, 3800 and 0 apply when the setting is absent; a value that is not a number reads
  // as 0 through toUInt.
  m_limitFreeSpace = Conf("Record/LimitFreeSpace", 300).toUInt();
  m_fatStopSize = Conf("Record/FATStopSize", 3800).toUInt();
  m_mp4FileTime = Conf("Record/MP4FileTime", 0).toUInt();

  if (IToolbar* bar = GetToolbarForm()) {
    // "/CaptureVideo" anywhere in the string hides the shutter button; any other string, empty
    // included, hides the record button.
    if (modeString.contains(QLatin1String("/CaptureVideo")))
      bar->get_btnTakeAPhoto()->hide();
    else
      bar->get_btnRecord()->hide();
    // Both frames stay disabled until DeferredInit has opened the camera.
    bar->get_frame_18()->setEnabled(false);
    bar->get_frame111()->setEnabled(false);
  }

  // g_filter is a QPointer, so it reads null once the application has deleted the filter; a second
  // page reuses the filter the first one installed.
  if (!g_filter) {
    g_filter = new EngineMessageFilter;
    g_filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_filter);
  }
  // Chained assignment resets all three capture flags to 0.
  m_captureReady = m_noCameraReported = m_captureWasReady = 0;
  if (m_form) m_form->get_noCameraView()->hide();
  // Made without a parent; the destructor stops it, waits for it and deletes it.
  m_worker = new CMyThread;
}

COrvCameraMainPage::~COrvCameraMainPage() {
  // A recording still running ends through its normal road, so its file
  // is finished and visible again before the device goes.
  m_destroying = true;
  if (IToolbar* bar = GetToolbarForm()) {
    if (bar->get_btnRecord()->isChecked()) bar->get_btnRecord()->setChecked(false);
    bar->get_btnPhoto()->removeEventFilter(this);
    bar->get_btnVideo()->removeEventFilter(this);
  }
  // The worker is stopped and waited for before the timers, the device manager and the windows it
  // may use are deleted.
  if (m_worker) m_worker->StopAndWait();
  DeleteTransition();
  delete m_snapTimer;
  m_snapTimer = nullptr;
  delete m_recordTimer;
  m_recordTimer = nullptr;
  delete m_autoStopTimer;
  m_autoStopTimer = nullptr;
  // Deleted only after the unchecked record button has ended any recording.
  delete m_deviceManager;
  m_deviceManager = nullptr;
  CLeftoverRecordings::EndWritten(&m_recordLock);
  DeleteWindows();
  ReleaseHost();
  delete m_worker;
  m_worker = nullptr;
  // Both globals are cleared only when they still refer to this page.
  if (g_stillImagePage == this) g_stillImagePage = nullptr;
  if (g_pageWindow == win32::hwndOf(this)) g_pageWindow = nullptr;
  // The form is released before the factory that made it is destroyed.
  if (m_form) m_form->release();
  if (m_factory) MUICtrler::GetInstance()->DestroyUIFactory(m_factory);
}

// Adds 14 pixels to each side for the frame and uses the work area of the monitor holding the
// video frame, else the system work area. Example: area 1920×1040, page 530×357, so w=544, h=371,
// x=(1920−544)/2−7=681, y=(1040−371)/2−29=305.
void COrvCameraMainPage::CentreOnWorkArea() {
  const int w = width() + 14;
  const int h = height() + 14;
  // Stays all zero if SystemParametersInfoW fails, which centres the page on the origin.
  RECT area = {0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  if (m_form) {
    HMONITOR monitor =
        MonitorFromWindow(win32::hwndOf(m_form->get_videoframe()), MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (monitor && GetMonitorInfoW(monitor, &info)) area = info.rcWork;
  }
  move(area.left + (area.right - area.left - w) / 2 - 7,
       area.top + (area.bottom - area.top - h) / 2 - 29);
}

QWidget* COrvCameraMainPage::GetVideoFrame() const {
  return m_form ? m_form->get_videoframe() : nullptr;
}

int COrvCameraMainPage::GetCurrentDevice() {
  // Without a switch panel the page always uses device 0.
  return HasSwitchPanel() ? SwitchPanelCurrentDevice() : 0;
}

int COrvCameraMainPage::IsFullScreenVisible() {
  QWidget* full = FullScreenWidget();
  return full && full->isVisible() ? 1 : 0;
}

// Starts from the grandparent of the video frame's native window and climbs to the top. Example:
// frame→A→B→C gives B, then C. If the frame's parent or its parent is missing, the page's own
// handle is returned.
HWND COrvCameraMainPage::GetRootWindow() {
  HWND root = win32::hwndOf(this);
  if (!m_form) return root;
  HWND parent = GetParent(win32::hwndOf(m_form->get_videoframe()));
  for (HWND up = parent ? GetParent(parent) : nullptr; up; up = GetParent(up)) root = up;
  return root;
}

// The desktop height comes back only when the video frame is visible and the root's client area is
// at least as wide as the desktop with its top at 1 or less; any other case, or a failed query,
// gives 0.
int COrvCameraMainPage::GetHostScreenHeight() {
  HWND root = GetRootWindow();
  if (!root || !m_form || !m_form->get_videoframe()->isVisible()) return 0;
  RECT client;
  if (!GetClientRect(root, &client)) return 0;
  const QRect desktop = QApplication::desktop()->geometry();
  if (client.right - client.left >= desktop.width() && client.top <= 1) return desktop.height();
  return 0;
}

QString COrvCameraMainPage::GetLastPhotoFile() const {
  // Locked because the worker writes this name when it saves a photo.
  QMutexLocker locker(&m_lastPhotoLock);
  return m_lastPhotoFile;
}

void COrvCameraMainPage::ChooseDevice() {
  // With one camera or none, device 0 is stored. With several cameras and no switch panel yet, the
  // panel is created at the configured id; an existing panel is left as it is.
  if (m_deviceManager->GetDeviceCount() <= 1) {
    m_deviceConfig.SetDeviceID(0);
  } else if (!HasSwitchPanel()) {
    // The setting's default is 1; the device configuration is then asked for the id, writing into
    // the same variable.
    int id = static_cast<int>(Conf("Setting/DeviceID", 1).toUInt());
    m_deviceConfig.GetDeviceID(&id);
    CreateSwitchPanel(id);
  }
}

void COrvCameraMainPage::DeferredInit() {
  // Set first, before any of the steps below.
  m_deferredInitDone = true;
  m_orientation = GetDisplayOrientation();
  m_topology = GetDisplayTopology();
  // The busy cursor and the wait window last until this function returns.
  CBusyCursor busy;
  CWaitWindow wait(win32::hwndOf(this));
  g_pageWindow = win32::hwndOf(this);
  // The host shows busy (-1) during the start and goes back to 0 near the end.
  if (ConnectHost()) HostSetBusy(-1);
  GetToolbarForm();
  ShowToolbar();
  CreateDeferredPanels();
  HostAttach(true);
  // Created only once; a later call reuses the existing manager.
  if (!m_deviceManager) m_deviceManager = new CDeviceManager;
  ShowLeftoverRecordings();

  // The camera is opened only on the internal display topology; otherwise a no-camera message is
  // posted, to be handled after this start returns.
  if (m_deviceManager && m_topology == DISPLAYCONFIG_TOPOLOGY_INTERNAL) {
    m_deviceManager->EnumerateDevices(0);
    ChooseDevice();
    const int index = GetCurrentDevice();
    // Only E_FAIL counts as a failed open; every other result is taken as opened.
    if (m_deviceManager->OpenDevice(PreviewOwner(), index) == E_FAIL) {
      m_captureReady = 0;
    } else {
      m_deviceManager->SetStillImageCallback(index, orv::StillImageCallback);
      m_captureReady = 1;
      PlacePreview(index);
    }
  } else {
    m_captureReady = 0;
    m_noCameraReported = 1;
    PostMessageW(win32::hwndOf(this), WM_ORV_NO_CAMERA, 0, 0);
  }
  // Keeps the readiness as it was after the open, before StartModeFromModeString may clear
  // m_captureReady.
  m_captureWasReady = m_captureReady;
  StartModeFromModeString();

  if (IToolbar* bar = GetToolbarForm()) {
    bar->get_frame_18()->setEnabled(true);
    if (!m_captureReady)
      bar->get_frame111()->setEnabled(false);
    else
      bar->get_frame111()->setEnabled(true);
  }
  if (m_host) {
    HostSetBusy(0);
    // An embedded page pushes its toolbar frame 44 pixels down.
    if (m_embedded && GetToolbarForm())
      GetToolbarForm()->get_frame_18()->setContentsMargins(0, 44, 0, 0);
    HostAddFlag(8);
  }
  // Last, so the margins are worked out for the finished layout.
  AdjustToolbarMargins();
}

// Steps 14 and 15 of the start: choose photo or video mode and start its preview.
void COrvCameraMainPage::StartModeFromModeString() {
  // With no mode string and a ready camera, the setting (default photo) is read, the device
  // configuration may override it, and 1 means photo.
  if (m_modeString.isEmpty() && m_captureReady) {
    int modal = Conf("Setting/bPhotoModal", 1).toBool() ? 1 : 0;
    m_deviceConfig.GetModal(&modal);
    m_modeString = modal == 1 ? QStringLiteral("/CapturePhoto") : QStringLiteral("/CaptureVideo");
  }
  IToolbar* bar = GetToolbarForm();
  // With no device manager, no ready camera or no toolbar, no preview starts.
  if (!m_deviceManager || !m_captureReady || !bar) return;
  m_deviceManager->SetRotation(m_orientation);
  const int index = GetCurrentDevice();
  if (m_modeString.contains(QLatin1String("/CaptureVideo"))) {
    // An already checked button would emit no toggled signal, so the preview starts here;
    // otherwise setChecked(true) emits toggled and btnVideoToggled starts it. The photo branch
    // below works the same way.
    if (bar->get_btnVideo()->isChecked()) {
      bar->get_btnTakeAPhoto()->hide();
      bar->get_btnRecord()->show();
      emit PreviewModeChanged(false);
      if (!m_deviceManager->StartVideoPreview(index)) m_captureReady = 0;
    } else {
      bar->get_btnVideo()->setChecked(true);
    }
  } else if (bar->get_btnPhoto()->isChecked()) {
    if (!m_deviceManager->StartPhotoPreview(index)) m_captureReady = 0;
  } else {
    bar->get_btnPhoto()->setChecked(true);
  }
}

void COrvCameraMainPage::PlacePanels() {
  PlacePanelsOfWindows();
  PlacePreview(GetCurrentDevice());
}

// The preview fills its owner (the full-screen window or the video frame),
// given in the owner's own coordinates.
void COrvCameraMainPage::PlacePreview(int index) {
  if (!m_deviceManager || !m_form) return;
  const QRect area =
      IsFullScreenVisible() ? FullScreenWidget()->rect() : m_form->get_videoframe()->rect();
  // An empty rectangle, as of a frame not yet laid out, is not passed on.
  if (!area.isEmpty()) m_deviceManager->SetVideoRect(index, area);
}

// Only for a host as wide as the screen: d is the screen height minus the top of the lower frame
// and minus the bottom of the upper frame. Example: h=1080, 200 and 700 give d=180, the upper
// frame's bottom margin. With 400 and 800, d=−120, and the lower frame's bottom margin becomes its
// height plus 120.
void COrvCameraMainPage::AdjustToolbarMargins() {
  IToolbar* bar = GetToolbarForm();
  if (!bar) return;
  QFrame* top = bar->get_frameOffsetTop();
  QFrame* bottom = bar->get_frameOffsetBom();
  const int h = GetHostScreenHeight();
  QMargins topMargins = top->contentsMargins();
  QMargins bottomMargins = bottom->contentsMargins();
  if (h != 0) {
    const int topBottom = top->mapToGlobal(QPoint(0, top->height())).y();
    const int bomTop = bottom->mapToGlobal(QPoint(0, 0)).y();
    const int d = h - bomTop - topBottom;
    if (d < 0) {
      bottomMargins.setBottom(bottom->height() - d);
      topMargins.setBottom(0);
    } else {
      topMargins.setBottom(d);
      bottomMargins.setBottom(0);
    }
    if (HasCaptureBar())
      CaptureBarSetPanelHeight(
          bar->get_frame111()->mapToGlobal(QPoint(0, bar->get_frame111()->height())).y());
  } else {
    // In any other host both margins go back to 0.
    topMargins.setBottom(0);
    bottomMargins.setBottom(0);
  }
  top->setContentsMargins(topMargins);
  bottom->setContentsMargins(bottomMargins);
  // Runs on every resize too, so the capture buttons always follow m_captureReady.
  bar->get_btnRecord()->setEnabled(m_captureReady != 0);
  bar->get_btnTakeAPhoto()->setEnabled(m_captureReady != 0);
}

void COrvCameraMainPage::LayOutAsShown() {
  // A page already on the screen is laid out by Qt itself.
  if (isVisible()) return;
  if (m_form) m_form->get_frame_rightpanel()->hide();
  // Layouts of a window never shown run only when it shows: each level is
  // laid out here, parents first, for the page's present size.
  QList<QWidget*> levels{this};
  levels += findChildren<QWidget*>();
  for (QWidget* level : levels)
    if (QLayout* layout = level->layout()) layout->activate();
}

void COrvCameraMainPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous show, one the window system makes, only refreshes the About texts; the rest runs
  // only for shows the program asks for.
  if (event->spontaneous()) {
    if (HasAboutPanel()) RefreshAboutTexts();
    return;
  }
  ShowTitleBar();
  if (m_form) m_form->get_frame_rightpanel()->hide();
  // Paired with AllowDisplayOff in hideEvent.
  KeepDisplayOn();
  // Centred on a work area smaller than itself, the page would start with
  // its buttons beyond the screen's edge.
  KeepWithinWorkArea(this);
  KeepWithinWorkAreaOnceExposed(this);
}

void COrvCameraMainPage::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A hide from the window system does nothing here; a program hide unchecks record (ending a
  // recording), leaves full screen, closes the device and undoes what showEvent did.
  if (event->spontaneous()) return;
  if (m_form) m_form->get_frame_rightpanel()->show();
  if (IToolbar* bar = GetToolbarForm()) bar->get_btnRecord()->setChecked(false);
  ShowFullScreen(false);
  SwitchPanelHide();
  RecordSetVisible(false);
  SnapSetVisible(false);
  if (m_deviceManager) m_deviceManager->CloseDevice(GetCurrentDevice());
  HostAttach(false);
  AllowDisplayOff();
}

void COrvCameraMainPage::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Moving and resizing both place the panels again; a resize also changes the margins, because
  // the height may have changed.
  PlacePanels();
}

void COrvCameraMainPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlacePanels();
  AdjustToolbarMargins();
}

void COrvCameraMainPage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  NotifyTitleBarWindowState();
  // The window manager gives back the place the page had before it was
  // maximised, which a screen that shrank meanwhile no longer holds. No
  // display change comes then; the place may arrive after the new state.
  const auto oldState = static_cast<QWindowStateChangeEvent*>(event)->oldState();
  // Acts only when the page leaves the maximised state.
  if ((oldState & Qt::WindowMaximized) && !(windowState() & Qt::WindowMaximized)) {
    KeepWithinWorkArea(this);
    KeepWithinWorkAreaOnceExposed(this);
  }
}

void COrvCameraMainPage::mousePressEvent(QMouseEvent* event) {
  // While the About panel is open, a left click only closes it. Otherwise a click inside the video
  // frame, outside the title bar and with a ready camera, opens full screen.
  if (event->button() != Qt::LeftButton) return;
  if (HasAboutPanel()) {
    DeleteAboutPanel();
    return;
  }
  if (!m_form) return;
  QWidget* video = m_form->get_videoframe();
  const QPoint inVideo = video->mapFrom(this, event->pos());
  if (video->rect().contains(inVideo) && !TitleBarRect().contains(event->pos()) && m_captureReady)
    ShowFullScreen(true);
}

bool COrvCameraMainPage::eventFilter(QObject* watched, QEvent* event) {
  IToolbar* bar = GetToolbarForm();
  // The event is always passed on, whatever HandleSlideGesture returns.
  if (bar && (watched == bar->get_btnPhoto() || watched == bar->get_btnVideo()))
    HandleSlideGesture(watched, event);
  else if (m_form && watched == m_form->get_videoframe() && event->type() == QEvent::Resize)
    PlaceToolbar();
  return QObject::eventFilter(watched, event);
}
