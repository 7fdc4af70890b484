// The page's side of its windows: bars, panels, dialogs and the media host.
// The flows reach every window through these functions. Windows that are not
// built yet answer as absent (the page then runs as with that window
// closed); the tool bar form lives in a plain host widget until its window
// class exists, and message boxes fall back to a plain modal box.
#include "OrvCameraMainPage_p.h"

#include <QMessageBox>
#include <QPixmap>

using namespace page;

namespace {
std::function<int(int, const QString&, const QString&)> g_messageBoxHandler;
}  // namespace

void COrvCameraMainPage::SetMessageBoxHandler(
    std::function<int(int, const QString&, const QString&)> handler) {
  g_messageBoxHandler = std::move(handler);
}

int COrvCameraMainPage::ShowMessageBox(int buttons, const QString& title, const QString& text) {
  HostSetBusy(-1);
  int result = 0;
  if (g_messageBoxHandler) {
    result = g_messageBoxHandler(buttons, title, text);
  } else {
    QMessageBox box(this);
    box.setWindowTitle(title);
    box.setText(text);
    if (buttons == 0) box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    else if (buttons == 1) box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else box.setStandardButtons(QMessageBox::Ok);
    switch (box.exec()) {
      case QMessageBox::Ok: result = 1; break;
      case QMessageBox::Cancel: result = 2; break;
      case QMessageBox::Yes: result = 3; break;
      case QMessageBox::No: result = 4; break;
      default: result = 0; break;
    }
  }
  HostSetBusy(0);
  return result;
}

// Title bar.
void COrvCameraMainPage::CreateTitleBar() {}
int COrvCameraMainPage::TitleBarHeight() const { return 0; }
QRect COrvCameraMainPage::TitleBarRect() const { return QRect(); }
void COrvCameraMainPage::NotifyTitleBarWindowState() {}
void COrvCameraMainPage::ShowTitleBar() {}

// Tool bar.
IToolbar* COrvCameraMainPage::GetToolbarForm() {
  if (!m_toolbarForm) CreateToolbar();
  return m_toolbarForm;
}

void COrvCameraMainPage::CreateToolbar() {
  if (m_toolbarForm || !m_factory || m_destroying) return;
  m_toolbarForm = m_factory->create_Toolbar();
  if (!m_toolbarForm) return;
  m_toolbarHost = new QWidget(this);
  m_toolbarHost->setObjectName(QStringLiteral("toolbarHost"));
  m_toolbarForm->setupUi(m_toolbarHost);
  PlaceToolbar();
}

void COrvCameraMainPage::ShowToolbar() {
  if (m_toolbarHost) {
    PlaceToolbar();
    m_toolbarHost->show();
    m_toolbarHost->raise();
  }
}

int COrvCameraMainPage::ToolbarWidth() const { return m_toolbarHost ? m_toolbarHost->width() : 0; }

void COrvCameraMainPage::PlaceToolbar() {
  if (!m_toolbarHost) return;
  const int w = m_toolbarHost->sizeHint().width();
  const int top = TitleBarHeight();
  m_toolbarHost->setGeometry(width() - w, top, w, height() - top);
}

void COrvCameraMainPage::SetBarsEnabled(bool enabled) {
  if (m_toolbarHost) {
    m_toolbarHost->setEnabled(enabled);
    m_toolbarHost->repaint();
  }
}

void COrvCameraMainPage::CreateDeferredPanels() {}

void COrvCameraMainPage::DeleteWindows() {
  delete m_toolbarHost;
  m_toolbarHost = nullptr;
}

void COrvCameraMainPage::RepaintPanels() {
  if (m_toolbarHost) m_toolbarHost->repaint();
}

// Full-screen window.
void COrvCameraMainPage::ShowFullScreen(bool) {}
HWND COrvCameraMainPage::FullScreenHandle() const { return nullptr; }
QWidget* COrvCameraMainPage::FullScreenWidget() const { return nullptr; }
void COrvCameraMainPage::FullScreenSetDetailText(const QString*, const QString*) {}
void COrvCameraMainPage::FullScreenShowDetailPanel(bool) {}

// Snapshot panel.
void COrvCameraMainPage::RecreateSnapPanel() {}
bool COrvCameraMainPage::HasSnapPanel() const { return false; }
void COrvCameraMainPage::SnapSetDetailText(const QString*, const QString*, const QString*) {}
void COrvCameraMainPage::SnapShowTimeLabel(bool) {}
void COrvCameraMainPage::SnapSetVisible(bool) {}
bool COrvCameraMainPage::IsSnapPanelVisible() const { return false; }

// Recording panel. The recording flow needs a panel to exist; until the
// panel window is in, the page stands for it.
void COrvCameraMainPage::RecreateRecordPanel() {}
bool COrvCameraMainPage::HasRecordPanel() const { return true; }
void COrvCameraMainPage::RecordSetDetailText(const QString*, const QString*, const QString*, const QString*) {}
void COrvCameraMainPage::RecordSetVisible(bool) {}
bool COrvCameraMainPage::IsRecordPanelVisible() const { return false; }

// Capture button bar.
bool COrvCameraMainPage::HasCaptureBar() const { return false; }
void COrvCameraMainPage::CaptureBarSetRecordState(bool) {}
void COrvCameraMainPage::CaptureBarDisableButtons(bool) {}
void COrvCameraMainPage::CaptureBarSetCountdownText(const QString*, bool) {}
void COrvCameraMainPage::CaptureBarSetRecordFocus(bool) {}
void COrvCameraMainPage::CaptureBarSetVisible(bool) {}
void COrvCameraMainPage::CaptureBarSetPanelHeight(int) {}

// Camera switch panel.
bool COrvCameraMainPage::HasSwitchPanel() const { return false; }
void COrvCameraMainPage::CreateSwitchPanel(int) {}
int COrvCameraMainPage::SwitchPanelCurrentDevice() const { return 0; }
int COrvCameraMainPage::SwitchPanelDevice(bool) const { return 0; }
void COrvCameraMainPage::SwitchPanelSetDisabled(bool) {}
void COrvCameraMainPage::SwitchPanelSetAnchor(bool) {}
void COrvCameraMainPage::SwitchPanelHide() {}

// Transition panel.
bool COrvCameraMainPage::HasTransition() const { return false; }
void COrvCameraMainPage::StartTransition(QWidget*, const QPixmap&, const QPoint&, const QSize&) {}
void COrvCameraMainPage::DeleteTransition() {}

// Settings dialog, GPS prompt, About panel.
void COrvCameraMainPage::RunSettingsDialog() {}
bool COrvCameraMainPage::IsSettingsDialogOpen() const { return false; }
void COrvCameraMainPage::SettingsDialogSetDiskInfo(const QString&, const QString&) {}
void COrvCameraMainPage::RunGpsPrompt() {}
bool COrvCameraMainPage::HasAboutPanel() const { return false; }
void COrvCameraMainPage::DeleteAboutPanel() {}
void COrvCameraMainPage::RefreshAboutTexts() {}
void COrvCameraMainPage::ShowAboutPanel() {}

// Media host (embedded mode).
bool COrvCameraMainPage::ConnectHost() { return !m_embedded || m_host; }
void COrvCameraMainPage::HostSetBusy(int) {}
void COrvCameraMainPage::HostAttach(bool) {}
void COrvCameraMainPage::HostAddFlag(int) {}
void COrvCameraMainPage::HostSwitchToPlugin(const QString&, const QString&) {}
void COrvCameraMainPage::ReleaseHost() { m_host = nullptr; }
