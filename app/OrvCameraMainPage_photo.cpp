// Photo capture: space check, self-timer, still capture, save and the end
// of the flow.
#include "OrvCameraMainPage_p.h"

#include "MonitorCtrl.h"

#include <QDateTime>
#include <QPixmap>
#include <QThread>
#include <QTimer>

using namespace page;

// The stamp is zero padded from year down to milliseconds, so names sort by time. Two captures in
// the same millisecond get the same name.
QString COrvCameraMainPage::MakeCaptureName(const QString& folder, const QString& extension) const {
  return folder + QLatin1Char('/') +
         QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss_zzz")) +
         extension;
}

void COrvCameraMainPage::btnTakeAPhotoClicked() {
  // Clicks are ignored while the mode is switching.
  if (!m_deviceManager || m_modeSwitching) return;
  const QString folder = GetMyPicturesPath();
  // With warn set to 1, low space shows the message and the photo is not taken.
  if (!CheckPhotoSpace(win32::wptr(folder), 1)) return;
  RecreateSnapPanel();
  int delay = 0;
  m_deviceConfig.GetCaptureDelay(&delay);
  // A negative or zero delay means no countdown.
  m_secondsLeft = delay > 0 ? static_cast<unsigned>(delay) : 0;
  // The controls stay disabled until CaptureFrameEnd.
  SetCaptureControlsDisabled(true);

  QString info;
  if (Conf("Support/GPS", 1).toUInt() != 0) {
    int gps = 1;
    m_deviceConfig.GetSupportGPS(&gps);
    info = GetStringById(kGpsTaggingText) +
           (gps ? GetStringById(kOnText) : GetStringById(kOffText)) + QStringLiteral("\r\n");
  }
  info += GetStringById(kSelfTimerText);

  QString countdown;
  bool countdownStarted = false;
  // A countdown needs both the snap timer and a delay. The worker ticks when one exists; otherwise
  // the QTimer does.
  if (m_snapTimer && m_secondsLeft > 0) {
    info += GetStringById(kOnText);
    m_countdownActive = true;
    if (m_worker)
      StartWorkerTimer(1000, SnapTimerCallback);
    else
      m_snapTimer->start(1000);
    // The first number is shown now and the counter is decremented. With a delay of 3, "3"
    // appears, the ticks show 2 and 1, and the third tick captures the photo.
    countdown = QStringLiteral("%1").arg(m_secondsLeft);
    m_secondsLeft -= 1;
    countdownStarted = true;
  } else {
    info += GetStringById(kOffText);
    CaptureStill();
  }

  QString sizeText;
  QSize size(0, 0);
  if (m_deviceManager) {
    m_deviceManager->GetCaptureSize(GetCurrentDevice(), &size, 0);
    sizeText = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
  }
  // The photos-left line appears only for an estimate from 1 to 100.
  const qint64 estimate = EstimatePhotosLeft(win32::wptr(folder));
  if (estimate >= 1 && estimate <= 100) {
    const QString line = GetStringById(kPhotosLeftText).arg(estimate);
    info += QStringLiteral("\r\n") + line;
    FullScreenSetDetailText(&line, nullptr);
    FullScreenShowDetailPanel(true);
  }
  if (HasSnapPanel()) {
    SnapSetDetailText(&sizeText, &countdown, &info);
    // The time label appears only for a countdown outside full screen; without a countdown, the
    // panel appears only if a transition exists.
    if (!IsFullScreenVisible() && countdownStarted) {
      SnapShowTimeLabel(true);
      SnapSetVisible(true);
    } else if (HasTransition() && !IsFullScreenVisible()) {
      SnapShowTimeLabel(false);
      SnapSetVisible(true);
    }
  }
  if (!countdown.isEmpty()) CaptureBarSetCountdownText(&countdown, true);
}

void COrvCameraMainPage::ShowSnapTime() {
  // Ticks that arrive after StopSelfTimer has run do nothing.
  if (!m_countdownActive) return;
  if (m_secondsLeft != 0) {
    const QString text = QStringLiteral("%1").arg(m_secondsLeft);
    SnapSetDetailText(nullptr, &text, nullptr);
    CaptureBarSetCountdownText(&text, true);
    m_secondsLeft -= 1;
    return;
  }
  StopSelfTimer();
  CaptureStill();
}

