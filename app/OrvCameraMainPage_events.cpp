// Window messages of the page: deferred work, engine notifications, display
// changes, power broadcasts; the engine callbacks and the worker's ticks.
#include "OrvCameraMainPage_p.h"

#include "BusyCursor.h"
#include "MonitorCtrl.h"
#include "StillImageEvent.h"

#include <QApplication>
#include <QGraphicsView>
#include <QTimer>

#include <vector>

using namespace page;

// Both counts come from the first call, and each buffer holds at least one entry so that data() is
// never null when a count is zero. Either call failing gives 0, which RecheckDisplayTopology
// treats as a topology other than DISPLAYCONFIG_TOPOLOGY_INTERNAL.
int GetDisplayTopology() {
  uint32_t paths = 0, modes = 0;
  if (GetDisplayConfigBufferSizes(QDC_DATABASE_CURRENT, &paths, &modes) != 0) return 0;
  std::vector<DISPLAYCONFIG_PATH_INFO> pathInfo(paths ? paths : 1);
  std::vector<DISPLAYCONFIG_MODE_INFO> modeInfo(modes ? modes : 1);
  DISPLAYCONFIG_TOPOLOGY_ID topology = static_cast<DISPLAYCONFIG_TOPOLOGY_ID>(0);
  if (QueryDisplayConfig(QDC_DATABASE_CURRENT, &paths, pathInfo.data(), &modes, modeInfo.data(),
                         &topology) != 0)
    return 0;
  return static_cast<int>(topology);
}

// Only the first display device, index 0, is read. The result is in degrees, and the default
// orientation or any failed call gives 0.
int GetDisplayOrientation() {
  DISPLAY_DEVICEW device = {};
  device.cb = sizeof(device);
  if (!EnumDisplayDevicesW(nullptr, 0, &device, 0)) return 0;
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  if (!EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) return 0;
  switch (mode.dmDisplayOrientation) {
    case DMDO_90:
      return 90;
    case DMDO_180:
      return 180;
    case DMDO_270:
      return 270;
    default:
      return 0;
  }
}

// The handling is only posted, so it runs later in winEvent rather than inside the dispatch call
// that invoked this callback. Kinds other than these two are ignored, and the result is always 0.
int orv::DeviceEventCallback(intptr_t kind, intptr_t, intptr_t, intptr_t, intptr_t) {
  if (kind == 1)
    PostMessageW(g_pageWindow, WM_ORV_DEVICE_LOST, 0, 0);
  else if (kind == 25)
    PostMessageW(g_pageWindow, WM_ORV_ENGINE_EVENT, 0, 0);
  return 0;
}

// The pointer is read once into a local, so a page cleared meanwhile is not touched twice.
// postEvent queues the event to the page's thread, where customEvent takes it; with no page, the
// image is dropped.
int orv::StillImageCallback(void* bytes, int length) {
  COrvCameraMainPage* target = g_stillImagePage;
  if (!target) return 0;
  QCoreApplication::postEvent(target, new StillImageEvent(bytes, length));
  return 0;
}

// Tick function that StartWorkerTimer gives the worker; target is the page passed to
// SetTimerCallback.
void SnapTimerCallback(void* target) {
  if (target) static_cast<COrvCameraMainPage*>(target)->ShowSnapTime();
}

void RecordTimerCallback(void* target) {
  if (target) static_cast<COrvCameraMainPage*>(target)->ShowRecordTime();
}

void SetEngineMessageTarget(HWND window) { g_pageWindow = window; }

// A WM_ORV_ENGINE_NOTIFY sent to any other window is reposted to the page window with the same
// wParam and lParam. The message is never consumed here, and the previous filter, if any, still
// decides the result.
bool AppEventFilter(void* message, long* result) {
  auto* msg = static_cast<MSG*>(message);
  if (msg && result && msg->message == WM_ORV_ENGINE_NOTIFY && g_pageWindow &&
      msg->hwnd != g_pageWindow)
    PostMessageW(g_pageWindow, WM_ORV_ENGINE_NOTIFY, msg->wParam, msg->lParam);
  if (g_previousFilter) return g_previousFilter(message, result);
  return false;
}

