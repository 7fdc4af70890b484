// The camera window: live preview of the chosen camera with its bars,
// panels and dialogs, and the owner of the photo and recording flows. One
// page per process; everything runs on the GUI thread except the photo save
// of a triggered still image (worker thread).
#pragma once

#include <windows.h>

#include "DeviceConfigInfoMgr.h"
#include "LeftoverRecordings.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

struct ResolutionEntry;
class CAboutDetailCat;
class CDeviceManager;
class CDeviceSettingDlg;
class CFirstPopup;
class CFullScreenWnd;
class CFunctionBtnCat;
class CMyThread;
class CRecordDetailCat;
class CSelectDeviceCat;
class CSnapDetailCat;
class CToolbarWidget;
class IToolbar;
class IUIFactory;
class IWebCamWidgetClass;
class QTimer;
class TitlebarWidget;
class TransitionPanel;
struct IOrvPluginHost;

// Messages of the page window.
#define WM_ORV_DEFERRED_INIT (WM_USER + 1000)  // 2024
#define WM_ORV_DEVICE_LOST 2025u
#define WM_ORV_REINIT 2026u
#define WM_ORV_NO_CAMERA 2027u
#define WM_ORV_TOPOLOGY_CHECK 2028u
#define WM_ORV_ENGINE_EVENT 2029u
#define WM_ORV_ENGINE_NOTIFY (WM_USER + 101)  // 1125

int GetDisplayTopology();
int GetDisplayOrientation();
#include "FramewickApi.h"
// The engine callbacks of the page. The device layer names their types
// with the same words, so the functions live in a namespace of their own.
namespace orv {
int DeviceEventCallback(intptr_t kind, intptr_t, intptr_t, intptr_t, intptr_t);
int StillImageCallback(void* bytes, int length);
}  // namespace orv
void SnapTimerCallback(void* page);
void RecordTimerCallback(void* page);
bool AppEventFilter(void* message, long* result);
// The window that engine notifications are forwarded to: the page's, set
// by its deferred initialisation (null: nothing is forwarded).
void SetEngineMessageTarget(HWND window);
bool GetSiblingProgramPath(int kind, WCHAR* path, WCHAR* program);
int GetProgramFileVersion(WCHAR* version);

class COrvCameraMainPage : public win32::MessageWidget<QWidget> {
  Q_OBJECT
 public:
  COrvCameraMainPage(int hostValue, QWidget* parent, Qt::WindowFlags flags, QString modeString);
  ~COrvCameraMainPage() override;

  void SetModeString(QString modeString) { m_modeString = modeString; }
  void SetEmbedded(int embedded) { m_embedded = embedded; }
  void SetHomeFrameStyle(QString) {}

  IToolbar* GetToolbarForm();
  int GetCurrentDevice();
  int IsFullScreenVisible();
  IOrvPluginHost* GetPluginHost() { return m_host; }
  HWND GetRootWindow();
  int GetHostScreenHeight();
  bool ConnectHost();
  void PlacePanels();
  void AdjustToolbarMargins();
  void DeferredInit();
  // Lays a page that is not on the screen out as showing it would (the
  // right panel goes when the page shows), for a picture of it.
  void LayOutAsShown();

  bool CloseWindow();
  void SetFlicker(int value);
  int GetFlicker();
  int IsFlickerSupported();
  int IsInwardCamera(int index);
  void OpenHelpPage();
  void ShowAboutPanel();
  void DiscardMouseClicks();

  // Photo flow.
  void CaptureStill();
  // Writes one photo; may run on the worker (triggered still image).
  void SavePhoto(const void* image);
  void FinishCapture();
  int CheckPhotoSpace(const WCHAR* folder, int warn);
  qint64 EstimatePhotosLeft(const WCHAR* folder);
  void StartSnapshotTransition();
  void ArmShutterSound();
  void SetCaptureControlsDisabled(bool disabled);

  // Recording flow.
  int CheckRecordSpace(const WCHAR* path, int warn);
  QString GetRecordQualityName();
  void SetRecordingControlsDisabled(bool disabled);
  void BlinkRecordButton(bool on);
  void SetFileHidden(const WCHAR* path, int visible);
  void ShowLeftoverRecordings();
  // Until the start's look at leftover recordings has ended.
  void WaitForLeftoverRecordings();

  // Device, display and power.
  int ReopenPreview(HWND owner, int index);
  void RecheckDisplayTopology();

