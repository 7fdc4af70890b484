// The page's controls other than the shutter and record buttons: mode and
// camera switches, settings, full screen, Esc, viewers, help, About, close.
#include "OrvCameraMainPage_p.h"

#include "QueuedClickFilter.h"

#include "WaitWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QGraphicsView>
#include <QMouseEvent>

using namespace page;

namespace {

// Class ids handed to the host to open its photo viewer plug-in and its video viewer plug-in.
const char kPhotoViewerClass[] = "{43D8A468-F100-4082-A13E-20D417246D89}";
const char kVideoViewerClass[] = "{081C20F5-A919-46ba-8F4E-AA6DCD0CD7B7}";

}  // namespace

// Kinds 256, 512, 768 and 1024 each pick a folder and a program file; any other kind returns false
// and leaves both buffers untouched. Both buffers must hold MAX_PATH characters.
bool GetSiblingProgramPath(int kind, WCHAR* path, WCHAR* program) {
  QString folder, file;
  switch (kind) {
    case 256:
      folder = QStringLiteral("Video");
      file = QStringLiteral("ZeloVideo.exe");
      break;
    case 512:
      folder = QStringLiteral("Photo");
      file = QStringLiteral("ZeloPhoto.exe");
      break;
    case 768:
      folder = QStringLiteral("Music");
      file = QStringLiteral("ZeloMusic.exe");
      break;
    case 1024:
      folder = QStringLiteral("Camera");
      file = QStringLiteral("ZeloCamera.exe");
      break;
    default:
      return false;
  }
  // The program name is copied even when no path is asked for.
  if (program) win32::wcopy(program, MAX_PATH, file);
  if (!path) return true;
  // Clears the first MAX_PATH/2 characters before the full path is copied in.
  std::fill(path, path + MAX_PATH / 2, u'\0');
  QString base = QCoreApplication::applicationDirPath();
  // applicationDirPath uses '/' separators, so this drops the last folder. Example:
  // "C:/Apps/Camera" gives "C:/Apps", then "C:/Apps/Photo/" plus the file.
  base = base.left(base.lastIndexOf(QLatin1Char('/')));
  const QString full = base + QLatin1Char('/') + folder + QLatin1Char('/') + file;
  qDebug() << "sibling program" << full;
  win32::wcopy(path, MAX_PATH, full);
  return true;
}

// Returns 1 with the text copied, and 0 for a null buffer or an empty version.
int GetProgramFileVersion(WCHAR* version) {
  if (!version) return 0;
  // The program's version resource: the version the build stamped in.
  const QString text = QCoreApplication::applicationVersion();
  if (text.isEmpty()) return 0;
  win32::wcopy(version, MAX_PATH, text);
  return 1;
}

void COrvCameraMainPage::btnPhotoToggled(bool checked) {
  // The button that loses the check in the switch does nothing; only the newly checked one acts.
  if (!checked) return;
  // Over the full-screen window when it shows, else over the page.
  CWaitWindow wait(IsFullScreenVisible() ? FullScreenHandle() : win32::hwndOf(this));
  m_modeSwitching = 1;
  SwitchPanelSetDisabled(true);
  IToolbar* bar = GetToolbarForm();
  // The toolbar is used unchecked; this slot is connected only when the toolbar exists.
  bar->get_btnRecord()->hide();
  bar->get_btnTakeAPhoto()->show();
  emit PreviewModeChanged(true);
  // A failed preview clears m_captureReady, and FocusAfterSwitch then shows the no-camera state.
  if (m_deviceManager && !m_deviceManager->StartPhotoPreview(GetCurrentDevice()))
    m_captureReady = 0;
  m_modeSwitching = 0;
  FocusAfterSwitch();
  DiscardMouseClicks();
}

