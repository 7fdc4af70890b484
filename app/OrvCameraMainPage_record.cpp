// Video recording: start, stop, the record clock, space checks and limits.
#include "OrvCameraMainPage_p.h"

#include "InstanceMutex.h"
#include "LeftoverRecordings.h"
#include "MonitorCtrl.h"
#include "framewick/RecordFormats.h"

#include "win32/module.h"
#include "win32/processend.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdlib>
#include <limits>

using namespace page;

namespace {

QString RecordExtension(int recordType) {
  return QString::fromLatin1(framewick::recordFormatOfType(recordType).extension);
}

QString ClockText(qint64 hours, qint64 minutes, qint64 seconds) {
  return GetStringById(kClockText)
      .arg(hours, 2, 10, QLatin1Char('0'))
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(seconds, 2, 10, QLatin1Char('0'));
}

const char kRecordIdleSheet[] =
    "QPushButton{background-color: rgba(255, 255, 255, 0);color: white;border-image: url(:/WebCam/UI "
    "Resources/Camera/video_normal.png);}\t\t\t\t  "
    "QPushButton:pressed{border-image: url(:/WebCam/UI Resources/Camera/video_push.png);}\t\t\t\t  "
    "QPushButton:disabled{border-image: url(:/WebCam/UI Resources/Camera/video_disable.png);}\t\t\t\t  "
    "QPushButton:checked{border-image: url(:/WebCam/UI Resources/Camera/video_focus.png);}";
const char kRecordFocusSheet[] =
    "QPushButton:checked{border-image: url(:/WebCam/UI Resources/Camera/video_focus.png);}";
const char kRecordNormalSheet[] =
    "QPushButton:checked{border-image: url(:/WebCam/UI Resources/Camera/video_normal.png);}";

// The page whose recording runs, for an exit that skips main's return.
COrvCameraMainPage* g_recordingPage = nullptr;

// Blink phase of the record button, process-wide.
bool g_blinkGate = true;
bool g_blinkFocus = true;

}  // namespace

void COrvCameraMainPage::btnRecordClicked(bool checked) {
  if (IToolbar* bar = GetToolbarForm()) bar->get_btnRecord()->setChecked(checked);
}

void COrvCameraMainPage::AutoStopRecord() {
  if (IToolbar* bar = GetToolbarForm()) bar->get_btnRecord()->setChecked(false);
}

void COrvCameraMainPage::btnRecordToggled(bool on) {
  RecreateRecordPanel();
  if (!m_deviceManager || !HasRecordPanel()) return;
  if (HasCaptureBar()) CaptureBarSetRecordState(on);
  const int index = GetCurrentDevice();
  if (!on) {
    m_autoStopTimer->stop();
    const RecordEnd end = FinishRecording(index);
    StopRecordClock();
    ShowRecordTime();
    RecordSetVisible(false);
    FullScreenShowDetailPanel(false);
    SetRecordingControlsDisabled(false);
    if (end == kRecordCutShort) ReportRecordingCutShort();
    if (end == kRecordLost)
      ReportSaveFailure(win32::wptr(m_recordFile), m_limitFreeSpace, kVideoNotSavedText);
    return;
  }
  // The name is held as long as the file system allows, never cut to a
  // fixed buffer.
  const QString name =
      MakeCaptureName(GetMyVideosPath(), RecordExtension(m_deviceManager->GetRecordType()));
  m_recordFile = name;
  const WCHAR* path = win32::wptr(name);
  if (!CheckRecordSpace(path, 1)) return;
  m_recordVolumeNtfs = IsNtfsVolume(path) ? 1 : 0;
  if (!m_deviceManager->StartRecord(index, path)) return;
  m_recordRunning = true;
  // Before the file is hidden: no sweep of another start takes it for a
  // leftover while this process writes it, or finishes it at its exit.
  CLeftoverRecordings::EndWritten(&m_recordLock);
  m_recordLock = CLeftoverRecordings::HoldWhileWritten(name);
  FinishRecordingAtExit(this);

  qint64 limit = 0;
  m_deviceConfig.GetScheduleRecordTime(&limit);
  if (limit > 0) {
    // The timer takes an int of milliseconds: longer schedules are capped.
    const qint64 maxSeconds = std::numeric_limits<int>::max() / 1000;
    m_autoStopTimer->start(static_cast<int>((limit < maxSeconds ? limit : maxSeconds) * 1000));
  }
  SetRecordingControlsDisabled(true);
  QSize size(0, 0);
  if (m_deviceManager->GetCaptureSize(index, &size, 1)) {
    const QString quality = GetRecordQualityName();
    const QString sizeText = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    RecordSetDetailText(&quality, &sizeText, nullptr, nullptr);
  }
  if (!IsFullScreenVisible()) RecordSetVisible(true);
  if (m_worker)
    StartWorkerTimer(500, RecordTimerCallback);
  else
    m_recordTimer->start(500);
  FullScreenShowDetailPanel(true);
  SetFileHidden(path, 0);
}