  // State for the windows, the plug-in object and tests.
  CDeviceManager* GetDeviceManager() const { return m_deviceManager; }
  CMyThread* GetWorker() const { return m_worker; }
  int IsCaptureReady() const { return m_captureReady; }
  unsigned GetSecondsLeft() const { return m_secondsLeft; }
  bool IsCountdownActive() const { return m_countdownActive; }
  QString GetLastPhotoFile() const;
  QString GetLastVideoFile() const { return m_lastVideoFile; }
  QString GetCurrentRecordFile() const { return m_recordFile; }
  QString GetModeString() const { return m_modeString; }
  // The capture sizes of the current device for the settings dialog,
  // ascending by width, then height; equal sizes keep their order.
  QList<ResolutionEntry> BuildResolutionList();
  QWidget* GetVideoFrame() const;

  // Answers the page's message boxes (buttons, title, text) -> result
  // instead of showing them; null shows them (tests, embedding hosts).
  static void SetMessageBoxHandler(std::function<int(int, const QString&, const QString&)> handler);

 signals:
  void PreviewModeChanged(bool photo);
  // The deferred initialisation has made every window the page builds from
  // forms at its start (bars, full-screen view, capture, record and snap
  // panels, and the first run's prompt); emitted before the prompt runs.
  void StartFormsMade();