void COrvCameraMainPage::customEvent(QEvent* event) {
  if (!event || event->type() != StillImageEvent::kType) return;
  auto* still = static_cast<StillImageEvent*>(event);
  // A worker still writing the previous photo keeps its copy: this one is
  // written here instead. A worker in timer mode is finished first.
  if (m_worker && !(m_worker->isRunning() && !m_worker->IsPeriodic())) {
    // The worker is stopped before reuse, which ends a running timer mode, including a running
    // self-timer countdown.
    m_worker->StopAndWait();
    // Taken here on the GUI thread, because SavePhoto on the worker reads m_workerDeviceIndex
    // instead of the current device.
    m_workerDeviceIndex = GetCurrentDevice();
    m_worker->SetImageData(still->buffer(), still->length(), this);
    m_worker->start(QThread::InheritPriority);
    return;
  }
  // Without a usable worker, the photo is written synchronously on the GUI thread.
  SavePhoto(still->buffer());
}

// The window the preview video is attached to: the full-screen window while it is shown, then the
// form's video frame, then the page itself.
HWND COrvCameraMainPage::PreviewOwner() {
  if (IsFullScreenVisible()) return FullScreenHandle();
  return m_form ? win32::hwndOf(m_form->get_videoframe()) : win32::hwndOf(this);
}

// Every case returns false, so Qt still handles each message after this.
bool COrvCameraMainPage::winEvent(MSG* message, long*) {
  switch (message->message) {
    case WM_ORV_DEFERRED_INIT:
      OnDeferredInitMessage();
      break;
    case WM_DISPLAYCHANGE:
      PlacePanels();
      // Posted rather than called, so the topology is read after this message has been handled.
      PostMessageW(win32::hwndOf(this), WM_ORV_TOPOLOGY_CHECK, 0, 0);
      break;
    case WM_POWERBROADCAST:
      OnPowerBroadcast(message->wParam);
      break;
    case WM_ORV_REINIT:
      // On failure, one retry follows after 2000 ms through RefreshDevice, which ignores its own
      // result.
      if (!ReopenPreview(PreviewOwner(), GetCurrentDevice())) {
        qDebug("Init Device Fail");
        QTimer::singleShot(2000, this, &COrvCameraMainPage::RefreshDevice);
      }
      break;
    case WM_HELP:
      OpenHelpPage();
      break;
    case WM_ORV_ENGINE_NOTIFY:
      if (m_deviceManager)
        m_deviceManager->DispatchEngineMessage(message->lParam, orv::DeviceEventCallback);
      break;
    case WM_ORV_DEVICE_LOST:
      DeviceLostEvent();
      break;
    case WM_ORV_ENGINE_EVENT:
      if (m_deviceManager) m_deviceManager->PlayShutterSound();
      break;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(message);
      break;
    case WM_ORV_NO_CAMERA:
      // The box appears only if capture is still not ready when the posted message arrives.
      if (!m_captureReady)
        ShowMessageBox(2, GetStringById(kProgramTitleText), GetStringById(kNoCameraText));
      break;
    case WM_ORV_TOPOLOGY_CHECK:
      RecheckDisplayTopology();
      break;
    default:
      break;
  }
  return false;
}

void COrvCameraMainPage::OnDeferredInitMessage() {
  DeferredInit();
  if (FullScreenWidget() && m_captureReady) {
    ShowFullScreen(true);
    PlacePanels();
  } else if (!m_captureReady && m_noCameraReported == 0 && m_form) {
    m_form->get_noCameraView()->show();
  }
  int firstRun = 0;
  // firstRun stays 0, and no prompt is made, when GPS support is switched off in the
  // configuration.
  if (Conf("Support/GPS", 1).toUInt() != 0) m_deviceConfig.GetFirstRun(&firstRun);
  // The first run's prompt is the last form of the start.
  const bool prompt = firstRun && MakeGpsPrompt();
  emit StartFormsMade();
  // Runs only after StartFormsMade, and only if MakeGpsPrompt succeeded.
  if (prompt) RunGpsPrompt();
}

