// The page's side of its windows: bars, panels, dialogs and the media host.
// The flows reach every window through these functions; each does nothing
// while its window does not exist.
#include "OrvCameraMainPage_p.h"

#include "AboutDetailCat.h"
#include "DeviceSettingDlg.h"
#include "FirstPopup.h"
#include "FullScreenWnd.h"
#include "FunctionBtnCat.h"
#include "IOrvPluginHost.h"
#include "MessageBox.h"
#include "RecordDetailCat.h"
#include "SelectDeviceCat.h"
#include "SnapDetailCat.h"
#include "TitlebarWidget.h"
#include "ToolbarWidget.h"
#include "TransitionPanel.h"
#include "WorkArea.h"

#include <QPixmap>

#include <algorithm>
#include <utility>

using namespace page;

namespace {
std::function<int(int, const QString&, const QString&)> g_messageBoxHandler;
}  // namespace

void COrvCameraMainPage::SetMessageBoxHandler(
    std::function<int(int, const QString&, const QString&)> handler) {
  g_messageBoxHandler = std::move(handler);
}

// The box and the mask behind it belong to the window the user sees: the
// full-screen view while it is up, else the page. A page on its way out (the
// program ends: a signal, the last window closed) shows no box that would
// hold the end until someone clicks: the message goes to the log, and a
// question is taken as answered yes.
int COrvCameraMainPage::ShowMessageBox(int buttons, const QString& title, const QString& text) {
  if (m_destroying) {
    qWarning("ZeloCamera: %s: %s", qPrintable(title), qPrintable(text));
    return buttons == 1 ? CMessageBox::ResultYes : CMessageBox::ResultOk;
  }
  if (g_messageBoxHandler) return g_messageBoxHandler(buttons, title, text);
  QWidget* shown = IsFullScreenVisible() ? FullScreenWidget() : this;
  CMessageBox box(shown, m_host);
  box.SetContent(buttons, title, text);
  return box.ShowModal();
}

// Title bar. The page that has one stays within its screen as displays
// change: a screen that shrinks (a lower resolution, a turn to portrait, a
// panel that takes more room) or goes away must not leave the windowed
// page's buttons beyond the screen's edge, where nobody can reach them.
void COrvCameraMainPage::CreateTitleBar() {
  if (m_titleBar) return;
  m_titleBar = new TitlebarWidget(this);
  FollowDisplayChanges(this, [this] { KeepWithinWorkArea(this); });
}
int COrvCameraMainPage::TitleBarHeight() const { return m_titleBar ? m_titleBar->height() : 0; }
QRect COrvCameraMainPage::TitleBarRect() const {
  return m_titleBar ? m_titleBar->geometry() : QRect();
}
void COrvCameraMainPage::NotifyTitleBarWindowState() {
  if (m_titleBar) m_titleBar->onWindowStateChanged(windowState());
}
void COrvCameraMainPage::ShowTitleBar() {
  if (m_titleBar) m_titleBar->show();
}

// Tool bar: created on first use, anchored at the video frame below the title bar.
IToolbar* COrvCameraMainPage::GetToolbarForm() {
  if (!m_toolbar) CreateToolbar();
  return m_toolbar ? m_toolbar->Form() : nullptr;
}

void COrvCameraMainPage::CreateToolbar() {
  if (m_toolbar || !m_form || m_destroying) return;
  m_toolbar = new CToolbarWidget(m_form->get_videoframe(), this, TitleBarHeight());
}

void COrvCameraMainPage::ShowToolbar() {
  if (!m_toolbar) return;
  // The preview draws into a native window inside the video frame; the
  // tool bar over it must be a native window raised above it, or the
  // preview hides it.
  m_toolbar->MakeNativeWindow();
  m_toolbar->show();
  m_toolbar->raise();
}

int COrvCameraMainPage::ToolbarWidth() const { return m_toolbar ? m_toolbar->width() : 0; }

void COrvCameraMainPage::PlaceToolbar() {
  if (m_toolbar) m_toolbar->AdjustPosition();
}

void COrvCameraMainPage::SetBarsEnabled(bool enabled) {
  for (QWidget* bar : {static_cast<QWidget*>(m_toolbar), static_cast<QWidget*>(m_captureBar)}) {
    if (!bar) continue;
    bar->setEnabled(enabled);
    bar->repaint();
  }
}