void COrvCameraMainPage::btnVideoToggled(bool checked) {
  if (!checked) return;
  CWaitWindow wait(IsFullScreenVisible() ? FullScreenHandle() : win32::hwndOf(this));
  m_modeSwitching = 1;
  SwitchPanelSetDisabled(true);
  IToolbar* bar = GetToolbarForm();
  bar->get_btnTakeAPhoto()->hide();
  bar->get_btnRecord()->show();
  emit PreviewModeChanged(false);
  if (m_deviceManager && !m_deviceManager->StartVideoPreview(GetCurrentDevice()))
    m_captureReady = 0;
  m_modeSwitching = 0;
  FocusAfterSwitch();
  DiscardMouseClicks();
}

// Step 9 of a switch: focus when capture is ready, else the no-camera state.
void COrvCameraMainPage::FocusAfterSwitch() {
  // The switch panel, disabled at the start of a switch, is enabled again only here; after a
  // failure it stays disabled and hidden.
  if (m_captureReady) {
    if (IsFullScreenVisible()) {
      FullScreenWidget()->setFocus();
    } else {
      SetActiveWindow(GetRootWindow());
      SetFocus(GetRootWindow());
    }
    SwitchPanelSetDisabled(false);
    return;
  }
  // After a failure the page leaves full screen, hides the switch panel, disables capture and
  // shows the no-camera view.
  ShowFullScreen(false);
  SwitchPanelHide();
  if (IToolbar* bar = GetToolbarForm()) {
    bar->get_frame111()->setEnabled(false);
    bar->get_btnRecord()->setEnabled(false);
    bar->get_btnTakeAPhoto()->setEnabled(false);
  }
  if (m_form) m_form->get_noCameraView()->show();
}

void COrvCameraMainPage::DiscardMouseClicks() {
  // Taps made while the switch ran are dropped: they are still queued as
  // input of the page's windows (in full screen: of its bars there).
  QList<QWidget*> targets;
  if (IsFullScreenVisible())
    targets << CaptureBarWidget() << SwitchPanelWidget();
  else
    targets << this;
  QueuedClickFilter::Drop(targets);
}

void COrvCameraMainPage::slotPreviewModeChanged(bool photo) {
  IToolbar* bar = GetToolbarForm();
  if (!bar) return;
  // Checking a button that is not yet checked emits toggled and switches the preview; an already
  // checked button stays as it is.
  if (photo)
    bar->get_btnPhoto()->setChecked(true);
  else
    bar->get_btnVideo()->setChecked(true);
}

bool COrvCameraMainPage::HandleSlideGesture(QObject* watched, QEvent* event) {
  IToolbar* bar = GetToolbarForm();
  auto* button = qobject_cast<QPushButton*>(watched);
  // Only a release over the checked, enabled mode button counts. Example: press on Photo, slide
  // and release over Video: Video is checked, btnVideoToggled runs and true is returned.
  if (!bar || !button || !button->isChecked() || !button->isEnabled()) return false;
  if (event->type() != QEvent::MouseButtonRelease) return false;
  QPushButton* other = button == bar->get_btnPhoto() ? bar->get_btnVideo() : bar->get_btnPhoto();
  const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
  if (other->rect().contains(other->mapFromGlobal(global))) {
    other->setChecked(true);
    return true;
  }
  return false;
}

void COrvCameraMainPage::btnForwardClicked(bool checked) {
  // An unchecking click does nothing.
  if (checked) SwitchCamera(true);
}

void COrvCameraMainPage::btnBackwardClicked(bool checked) {
  if (checked) SwitchCamera(false);
}

void COrvCameraMainPage::SwitchCamera(bool forward) {
  // Stores 0 for forward and 1 for backward; the device closed is the one the panel gives for the
  // opposite direction, the one reopened is the one it gives for this direction.
  m_deviceConfig.SetDeviceID(forward ? 0 : 1);
  CWaitWindow wait(IsFullScreenVisible() ? FullScreenHandle() : win32::hwndOf(this));
  SetBarsEnabled(false);
  if (m_deviceManager) m_deviceManager->CloseDevice(SwitchPanelDevice(!forward));
  ReopenPreview(PreviewOwner(), SwitchPanelDevice(forward));
  FocusAfterSwitch();
  SetBarsEnabled(true);
  SetRecordingControlsDisabled(false);
  DiscardMouseClicks();
}