void COrvCameraMainPage::OnPowerBroadcast(WPARAM event) {
  IToolbar* bar = GetToolbarForm();
  switch (event) {
    case PBT_APMQUERYSUSPEND:
    case PBT_APMQUERYSTANDBY:
      // On a suspend query, a pending countdown is cancelled and the record switch is turned off
      // before the system sleeps.
      if (m_countdownActive) CancelCountdown();
      if (bar) bar->get_btnRecord()->setChecked(false);
      break;
    case PBT_APMSUSPEND:
    case PBT_APMSTANDBY:
      // Suspend and resume are handled only with a device manager and on Vista or later. The
      // self-timer only stops ticking here; its countdown stays pending.
      if (!m_deviceManager || !IsVistaOrLater()) break;
      HaltSelfTimer();
      if (bar) bar->get_btnRecord()->setChecked(false);
      m_deviceManager->CloseDevice(GetCurrentDevice());
      break;
    case PBT_APMRESUMEAUTOMATIC: {
      if (!m_deviceManager || !IsVistaOrLater()) break;
      // The busy cursor lasts until the end of this case block.
      CBusyCursor busy;
      if (m_countdownActive) CancelCountdown();
      if (bar) bar->get_btnRecord()->setChecked(false);
      repaint();
      RepaintPanels();
      // The device is reopened later through WM_ORV_REINIT, which retries once on failure.
      PostMessageW(win32::hwndOf(this), WM_ORV_REINIT, 0, 0);
      break;
    }
    default:
      break;
  }
}