// Stops the recording that runs (or that the engine ended by an error)
// and shows its file again. When the engine ended it by an error (a full
// disk, a write error, a lost microphone) the file keeps what reached the
// disk and is shown all the same; only a file that is not there is lost.
COrvCameraMainPage::RecordEnd COrvCameraMainPage::FinishRecording(int index) {
  FinishRecordingAtExit(nullptr);
  // The file is let go once it is finished and shown, on every road out.
  struct WrittenUntilReturn {
    HANDLE* lock;
    ~WrittenUntilReturn() { CLeftoverRecordings::EndWritten(lock); }
  } written{&m_recordLock};
  const bool started = m_recordRunning;
  m_recordRunning = false;
  if (!started && !m_deviceManager->IsRecording(index)) return kRecordFinished;
  const bool stopped = m_deviceManager->StopRecord(index) || !started;
  const QString file = m_deviceManager->GetRecordFile(index);
  if (!QFileInfo(file).isFile()) return stopped ? kRecordFinished : kRecordLost;
  m_lastVideoFile = file;
  SetFileHidden(win32::wptr(m_lastVideoFile), 1);
  return stopped ? kRecordFinished : kRecordCutShort;
}

// The engine ended the recording before it was stopped and kept what it
// had written: the user learns why it stopped, with the low-space text
// when the disk is (nearly) full.
void COrvCameraMainPage::ReportRecordingCutShort() {
  const bool diskFull =
      FreeBytesOfVolume(win32::wptr(m_recordFile)) <= MegabytesToBytes(m_limitFreeSpace);
  ShowMessageBox(2, GetStringById(kProgramTitleText),
                 diskFull ? GetStringById(kLowDiskSpaceText).arg(m_limitFreeSpace)
                          : GetStringById(kRecordingStoppedText));
}

// An end that never returns to main (the display gone, exit() called from
// a library) still ends a running recording: the engine completes the file
// and its mark is cleared. Registered at the first recording, after the
// engine's own statics, so it runs before a plain exit() destroys them.
void COrvCameraMainPage::FinishRecordingAtExit(COrvCameraMainPage* page) {
  static bool registered = false;
  g_recordingPage = page;
  if (!page || registered) return;
  registered = true;
  win32::atProcessEnd([] {
    // Finishing the file may wait on its volume: a new start must not take
    // this ending process for the running program meanwhile.
    ReleaseProgramInstanceGuard();
    COrvCameraMainPage* recording = g_recordingPage;
    g_recordingPage = nullptr;
    if (recording && recording->m_deviceManager)
      recording->FinishRecording(recording->GetCurrentDevice());
  });
}

void COrvCameraMainPage::StartWorkerTimer(int interval, void (*callback)(void*)) {
  // A running worker is finished first: starting a running thread would do
  // nothing and the new clock would never tick.
  m_worker->StopAndWait();
  m_worker->SetTimerCallback(interval, callback, this);
  m_worker->start(QThread::InheritPriority);
}

void COrvCameraMainPage::StopRecordClock() {
  if (m_worker && m_worker->IsPeriodic()) m_worker->StopAndWait();
  if (m_recordTimer) m_recordTimer->stop();
}

void COrvCameraMainPage::ShowRecordTime() {
  if (!m_deviceManager) return;
  const int index = GetCurrentDevice();
  QString text;
  if (m_recordRunning && !m_deviceManager->IsRecording(index)) {
    // The engine ended the recording by itself: stop through the switch.
    if (IToolbar* bar = GetToolbarForm()) bar->get_btnRecord()->setChecked(false);
    return;
  }
  if (m_deviceManager->IsRecording(index)) {
    unsigned start = 0, now = 0;
    m_deviceManager->GetRecordClock(index, &start, &now);
    const unsigned elapsed = (now - start) / 1000u;
    text = ClockText(elapsed / 3600, (elapsed % 3600) / 60, elapsed % 60);
    FullScreenSetDetailText(&text, nullptr);
    BlinkRecordButton(true);
    if (elapsed % 60 == 59) CheckRecordSpace(win32::wptr(m_recordFile), 1);
    if (elapsed % 10 == 9) {
      bool split = false;
      if (!m_recordVolumeNtfs && m_fatStopSize <= GetFileSizeIn(win32::wptr(m_recordFile), 2))
        split = true;
      if (m_mp4FileTime != 0 && m_deviceManager->GetRecordType() == framewick::RecordMp4 &&
          elapsed > static_cast<quint64>(m_mp4FileTime) * 3600u)
        split = true;
      if (split && GetToolbarForm()) {
        GetToolbarForm()->get_btnRecord()->setChecked(false);
        GetToolbarForm()->get_btnRecord()->setChecked(true);
      }
    }
  }
  if (!text.isEmpty()) RecordSetDetailText(nullptr, nullptr, &text, nullptr);
}

