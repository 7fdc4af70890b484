// Test stand-in for the camera page: the slots and operations the camera
// windows and the plug-in object use, recording what reaches them.
#pragma once

#include <windows.h>

#include <QStringList>

#include <functional>
#include <QWidget>

class IToolbar;
class CToolbarWidget;
struct IOrvPluginHost;

// Tests read the public fields after driving the windows; each slot call appends its name and
// arguments to log.
class COrvCameraMainPage : public win32::MessageWidget<QWidget> {
  Q_OBJECT

 public:
  COrvCameraMainPage(int hostValue = 0, QWidget* parent = nullptr, Qt::WindowFlags flags = {},
                     QString modeString = QString());
  ~COrvCameraMainPage() override;

  // 1 for an index listed in inwardIndexes, otherwise 0.
  int IsInwardCamera(int index) { return inwardIndexes.contains(index) ? 1 : 0; }
  int IsFlickerSupported() { return flickerSupported; }
  int GetFlicker() { return flicker; }
  void SetFlicker(int value) {
    flicker = value;
    log << QStringLiteral("SetFlicker(%1)").arg(value);
  }
  IOrvPluginHost* GetPluginHost() { return pluginHost; }
  // Counts the request, logs it, runs duringCloseQuestion if set, and always returns true.
  bool CloseWindow();
  void SetHomeFrameStyle(QString style) { homeFrameStyle = style; }
  void SetEmbedded(int value) { embedded = value; }
  void LayOutAsShown() { log << QStringLiteral("LayOutAsShown"); }
  // Creates the toolbar on the first call; m_toolbar stays null until then.
  IToolbar* GetToolbarForm();

  // What the tests set and read.
  QList<int> inwardIndexes;
  int flickerSupported = 0;
  // -1 until SetFlicker is called.
  int flicker = -1;
  IOrvPluginHost* pluginHost = nullptr;
  int hostValue = 0;
  int embedded = 1;
  QString homeFrameStyle;
  QStringList log;
  int closeRequests = 0;
  // Runs while CloseWindow asks its question (a nested event loop).
  std::function<void()> duringCloseQuestion;
  // Whether the record button was still checked when the last page died.
  static bool recordingWhenDeleted;
  // Pages built minus pages destroyed, across all pages.
  static int liveCount;

 signals:
  void PreviewModeChanged(bool photo);

 public slots:
  void btnForwardClicked(bool on) { log << QStringLiteral("btnForwardClicked(%1)").arg(on); }
  void btnBackwardClicked(bool on) { log << QStringLiteral("btnBackwardClicked(%1)").arg(on); }
  void btnTakeAPhotoClicked() { log << QStringLiteral("btnTakeAPhotoClicked"); }
  void btnRecordClicked(bool on) { log << QStringLiteral("btnRecordClicked(%1)").arg(on); }
  void RecordQualityChanged(bool confirmed) {
    log << QStringLiteral("RecordQualityChanged(%1)").arg(confirmed);
  }
  void PreviewQualityChanged() { log << QStringLiteral("PreviewQualityChanged"); }
  void ReportSettingsNotSaved() { log << QStringLiteral("ReportSettingsNotSaved"); }
  void FullScreenSwitched(BOOL on) { log << QStringLiteral("FullScreenSwitched(%1)").arg(on); }
  // Counted in refreshes instead of being logged.
  void RefreshVideoWindow() { ++refreshes; }
  void OnEscClicked() { log << QStringLiteral("OnEscClicked"); }
  void slot_btnHelpClicked() { log << QStringLiteral("slot_btnHelpClicked"); }
  void slot_btnAboutClicked() { log << QStringLiteral("slot_btnAboutClicked"); }

 public:
  int refreshes = 0;
  // Only MouseButtonPress events, as event() sees them.
  QList<QEvent::Type> postedMouse;

 protected:
  bool event(QEvent* e) override;
  bool winEvent(MSG* message, long* result) override;

 public:
  // Each native message winEvent receives, in arrival order.
  QList<UINT> messages;

 private:
  CToolbarWidget* m_toolbar = nullptr;
};