 public slots:
  void btnForwardClicked(bool checked);
  void btnBackwardClicked(bool checked);
  void btnTakeAPhotoClicked();
  void btnRecordToggled(bool on);
  void btnRecordClicked(bool checked);
  void btnFullScreenClicked();
  void btnSettingClicked();
  void btnGotoPhotoClicked();
  void btnGotoVideoClicked();
  void btnGotoLibraryClicked();
  void btnPhotoToggled(bool checked);
  void btnVideoToggled(bool checked);
  void slot_btnHelpClicked();
  void slot_btnAboutClicked();
  void CaptureFrameEnd();
  void AutoStopRecord();
  void ShowSnapTime();
  void ShowRecordTime();
  void RecordQualityChanged(bool changed);
  void PreviewQualityChanged();
  void FullScreenSwitched(BOOL on);
  void slotPreviewModeChanged(bool photo);
  void RefreshVideoWindow() {}
  void OnEscClicked();
  void DeviceLostEvent();
  void RefreshDevice();
  void ReportSettingsNotSaved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void customEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent*) override {}
  void paintEvent(QPaintEvent*) override {}
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool winEvent(MSG* message, long* result) override;
  void changeEvent(QEvent* event) override;

 private:
  COrvCameraMainPage(const COrvCameraMainPage&) = delete;
  COrvCameraMainPage& operator=(const COrvCameraMainPage&) = delete;

  // Construction and message handlers.
  void CentreOnWorkArea();
  bool ConfirmCloseWhileRecording();
  void OnDeferredInitMessage();
  void OnPowerBroadcast(WPARAM event);
  void OnGetMinMaxInfo(MSG* message);
  void ChooseDevice();
  void StartModeFromModeString();
  void SetCaptureButtonsEnabled();
  bool HandleSlideGesture(QObject* watched, QEvent* event);
  void FocusAfterSwitch();
  void SwitchCamera(bool forward);
  HWND PreviewOwner();
  void PlacePreview(int index);
  void CancelCountdown();
  void StopSelfTimer();
  void HaltSelfTimer();
  void ReportPhotoNotSaved();
  void ReportSaveFailure(const WCHAR* folder, unsigned limit, int otherTextId);
  enum RecordEnd { kRecordFinished, kRecordCutShort, kRecordLost };
  RecordEnd FinishRecording(int index);
  void ReportRecordingCutShort();
  static void FinishRecordingAtExit(COrvCameraMainPage* page);
  void StopRecordClock();
  void StartWorkerTimer(int interval, void (*callback)(void*));
  void HandOverToViewer(bool photo);
  QString MakeCaptureName(const QString& folder, const QString& extension) const;

  // The windows of the page (bars, panels, dialogs, host): every call to
  // them goes through these, so the flows above stay independent of how
  // each window is built.
  void CreateTitleBar();
  int TitleBarHeight() const;
  QRect TitleBarRect() const;
  void NotifyTitleBarWindowState();
  void ShowTitleBar();
  void CreateToolbar();
  void ShowToolbar();
  int ToolbarWidth() const;
  void PlaceToolbar();
  void CreateDeferredPanels();
  void DeleteWindows();
  int ShowMessageBox(int buttons, const QString& title, const QString& text);
  void ShowFullScreen(bool show);
  HWND FullScreenHandle() const;
  QWidget* FullScreenWidget() const;
  void FullScreenSetDetailText(const QString* first, const QString* second);
  void FullScreenShowDetailPanel(bool show);
  void RecreateSnapPanel();
  bool HasSnapPanel() const;
  void SnapSetDetailText(const QString* size, const QString* countdown, const QString* info);
  void SnapShowTimeLabel(bool show);
  void SnapSetVisible(bool visible);
  bool IsSnapPanelVisible() const;
  void RecreateRecordPanel();
  bool HasRecordPanel() const;
  void RecordSetDetailText(const QString* quality, const QString* size, const QString* time,
                           const QString* left);
  void RecordSetVisible(bool visible);
  bool IsRecordPanelVisible() const;
  bool HasCaptureBar() const;
  QWidget* CaptureBarWidget() const;
  QWidget* SwitchPanelWidget() const;
  void CaptureBarSetRecordState(bool on);
  void CaptureBarDisableButtons(bool disabled);
  void CaptureBarSetCountdownText(const QString* text, bool show);
  void CaptureBarSetRecordFocus(bool focus);
  void CaptureBarSetVisible(bool visible);
  void CaptureBarSetPanelHeight(int height);
  bool HasSwitchPanel() const;
  void CreateSwitchPanel(int deviceId);
  int SwitchPanelCurrentDevice() const;
  void SwitchPanelSetDisabled(bool disabled);
  void SwitchPanelSetAnchor(bool fullScreen);
  void SwitchPanelHide();
  int SwitchPanelDevice(bool forward) const;
  void SetBarsEnabled(bool enabled);
  bool HasTransition() const;
  void StartTransition(QWidget* target, const QPixmap& picture, const QPoint& position,
                       const QSize& size);
  void DeleteTransition();
  void RunSettingsDialog();
  void PlacePanelsOfWindows();
  bool IsSettingsDialogOpen() const;
  void SettingsDialogSetDiskInfo(const QString& freeText, const QString& timeText);
  // The first-run prompt: made once (false when it was made before), then
  // run modally.
  bool MakeGpsPrompt();
  void RunGpsPrompt();
  bool HasAboutPanel() const;
  void DeleteAboutPanel();
  void RefreshAboutTexts();
  void HostSetBusy(int busy);
  void HostAttach(bool attach);
  void HostAddFlag(int flag);
  void HostSwitchToPlugin(const QString& classId, const QString& argument);
  void ReleaseHost();
  void RepaintPanels();

  IWebCamWidgetClass* m_form = nullptr;
  CSelectDeviceCat* m_switchPanel = nullptr;
  CRecordDetailCat* m_recordPanel = nullptr;
  CAboutDetailCat* m_aboutPanel = nullptr;
  CSnapDetailCat* m_snapPanel = nullptr;
  CFullScreenWnd* m_fullScreen = nullptr;
  CDeviceSettingDlg* m_settingsDialog = nullptr;
  CFunctionBtnCat* m_captureBar = nullptr;
  CFirstPopup* m_gpsPrompt = nullptr;
  CToolbarWidget* m_toolbar = nullptr;
  TitlebarWidget* m_titleBar = nullptr;
  CDeviceManager* m_deviceManager = nullptr;
  CDeviceConfigInfoMgr m_deviceConfig;
  QTimer* m_snapTimer = nullptr;
  QTimer* m_recordTimer = nullptr;
  QTimer* m_autoStopTimer = nullptr;
  unsigned m_secondsLeft = 0;
  // Set while a self-timer countdown runs, including its last second
  // (when the seconds left are already 0).
  bool m_countdownActive = false;
  unsigned m_limitFreeSpace = 300;
  unsigned m_fatStopSize = 3800;
  unsigned m_mp4FileTime = 0;
  QString m_recordFile;
  // Set from a successful start until the stop: a recording the engine
  // ended by itself (an error) is told apart from none.
  bool m_recordRunning = false;
  // The lock of the recording this page writes (CLeftoverRecordings), or null.
  HANDLE m_recordLock = nullptr;
  std::unique_ptr<CLeftoverRecordings> m_leftovers;
  IOrvPluginHost* m_host = nullptr;
  int m_embedded = 1;
  int m_hostValue = 0;
  TransitionPanel* m_transition = nullptr;
  int m_modeSwitching = 0;
  QString m_modeString;
  int m_recordVolumeNtfs = 1;
  mutable QMutex m_lastPhotoLock;
  QString m_lastPhotoFile;  // guarded by m_lastPhotoLock (the worker writes it)
  QString m_lastVideoFile;
  int m_orientation = 0;
  int m_topology = 0;
  // Set once the deferred start has read the display and opened the camera;
  // display changes before that are its to see.
  bool m_deferredInitDone = false;
  int m_captureReady = 0;
  int m_noCameraReported = 0;
  int m_captureWasReady = 0;
  CMyThread* m_worker = nullptr;
  // Device of a photo that the worker writes, taken on the GUI thread
  // before the worker starts (the switch panel is a widget).
  int m_workerDeviceIndex = 0;
  bool m_destroying = false;
  // Set while CloseWindow closes the page after its own question.
  bool m_closeConfirmed = false;

  IUIFactory* m_factory = nullptr;
};