int COrvCameraMainPage::CheckRecordSpace(const WCHAR* path, int warn) {
  const quint64 freeBytes = FreeBytesOfVolume(path);
  if (warn && freeBytes <= MegabytesToBytes(m_limitFreeSpace)) {
    if (IToolbar* bar = GetToolbarForm()) bar->get_btnRecord()->setChecked(false);
    ShowMessageBox(2, GetStringById(kProgramTitleText),
                   GetStringById(kLowDiskSpaceText).arg(m_limitFreeSpace));
    return 0;
  }
  const qint64 remaining = m_deviceManager ? m_deviceManager->GetRemainingRecordSeconds(
                                                 GetCurrentDevice(), static_cast<qint64>(freeBytes))
                                           : 0;
  if (remaining <= 0) return 1;
  const QString timeText = ClockText(remaining / 3600, (remaining % 3600) / 60, 0);
  if (!warn && IsSettingsDialogOpen()) {
    QString freeText;
    if (freeBytes >= (1ull << 30))
      freeText = GetStringById(kGigabytesFreeText).arg(freeBytes / (1ull << 30));
    else if (freeBytes < (1ull << 20))
      freeText = GetStringById(kKilobytesFreeText).arg(freeBytes / 1024);
    else
      freeText = GetStringById(kMegabytesFreeText).arg(freeBytes / (1ull << 20));
    SettingsDialogSetDiskInfo(freeText, GetStringById(kRecordTimeLeftText) + timeText);
  }
  if (warn) {
    const QString left = QStringLiteral("/") + timeText;
    if (HasRecordPanel()) RecordSetDetailText(nullptr, nullptr, nullptr, &left);
    FullScreenSetDetailText(nullptr, &left);
  }
  return 1;
}

QString COrvCameraMainPage::GetRecordQualityName() {
  int quality = 0;
  m_deviceConfig.GetRecordQuality(&quality);
  switch (quality) {
    case 0:
      return GetStringById(kQualityHighText);
    case 1:
      return GetStringById(kQualityMediumText);
    case 2:
      return GetStringById(kQualityLowText);
    default:
      return QString();
  }
}

void COrvCameraMainPage::SetRecordingControlsDisabled(bool disabled) {
  SwitchPanelSetDisabled(disabled);
  if (IToolbar* bar = GetToolbarForm()) {
    bar->get_btnTakeAPhoto()->setDisabled(disabled);
    bar->get_btnSetting()->setDisabled(disabled);
    bar->get_btnPhoto()->setDisabled(disabled);
    bar->get_btnVideo()->setDisabled(disabled);
  }
  BlinkRecordButton(disabled);
}

void COrvCameraMainPage::BlinkRecordButton(bool on) {
  IToolbar* bar = GetToolbarForm();
  if (!bar || !bar->get_btnRecord()) return;
  QPushButton* record = bar->get_btnRecord();
  if (!on) {
    record->setStyleSheet(QLatin1String(kRecordIdleSheet));
    if (HasCaptureBar()) CaptureBarSetRecordFocus(true);
    return;
  }
  if (g_blinkGate) {
    record->setStyleSheet(QLatin1String(g_blinkFocus ? kRecordFocusSheet : kRecordNormalSheet));
    CaptureBarSetRecordFocus(g_blinkFocus);
    g_blinkFocus = !g_blinkFocus;
  }
  g_blinkGate = !g_blinkGate;
}

// A recording is hidden until it stops; one that a crash, a kill or a power
// loss cut off stays hidden. At the start such leftovers are shown again
// with what reached the disk, or removed when they hold nothing at all; the
// files are read off the GUI thread.
void COrvCameraMainPage::ShowLeftoverRecordings() {
  if (!m_leftovers) m_leftovers = std::make_unique<CLeftoverRecordings>(GetMyVideosPath());
}

void COrvCameraMainPage::WaitForLeftoverRecordings() {
  if (m_leftovers) m_leftovers->Wait();
}

void COrvCameraMainPage::SetFileHidden(const WCHAR* path, int visible) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(
      path, visible ? (attributes & ~FILE_ATTRIBUTE_HIDDEN) : (attributes | FILE_ATTRIBUTE_HIDDEN));
}