// The panels of the deferred initialisation, each when missing.
void COrvCameraMainPage::CreateDeferredPanels() {
  if (!m_form) return;
  if (!m_fullScreen) m_fullScreen = new CFullScreenWnd(m_form->get_videoframe(), this);
  if (!m_captureBar) {
    m_captureBar = new CFunctionBtnCat(m_fullScreen, this, m_fullScreen);
    connect(m_captureBar, &CFunctionBtnCat::PreviewModeChanged, this,
            &COrvCameraMainPage::slotPreviewModeChanged);
  }
  IToolbar* bar = GetToolbarForm();
  if (!m_recordPanel && bar) m_recordPanel = new CRecordDetailCat(bar->get_btnRecord(), this);
  if (!m_snapPanel && bar) m_snapPanel = new CSnapDetailCat(bar->get_btnTakeAPhoto(), this);
}

void COrvCameraMainPage::PlacePanelsOfWindows() {
  if (m_titleBar) m_titleBar->AdjustPosition();
  if (m_fullScreen) m_fullScreen->AdjustPosition();
  if (m_switchPanel) m_switchPanel->AdjustPosition();
  if (m_captureBar) m_captureBar->AdjustPosition();
  if (m_recordPanel) m_recordPanel->AdjustPosition();
  if (m_aboutPanel) m_aboutPanel->AdjustPosition();
  if (m_snapPanel) m_snapPanel->AdjustPosition();
}

void COrvCameraMainPage::DeleteWindows() {
  delete m_captureBar;
  m_captureBar = nullptr;
  delete m_switchPanel;
  m_switchPanel = nullptr;
  delete m_recordPanel;
  m_recordPanel = nullptr;
  delete m_aboutPanel;
  m_aboutPanel = nullptr;
  delete m_snapPanel;
  m_snapPanel = nullptr;
  delete m_settingsDialog;
  m_settingsDialog = nullptr;
  delete m_gpsPrompt;
  m_gpsPrompt = nullptr;
  delete m_fullScreen;
  m_fullScreen = nullptr;
  // Taken out before the delete: destroying its buttons sends events through
  // the page's event filter, which must not reach a half-destroyed bar.
  delete std::exchange(m_toolbar, nullptr);
  delete m_titleBar;
  m_titleBar = nullptr;
}

void COrvCameraMainPage::RepaintPanels() {
  if (m_switchPanel) m_switchPanel->repaint();
  if (m_captureBar) m_captureBar->repaint();
  if (m_toolbar) m_toolbar->repaint();
}

// Full-screen window.
void COrvCameraMainPage::ShowFullScreen(bool show) {
  if (!m_fullScreen) return;
  if (show)
    m_fullScreen->show();
  else if (m_fullScreen->isVisible())
    m_fullScreen->setVisible(false);
}
HWND COrvCameraMainPage::FullScreenHandle() const {
  return m_fullScreen ? win32::hwndOf(m_fullScreen) : nullptr;
}
QWidget* COrvCameraMainPage::FullScreenWidget() const { return m_fullScreen; }
void COrvCameraMainPage::FullScreenSetDetailText(const QString* first, const QString* second) {
  if (m_fullScreen)
    m_fullScreen->SetDetailText(first ? *first : QString(), second ? *second : QString());
}
void COrvCameraMainPage::FullScreenShowDetailPanel(bool show) {
  if (m_fullScreen) m_fullScreen->ShowDetailPanel(show);
}

// Snapshot panel.
void COrvCameraMainPage::RecreateSnapPanel() {
  delete m_snapPanel;
  m_snapPanel = nullptr;
  if (IToolbar* bar = GetToolbarForm())
    m_snapPanel = new CSnapDetailCat(bar->get_btnTakeAPhoto(), this);
}
bool COrvCameraMainPage::HasSnapPanel() const { return m_snapPanel != nullptr; }
void COrvCameraMainPage::SnapSetDetailText(const QString* size, const QString* countdown,
                                           const QString* info) {
  if (m_snapPanel)
    m_snapPanel->SetDetailText(size ? *size : QString(), countdown ? *countdown : QString(),
                               info ? *info : QString(), true);
}
void COrvCameraMainPage::SnapShowTimeLabel(bool show) {
  if (m_snapPanel) m_snapPanel->ShowTimeLabel(show);
}
void COrvCameraMainPage::SnapSetVisible(bool visible) {
  if (m_snapPanel) m_snapPanel->setVisible(visible);
}
bool COrvCameraMainPage::IsSnapPanelVisible() const {
  return m_snapPanel && m_snapPanel->isVisible();
}

