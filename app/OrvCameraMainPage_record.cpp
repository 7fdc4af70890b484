// Video recording: start, stop, the record clock, space checks and limits.
#include "OrvCameraMainPage_p.h"

#include "MonitorCtrl.h"
#include "framewick/RecordFormats.h"

#include <Mostrel.h>

#include "win32/module.h"

#include <QDir>
#include <QRegularExpression>
#include <QTimer>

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

// The names the page gives recordings: the start time and the extension
// of a record type.
bool IsRecordingName(const QString& name) {
  static const QRegularExpression pattern(
      QStringLiteral("^\\d{4}(_\\d{2}){5}_\\d{3}\\.(avi|mpg|mp4|wmv)$"));
  return pattern.match(name).hasMatch();
}

// Whether a picture of the video at path can be decoded, asked of the video
// information library; unknown (-1) when that library is not there.
int HasPicture(const QString& path) {
  HMODULE module =
      LoadLibraryW(win32::wptr(win32::programFolder() + QStringLiteral("Mostrel.dll")));
  if (!module) return -1;
  auto read = reinterpret_cast<MIGetMediaObjectBasicInfo2Fn>(
      GetProcAddress(module, "MIGetMediaObjectBasicInfo2"));
  auto release = reinterpret_cast<MIFreeRawImageFn>(GetProcAddress(module, "MIFreeRawImage"));
  int found = -1;
  if (read && release) {
    MIMediaBasicInfo info{};
    info.cbSize = sizeof(info);
    HRESULT status = E_FAIL;
    HGLOBAL picture = read(win32::wptr(path), &info, 16, 16, &status);
    found = picture && status == S_OK ? 1 : 0;
    release(picture);
  }
  FreeLibrary(module);
  return found;
}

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
    const bool failed = !FinishRecording(index);
    StopRecordClock();
    ShowRecordTime();
    RecordSetVisible(false);
    FullScreenShowDetailPanel(false);
    SetRecordingControlsDisabled(false);
    if (failed) {
      WCHAR path[520] = {0};
      win32::wcopy(path, 520, m_recordFile);
      ReportSaveFailure(path, m_limitFreeSpace, kVideoNotSavedText);
    }
    return;
  }
  const QString name =
      MakeCaptureName(GetMyVideosPath(), RecordExtension(m_deviceManager->GetRecordType()));
  m_recordFile = name;
  WCHAR path[520] = {0};
  win32::wcopy(path, 520, name);
  if (!CheckRecordSpace(path, 1)) return;
  m_recordVolumeNtfs = IsNtfsVolume(path) ? 1 : 0;
  if (!m_deviceManager->StartRecord(index, path)) return;
  m_recordRunning = true;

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
// and shows its file again; false when the engine reports that the file
// could not be written (it has removed it).
bool COrvCameraMainPage::FinishRecording(int index) {
  const bool started = m_recordRunning;
  m_recordRunning = false;
  if (!started && !m_deviceManager->IsRecording(index)) return true;
  if (!m_deviceManager->StopRecord(index) && started) return false;
  m_lastVideoFile = m_deviceManager->GetRecordFile(index);
  WCHAR path[520] = {0};
  win32::wcopy(path, 520, m_lastVideoFile);
  SetFileHidden(path, 1);
  return true;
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
    if (elapsed % 60 == 59) {
      WCHAR path[520] = {0};
      win32::wcopy(path, 520, m_recordFile);
      CheckRecordSpace(path, 1);
    }
    if (elapsed % 10 == 9) {
      bool split = false;
      WCHAR path[520] = {0};
      win32::wcopy(path, 520, m_recordFile);
      if (!m_recordVolumeNtfs && m_fatStopSize <= GetFileSizeIn(path, 2)) split = true;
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
// with what reached the disk, or removed when no picture of them plays.
void COrvCameraMainPage::ShowLeftoverRecordings() {
  const QDir folder(GetMyVideosPath());
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
    if (!IsRecordingName(name)) continue;
    WCHAR path[520] = {0};
    win32::wcopy(path, 520, folder.filePath(name));
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_HIDDEN)) continue;
    if (HasPicture(folder.filePath(name)) == 0)
      DeleteFileW(path);
    else
      SetFileHidden(path, 1);
  }
}

void COrvCameraMainPage::SetFileHidden(const WCHAR* path, int visible) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(
      path, visible ? (attributes & ~FILE_ATTRIBUTE_HIDDEN) : (attributes | FILE_ATTRIBUTE_HIDDEN));
}