void COrvCameraMainPage::StopSelfTimer() {
  m_countdownActive = false;
  HaltSelfTimer();
}

// Stops the ticks only: the countdown stays pending, so a resume, Esc or
// the suspend query still ends it and gives the controls back.
void COrvCameraMainPage::HaltSelfTimer() {
  // Only a worker in timer mode is stopped; a worker that is saving a photo keeps running.
  if (m_worker && m_worker->IsPeriodic()) m_worker->StopAndWait();
  if (m_snapTimer) m_snapTimer->stop();
}

void COrvCameraMainPage::CancelCountdown() {
  // Zeroing the counter and calling CaptureFrameEnd gives the controls back at once.
  m_secondsLeft = 0;
  StopSelfTimer();
  CaptureFrameEnd();
}

void COrvCameraMainPage::CaptureStill() {
  if (!m_deviceManager) return;
  // On success the image arrives later through StillImageCallback and customEvent. Otherwise the
  // device manager is asked to save with no image buffer.
  if (m_deviceManager->TriggerStillCapture(GetCurrentDevice())) {
    StartSnapshotTransition();
    ArmShutterSound();
    return;
  }
  SavePhoto(nullptr);
}

void COrvCameraMainPage::SavePhoto(const void* image) {
  if (!m_deviceManager) return;
  int type = 0;
  m_deviceConfig.GetSnapshotType(&type);
  // Type 1 gives a bitmap; every other type gives a JPEG.
  const QString name = MakeCaptureName(GetMyPicturesPath(),
                                       type == 1 ? QStringLiteral(".bmp") : QStringLiteral(".jpg"));
  const WCHAR* path = win32::wptr(name);
  const bool onGuiThread = QThread::currentThread() == thread();
  // The worker reads the index that customEvent stored before starting it.
  const int index = onGuiThread ? GetCurrentDevice() : m_workerDeviceIndex;
  const int ok = m_deviceManager->SaveSnapshot(index, const_cast<void*>(image), path);
  if (ok) {
    // Locked because the name can be written from the worker thread.
    QMutexLocker locker(&m_lastPhotoLock);
    m_lastPhotoFile = name;
  }
  // On the worker only the file is written; the widgets belong to the GUI
  // thread, where the worker's end message finishes the flow.
  if (!onGuiThread) {
    if (!ok)
      QMetaObject::invokeMethod(
          this, [this] { ReportPhotoNotSaved(); }, Qt::QueuedConnection);
    else if (!HasTransition())
      QMetaObject::invokeMethod(
          this, [this] { ArmShutterSound(); }, Qt::QueuedConnection);
    return;
  }
  if (!ok) {
    // No snapshot animation for a photo that is not there: the user is
    // told and the controls come back at once.
    CaptureFrameEnd();
    ReportPhotoNotSaved();
    return;
  }
  // Without a transition, the panel and animation start here, and the flow ends after 1000 ms.
  if (!HasTransition()) {
    if (!IsSnapPanelVisible() && !IsFullScreenVisible()) {
      SnapShowTimeLabel(false);
      SnapSetVisible(true);
    }
    StartSnapshotTransition();
    QTimer::singleShot(1000, this, &COrvCameraMainPage::CaptureFrameEnd);
    if (ok) ArmShutterSound();
  } else if (!m_worker) {
    QTimer::singleShot(1000, this, &COrvCameraMainPage::CaptureFrameEnd);
  }
}

void COrvCameraMainPage::FinishCapture() {
  CaptureFrameEnd();
  // Ends the worker's event loop after the widgets have been reset.
  if (m_worker) m_worker->exit(0);
}

void COrvCameraMainPage::CaptureFrameEnd() {
  SnapSetVisible(false);
  CaptureBarSetCountdownText(nullptr, false);
  FullScreenShowDetailPanel(false);
  SetCaptureControlsDisabled(false);
  // Deleting the transition lets the next capture start a new one.
  DeleteTransition();
}

void COrvCameraMainPage::SetCaptureControlsDisabled(bool disabled) {
  CaptureBarDisableButtons(disabled);
  SwitchPanelSetDisabled(disabled);
  if (IToolbar* bar = GetToolbarForm()) {
    bar->get_btnTakeAPhoto()->setDisabled(disabled);
    bar->get_btnRecord()->setDisabled(disabled);
    bar->get_btnSetting()->setDisabled(disabled);
    bar->get_btnPhoto()->setDisabled(disabled);
    bar->get_btnVideo()->setDisabled(disabled);
  }
  // The host is told -1 while busy and 0 when done.
  HostSetBusy(disabled ? -1 : 0);
}