// Recording panel.
void COrvCameraMainPage::RecreateRecordPanel() {
  delete m_recordPanel;
  m_recordPanel = nullptr;
  if (IToolbar* bar = GetToolbarForm())
    m_recordPanel = new CRecordDetailCat(bar->get_btnRecord(), this);
}
bool COrvCameraMainPage::HasRecordPanel() const { return m_recordPanel != nullptr; }
void COrvCameraMainPage::RecordSetDetailText(const QString* quality, const QString* size,
                                             const QString* time, const QString* left) {
  if (m_recordPanel)
    m_recordPanel->SetDetailText(quality ? *quality : QString(), size ? *size : QString(),
                                 time ? *time : QString(), left ? *left : QString());
}
void COrvCameraMainPage::RecordSetVisible(bool visible) {
  if (m_recordPanel) m_recordPanel->setVisible(visible);
}
bool COrvCameraMainPage::IsRecordPanelVisible() const {
  return m_recordPanel && m_recordPanel->isVisible();
}

// Capture button bar.
QWidget* COrvCameraMainPage::CaptureBarWidget() const { return m_captureBar; }
QWidget* COrvCameraMainPage::SwitchPanelWidget() const { return m_switchPanel; }
bool COrvCameraMainPage::HasCaptureBar() const { return m_captureBar != nullptr; }
void COrvCameraMainPage::CaptureBarSetRecordState(bool on) {
  if (m_captureBar) m_captureBar->SetRecordState(on);
}
void COrvCameraMainPage::CaptureBarDisableButtons(bool disabled) {
  if (m_captureBar) m_captureBar->DisableButtons(disabled);
}
void COrvCameraMainPage::CaptureBarSetCountdownText(const QString* text, bool show) {
  if (m_captureBar) m_captureBar->SetCountdownText(text ? *text : QString(), show);
}
void COrvCameraMainPage::CaptureBarSetRecordFocus(bool focus) {
  if (m_captureBar) m_captureBar->SetRecordFocus(focus);
}
void COrvCameraMainPage::CaptureBarSetVisible(bool visible) {
  if (m_captureBar) m_captureBar->setVisible(visible);
}
void COrvCameraMainPage::CaptureBarSetPanelHeight(int height) {
  if (m_captureBar) m_captureBar->SetPanelHeight(height);
}

// Camera switch panel.
bool COrvCameraMainPage::HasSwitchPanel() const { return m_switchPanel != nullptr; }
void COrvCameraMainPage::CreateSwitchPanel(int deviceId) {
  if (!m_switchPanel && m_form)
    m_switchPanel = new CSelectDeviceCat(m_form->get_videoframe(), this, this, deviceId);
}
int COrvCameraMainPage::SwitchPanelCurrentDevice() const {
  return m_switchPanel ? m_switchPanel->GetCurrentDevice() : 0;
}
int COrvCameraMainPage::SwitchPanelDevice(bool forward) const {
  if (!m_switchPanel) return 0;
  return forward ? m_switchPanel->GetForwardDevice() : m_switchPanel->GetBackwardDevice();
}
void COrvCameraMainPage::SwitchPanelSetDisabled(bool disabled) {
  if (!m_switchPanel) return;
  m_switchPanel->setDisabled(disabled);
  m_switchPanel->repaint();
}
void COrvCameraMainPage::SwitchPanelSetAnchor(bool fullScreen) {
  if (!m_switchPanel || !m_form) return;
  if (fullScreen && m_fullScreen)
    m_switchPanel->SetAnchor(m_fullScreen, m_fullScreen, true);
  else
    m_switchPanel->SetAnchor(m_form->get_videoframe(), this, false);
}
void COrvCameraMainPage::SwitchPanelHide() {
  if (m_switchPanel && m_switchPanel->isVisible()) m_switchPanel->hide();
}

// Transition panel.
bool COrvCameraMainPage::HasTransition() const { return m_transition != nullptr; }
void COrvCameraMainPage::StartTransition(QWidget* target, const QPixmap& picture,
                                         const QPoint& position, const QSize& size) {
  m_transition = new TransitionPanel(target);
  m_transition->SetSnapshot(picture);
  m_transition->SetMode(TransitionPanel::CloseThenOpen);
  m_transition->SetDuration(1000);
  if (!IsFullScreenVisible()) m_transition->SetPosition(position);
  m_transition->SetSize(size);
  m_transition->StartTransition();
}
void COrvCameraMainPage::DeleteTransition() {
  delete m_transition;
  m_transition = nullptr;
}