void COrvCameraMainPage::btnSettingClicked() { RunSettingsDialog(); }

void COrvCameraMainPage::RecordQualityChanged(bool changed) {
  // Free space is checked again on every call, without warning (0).
  CheckRecordSpace(win32::wptr(GetMyVideosPath()), 0);
  IToolbar* bar = GetToolbarForm();
  // Only a real change while in video mode rebuilds the format, in this order: stop any recording,
  // set up the format, restart the preview.
  if (changed && bar && bar->get_btnVideo()->isChecked() && m_deviceManager) {
    const int index = GetCurrentDevice();
    m_deviceManager->StopRecordIfRecording(index);
    m_deviceManager->SetupRecordFormat(index);
    m_deviceManager->StartVideoPreview(index);
  }
}

void COrvCameraMainPage::PreviewQualityChanged() {
  if (!m_deviceManager) return;
  const int index = GetCurrentDevice();
  IToolbar* bar = GetToolbarForm();
  // The capture size applies only in photo mode; the flip always applies.
  if (bar && bar->get_btnPhoto()->isChecked()) m_deviceManager->ApplyCaptureSize(index, 1);
  m_deviceManager->ApplyFlip(index, 1);
}

void COrvCameraMainPage::btnFullScreenClicked() { ShowFullScreen(true); }

void COrvCameraMainPage::FullScreenSwitched(BOOL on) {
  // Without a ready camera, switching full screen moves nothing.
  if (!m_deviceManager || !m_captureReady) return;
  const int index = GetCurrentDevice();
  const int count = m_deviceManager->GetDeviceCount();
  if (on) {
    m_deviceManager->SetOwnerWindow(index, FullScreenHandle());
    PlacePanels();
    CaptureBarSetVisible(true);
    // The switch panel is anchored to full screen only when more than one camera exists.
    if (HasSwitchPanel() && count > 1) SwitchPanelSetAnchor(true);
    return;
  }
  if (HasSwitchPanel() && count > 1) SwitchPanelSetAnchor(false);
  CaptureBarSetVisible(false);
  // Leaving full screen brings back the record panel while recording and the snap panel while a
  // countdown runs.
  if (m_deviceManager->IsRecording(index) && !IsRecordPanelVisible()) RecordSetVisible(true);
  if (m_countdownActive && !IsSnapPanelVisible()) SnapSetVisible(true);
  if (m_form) m_deviceManager->SetOwnerWindow(index, win32::hwndOf(m_form->get_videoframe()));
  PlacePanels();
  ShowToolbar();
}

void COrvCameraMainPage::OnEscClicked() {
  IToolbar* bar = GetToolbarForm();
  // One action per press, in this order: cancel a countdown, else stop a recording, else leave
  // full screen.
  if (m_countdownActive) {
    CancelCountdown();
  } else if (bar && bar->get_btnRecord()->isChecked()) {
    bar->get_btnRecord()->setChecked(false);
  } else if (IsFullScreenVisible()) {
    ShowFullScreen(false);
  }
}

void COrvCameraMainPage::btnGotoLibraryClicked() {
  IToolbar* bar = GetToolbarForm();
  if (bar && bar->get_btnPhoto()->isChecked())
    btnGotoPhotoClicked();
  else
    btnGotoVideoClicked();
}

void COrvCameraMainPage::btnGotoPhotoClicked() { HandOverToViewer(true); }

void COrvCameraMainPage::btnGotoVideoClicked() { HandOverToViewer(false); }