void COrvCameraMainPage::OnGetMinMaxInfo(MSG* message) {
  auto* info = reinterpret_cast<MINMAXINFO*>(message->lParam);
  if (!info) return;
  // The system work area is the fallback when the window's monitor cannot be read.
  RECT area = {0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  LONG width = area.right - area.left, height = area.bottom - area.top;
  LONG x0 = area.left, y0 = area.top;
  HMONITOR monitor = MonitorFromWindow(message->hwnd, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  if (monitor && GetMonitorInfoW(monitor, &mi)) {
    width = mi.rcWork.right - mi.rcWork.left;
    height = mi.rcWork.bottom - mi.rcWork.top;
    // An offset of 0 is used when the work area starts at the monitor's edge; otherwise the
    // taskbar's width or height is added to the maximized position.
    x0 = mi.rcWork.left == mi.rcMonitor.left ? 0 : mi.rcWork.left;
    y0 = mi.rcWork.top == mi.rcMonitor.top ? 0 : mi.rcWork.top;
  }
  // The maximized size is the work area less twice the maximized position on each axis. For
  // example, a position of -8 and a work width of 1920 give 1936.
  info->ptMaxTrackSize.x = info->ptMaxSize.x = width - 2 * info->ptMaxPosition.x;
  info->ptMaxTrackSize.y = info->ptMaxSize.y = height - 2 * info->ptMaxPosition.y;
  info->ptMaxPosition.x += x0;
  info->ptMaxPosition.y += y0;
}

int COrvCameraMainPage::ReopenPreview(HWND owner, int index) {
  // Without a device manager the result is 1, so WM_ORV_REINIT schedules no retry.
  if (!m_deviceManager) return 1;
  m_deviceManager->OpenDevice(owner, index);
  const int orientation = GetDisplayOrientation();
  // Rotation is sent only when the orientation differs from the one last stored.
  if (orientation != m_orientation) {
    m_orientation = orientation;
    m_deviceManager->SetRotation(orientation);
  }
  m_deviceManager->SetStillImageCallback(index, orv::StillImageCallback);
  IToolbar* bar = GetToolbarForm();
  const bool photo = bar && bar->get_btnPhoto()->isChecked();
  // Photo preview is started only when the photo button is checked; otherwise, including when
  // there is no toolbar, video preview is started.
  const int result =
      photo ? m_deviceManager->StartPhotoPreview(index) : m_deviceManager->StartVideoPreview(index);
  m_captureReady = result ? 1 : 0;
  // Opening places the video at the owner's screen rectangle; it belongs at
  // the owner's own origin.
  PlacePreview(index);
  if (HasSwitchPanel()) {
    SwitchPanelSetAnchor(IsFullScreenVisible() != 0);
    // The switch panel is hidden when there is one device or none.
    if (m_deviceManager->GetDeviceCount() <= 1) SwitchPanelHide();
  }
  return result;
}

// The result is ignored, so a failure here is not retried.
void COrvCameraMainPage::RefreshDevice() { ReopenPreview(PreviewOwner(), GetCurrentDevice()); }

void COrvCameraMainPage::DeviceLostEvent() {
  if (m_deviceManager) {
    // The record switch is turned off before the device is closed, and OnEscClicked then leaves
    // the current view.
    if (IToolbar* bar = GetToolbarForm()) bar->get_btnRecord()->setChecked(false);
    m_deviceManager->CloseDevice(GetCurrentDevice());
    m_deviceManager->EnumerateDevices(1);
  }
  OnEscClicked();
}

void COrvCameraMainPage::RecheckDisplayTopology() {
  if (!m_deferredInitDone) return;  // the start reads the topology itself
  const int topology = GetDisplayTopology();
  IToolbar* bar = GetToolbarForm();
  // Only a change of topology acts here; a change between two topologies that are not internal
  // only updates m_topology.
  if (topology != m_topology) {
    if (topology == DISPLAYCONFIG_TOPOLOGY_INTERNAL) {
      if (!m_deviceManager) m_deviceManager = new CDeviceManager;
      const HWND owner = PreviewOwner();
      m_deviceManager->EnumerateDevices(0);
      // A device is chosen only when capture has never been ready. Otherwise the current device is
      // reopened.
      if (!m_captureWasReady) ChooseDevice();
      const int index = GetCurrentDevice();
      m_deviceManager->OpenDevice(owner, index);
      m_deviceManager->SetStillImageCallback(index, orv::StillImageCallback);
      m_captureReady = 1;
      m_deviceManager->SetRotation(m_orientation);
      // When capture was ready before, the preview restarts in whichever mode button is checked.
      // If neither is checked, no preview starts, yet m_captureReady stays 1.
      if (m_captureWasReady) {
        if (bar && bar->get_btnVideo()->isChecked()) {
          if (!m_deviceManager->StartVideoPreview(index)) m_captureReady = 0;
        } else if (bar && bar->get_btnPhoto()->isChecked()) {
          if (!m_deviceManager->StartPhotoPreview(index)) m_captureReady = 0;
        }
      } else {
        m_captureWasReady = 1;
        StartModeFromModeString();
      }
      if (HasSwitchPanel() && m_deviceManager->GetDeviceCount() > 1)
        SwitchPanelSetAnchor(IsFullScreenVisible() != 0);
      PlacePreview(index);
    } else if (m_topology == DISPLAYCONFIG_TOPOLOGY_INTERNAL) {
      ShowFullScreen(false);
      if (m_deviceManager) {
        const int index = GetCurrentDevice();
        if (m_deviceManager->IsRecording(index) && bar) bar->get_btnRecord()->setChecked(false);
        m_deviceManager->CloseDevice(index);
      }
      SwitchPanelHide();
      m_captureReady = 0;
      // Set before posting, so OnDeferredInitMessage does not also show the no-camera view.
      m_noCameraReported = 1;
      PostMessageW(win32::hwndOf(this), WM_ORV_NO_CAMERA, 0, 0);
    }
    m_topology = topology;
    if (bar) {
      // The capture controls follow m_captureReady as set by either branch above.
      bar->get_frame111()->setEnabled(m_captureReady != 0);
      bar->get_btnRecord()->setEnabled(m_captureReady != 0);
      bar->get_btnTakeAPhoto()->setEnabled(m_captureReady != 0);
    }
  }
  // Orientation is checked on every call, whether or not the topology changed.
  const int orientation = GetDisplayOrientation();
  if (orientation != m_orientation) {
    m_orientation = orientation;
    if (m_deviceManager) {
      m_deviceManager->SetRotation(orientation);
      m_deviceManager->ApplyRotation(orientation);
    }
    PlacePanels();
  }
}