// Settings dialog: a new one for every opening, with the capture sizes of
// the current device sorted by width, then height.
QList<ResolutionEntry> COrvCameraMainPage::BuildResolutionList() {
  QList<ResolutionEntry> list;
  if (!m_deviceManager) return list;
  const int index = GetCurrentDevice();
  const int count = m_deviceManager->GetCapabilityCount(index);
  for (int i = 0; i < count; ++i) {
    QSize size;
    if (!m_deviceManager->GetCapability(index, i, &size)) continue;
    const ResolutionEntry entry{size.width(), size.height(), i};
    const auto at = std::find_if(list.begin(), list.end(), [&](const ResolutionEntry& e) {
      return e.width > entry.width || (e.width == entry.width && e.height > entry.height);
    });
    list.insert(at, entry);
  }
  return list;
}

void COrvCameraMainPage::RunSettingsDialog() {
  if (!m_form) return;
  if (!m_settingsDialog) m_settingsDialog = new CDeviceSettingDlg(m_form->get_homeFrame(), this);
  const QList<ResolutionEntry> list = BuildResolutionList();
  m_settingsDialog->SetResolutionList(m_deviceManager ? m_deviceManager->GetDeviceCount() : 0,
                                      GetCurrentDevice(), list);
  // Told once the dialog and its mask are gone: the box and its mask then
  // stand over the window the user sees, not over the closed dialog.
  bool notSaved = false;
  connect(m_settingsDialog, &CDeviceSettingDlg::signalSettingsNotSaved, this,
          [&notSaved] { notSaved = true; });
  HostSetBusy(-1);
  m_settingsDialog->exec();
  HostSetBusy(0);
  delete m_settingsDialog;
  m_settingsDialog = nullptr;
  if (notSaved) ReportSettingsNotSaved();
}
bool COrvCameraMainPage::IsSettingsDialogOpen() const { return m_settingsDialog != nullptr; }
void COrvCameraMainPage::SettingsDialogSetDiskInfo(const QString& freeText,
                                                   const QString& timeText) {
  if (m_settingsDialog) m_settingsDialog->SetDiskInfo(freeText, timeText);
}

bool COrvCameraMainPage::MakeGpsPrompt() {
  if (m_gpsPrompt) return false;
  m_gpsPrompt = new CFirstPopup(m_fullScreen, m_fullScreen);
  return true;
}

void COrvCameraMainPage::RunGpsPrompt() {
  m_gpsPrompt->exec();
  if (m_gpsPrompt->TakeSettingsWriteFailure()) ReportSettingsNotSaved();
}

// About panel: anchored at the library button; a press on the page closes it.
bool COrvCameraMainPage::HasAboutPanel() const { return m_aboutPanel != nullptr; }
void COrvCameraMainPage::DeleteAboutPanel() {
  delete m_aboutPanel;
  m_aboutPanel = nullptr;
}
void COrvCameraMainPage::RefreshAboutTexts() {
  if (!m_aboutPanel) return;
  WCHAR version[MAX_PATH] = {0};
  QString line;
  if (GetProgramFileVersion(version) && version[0])
    line = GetStringById(kVersionText).arg(QString::fromUtf16(version));
  m_aboutPanel->SetDetailText(GetStringById(kProgramTitleText), GetStringById(kCopyrightText),
                              line);
}
void COrvCameraMainPage::ShowAboutPanel() {
  DeleteAboutPanel();
  IToolbar* bar = GetToolbarForm();
  if (!bar) return;
  m_aboutPanel = new CAboutDetailCat(bar->get_btnGotoLibrary(), this);
  RefreshAboutTexts();
  m_aboutPanel->show();
}

// Media host (embedded mode).
bool COrvCameraMainPage::ConnectHost() {
  if (!m_embedded || m_host) return true;
  m_host = ConnectOrvPluginHost();
  return m_host != nullptr;
}
void COrvCameraMainPage::HostSetBusy(int busy) {
  if (m_host) m_host->SetBusy(busy);
}
void COrvCameraMainPage::HostAttach(bool attach) {
  if (!m_host) return;
  if (attach)
    m_host->AttachPlugin(m_hostValue, 7);
  else
    m_host->DetachPlugin(m_hostValue, 7);
}
void COrvCameraMainPage::HostAddFlag(int flag) {
  if (!m_host) return;
  int flags = 0;
  m_host->GetHostFlags(&flags);
  m_host->SetHostFlags(flags | flag);
}
void COrvCameraMainPage::HostSwitchToPlugin(const QString& classId, const QString& argument) {
  if (!m_host) return;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(reinterpret_cast<const OLECHAR*>(argument.utf16()));
  BSTR id = SysAllocString(reinterpret_cast<const OLECHAR*>(classId.utf16()));
  m_host->SwitchToPlugin(id, value);
  SysFreeString(id);
  VariantClear(&value);
}
void COrvCameraMainPage::ReleaseHost() {
  if (m_host) m_host->Release();
  m_host = nullptr;
}