void COrvCameraMainPage::HandOverToViewer(bool photo) {
  // Tried in order: the host's viewer plug-in, the sibling viewer program, Explorer with the last
  // capture selected, and finally the pictures or videos folder.
  if (m_host) {
    HostSwitchToPlugin(QLatin1String(photo ? kPhotoViewerClass : kVideoViewerClass),
                       photo ? QStringLiteral("/ViewPhotoRoll") : QStringLiteral("/ViewVideoRoll"));
    return;
  }
  WCHAR path[MAX_PATH] = {0};
  WCHAR program[MAX_PATH] = {0};
  // The result is not checked; a path left empty fails the exists test and falls through.
  GetSiblingProgramPath(photo ? 512 : 256, path, program);
  const QString argument =
      photo ? QStringLiteral("/ViewPhotoRoll") : QStringLiteral("/ViewVideoRoll");
  if (QFile::exists(QString::fromUtf16(path))) {
    LaunchProcess(path, reinterpret_cast<const WCHAR*>(argument.utf16()), false);
    return;
  }
  // The photo name is read under its lock, since the worker writes it.
  const QString last = photo ? GetLastPhotoFile() : m_lastVideoFile;
  if (!last.isEmpty() && QFile::exists(last)) {
    QString selected = last;
    // Explorer's /select takes backslash separators.
    selected.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString parameters = QStringLiteral(" /select,\"") + selected + QLatin1Char('"');
    ShellExecuteW(nullptr, u"open", u"explorer.exe",
                  reinterpret_cast<const WCHAR*>(parameters.utf16()), nullptr, SW_SHOWNORMAL);
    return;
  }
  const QString folder = photo ? GetMyPicturesPath() : GetMyVideosPath();
  ShellExecuteW(nullptr, u"open", reinterpret_cast<const WCHAR*>(folder.utf16()), nullptr, nullptr,
                SW_SHOW);
}

void COrvCameraMainPage::slot_btnHelpClicked() { OpenHelpPage(); }

void COrvCameraMainPage::OpenHelpPage() {
  CStringTable table;
  WCHAR path[MAX_PATH] = {0};
  WCHAR folder[MAX_PATH] = {0};
  WCHAR language[MAX_PATH] = {0};
  // Only the found path is used; the folder and language buffers are filled and then left unread.
  table.FindHelpFile(u"CameraOverview.html", path, nullptr, folder, language);
  ShellExecuteW(nullptr, u"open", path, nullptr, nullptr, SW_SHOW);
}

void COrvCameraMainPage::slot_btnAboutClicked() { ShowAboutPanel(); }

bool COrvCameraMainPage::CloseWindow() {
  if (!ConfirmCloseWhileRecording()) return false;
  // Tells closeEvent that the question has been asked; reset after close() whether or not the page
  // closed.
  m_closeConfirmed = true;
  const bool closed = close();
  m_closeConfirmed = false;
  return closed;
}

// Asks whether to stop a running recording and close; false keeps the page.
bool COrvCameraMainPage::ConfirmCloseWhileRecording() {
  // 3 stands as the answer when no recording runs and nothing is asked; only a message box result
  // of 4 keeps the page open.
  int result = 3;
  if (m_deviceManager && m_deviceManager->IsRecording(GetCurrentDevice()))
    result = ShowMessageBox(1, GetStringById(kProgramTitleText), GetStringById(kStopRecordingText));
  return result != 4;
}

// A close from outside (the window manager's close, Alt+F4) asks as the
// title bar's close does.
void COrvCameraMainPage::closeEvent(QCloseEvent* event) {
  if (!m_closeConfirmed && !ConfirmCloseWhileRecording()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void COrvCameraMainPage::SetFlicker(int value) {
  if (m_deviceManager) m_deviceManager->SetFlicker(value);
}

int COrvCameraMainPage::GetFlicker() {
  // Without a device manager the flicker reads as −1, and the other queries below read as 0.
  return m_deviceManager ? m_deviceManager->GetFlicker() : -1;
}

int COrvCameraMainPage::IsFlickerSupported() {
  return m_deviceManager ? m_deviceManager->IsFlickerSupported() : 0;
}

int COrvCameraMainPage::IsInwardCamera(int index) {
  return m_deviceManager ? m_deviceManager->IsInwardCamera(index) : 0;
}