// A failed save: the low-space message when the disk is (nearly) full,
// otherwise the plain one.
void COrvCameraMainPage::ReportPhotoNotSaved() {
  ReportSaveFailure(win32::wptr(GetMyPicturesPath()),
                    Conf("Record/LimitPhotoFreeSpace", 10).toUInt(), kPhotoNotSavedText);
}

// The device settings file could not be written: the user's choices are
// lost at the next start.
void COrvCameraMainPage::ReportSettingsNotSaved() {
  ShowMessageBox(2, GetStringById(kProgramTitleText), GetStringById(kSettingsNotSavedText));
}

void COrvCameraMainPage::ReportSaveFailure(const WCHAR* folder, unsigned limit, int otherTextId) {
  // The limit is in MB, and being exactly at it counts as full. For example, a limit of 10 means
  // 10485760 bytes.
  const bool diskFull = FreeBytesOfVolume(folder) <= MegabytesToBytes(limit);
  ShowMessageBox(
      2, GetStringById(kProgramTitleText),
      diskFull ? GetStringById(kLowDiskSpaceText).arg(limit) : GetStringById(otherTextId));
}

int COrvCameraMainPage::CheckPhotoSpace(const WCHAR* folder, int warn) {
  const quint64 freeBytes = FreeBytesOfVolume(folder);
  const unsigned limit = Conf("Record/LimitPhotoFreeSpace", 10).toUInt();
  // With warn set to 0, the result is always 1.
  if (warn == 0) return 1;
  if (freeBytes > MegabytesToBytes(limit)) return 1;
  ShowMessageBox(2, GetStringById(kProgramTitleText), GetStringById(kLowDiskSpaceText).arg(limit));
  return 0;
}

qint64 COrvCameraMainPage::EstimatePhotosLeft(const WCHAR* folder) {
  const double freeBytes = static_cast<double>(FreeBytesOfVolume(folder));
  if (!m_deviceManager) return 0;
  QSize size(0, 0);
  m_deviceManager->GetCaptureSize(GetCurrentDevice(), &size, 0);
  // An unknown size gives 0.
  if (size.width() <= 0 || size.height() <= 0) return 0;
  // Widths under 1280 keep the factor at 0, so the estimate is 0 and no line is shown. For
  // example, 1920 x 1080 with 100 MB free gives 5 × 104857600 / 6220800, which is 84.
  double factor = 0.0;
  if (size.width() >= 1600)
    factor = 5.0;
  else if (size.width() >= 1280)
    factor = 4.0;
  return static_cast<qint64>(factor * freeBytes /
                             (static_cast<double>(size.width()) * size.height() * 3.0));
}

void COrvCameraMainPage::StartSnapshotTransition() {
  // No animation starts when it is off in the configuration, when one already runs, or when there
  // is no form.
  if (Conf("Transition/Snapshot", 1).toUInt() == 0 || HasTransition() || !m_form) return;
  QWidget* target = this;
  QSize size;
  QPoint origin;
  QWidget* video = m_form->get_videoframe();
  if (IsFullScreenVisible()) {
    target = FullScreenWidget();
    size = target->size();
    origin = target->mapToGlobal(QPoint(0, 0));
  } else {
    // In a window, the area leaves out the toolbar's width and the title bar's height, and starts
    // below the title bar.
    size = QSize(video->width() - ToolbarWidth(), video->height() - TitleBarHeight());
    origin = video->mapToGlobal(QPoint(0, TitleBarHeight()));
  }
  // An invalid size falls back to 1 x 1. If the screen grab fails, the pixmap is used unfilled.
  QPixmap picture(size.isValid() ? size : QSize(1, 1));
  const RECT area = {origin.x(), origin.y(), origin.x() + size.width(), origin.y() + size.height()};
  if (HBITMAP bitmap = GrabScreenRect(&area)) picture = PixmapFromScreenBitmap(bitmap);
  const QPoint position = IsFullScreenVisible() ? QPoint() : QPoint(0, TitleBarHeight());
  StartTransition(target, picture, position, size);
}

void COrvCameraMainPage::ArmShutterSound() {
  if (m_deviceManager) m_deviceManager->SetShutterSound();
}
