// The camera page on the second of two monitors, on an X server whose
// monitors are RandR outputs that the test switches on and off as a user
// plugs a monitor in and out: the page and the dialog or box open over it
// come back within reach when their monitor goes, and a dialog or box
// opens on the monitor of the page it belongs to.
#include "ProgramFolder.h"

#include "CameraPageOnScreen.h"
#include "DesktopTestSupport.h"
#include "DeviceConfigInfoMgr.h"
#include "DeviceManager.h"
#include "DeviceSettingDlg.h"
#include "MessageBox.h"
#include "OrvCameraMainPage.h"
#include "ScreenMaskDlg.h"

#include "pavisk/IDeviceSetting.h"
#include "pavisk/IMessageBoxClass.h"
#include "pavisk/IToolbar.h"
#include "win32/desktop.h"
#include "win32/monitor.h"

#include <windows.h>

#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

const QSize kSecondScreen(1024, 768);

// Where the page stands on the second monitor, from that monitor's corner.
const QPoint kOnTheSecondScreen(100, 150);

// The windows of the page that a test opens over it.
const char kPageAlone[] = "page alone";
const char kQuestion[] = "stop-recording question";
const char kSettings[] = "settings dialog";
const char kNotSavedBox[] = "settings-not-saved box";

// The screen that holds most of a window's frame.
QScreen* ScreenHolding(QWidget* window) {
  return QGuiApplication::screenAt(window->frameGeometry().center());
}

// The buttons of an open window that must stay within reach, and the mask
// behind it.
struct OpenWindow {
  QWidget* window = nullptr;
  QWidget* mask = nullptr;
  QList<QWidget*> buttons;
};

OpenWindow Opened(QWidget* shown) {
  OpenWindow open;
  open.window = shown;
  if (auto* dialog = dynamic_cast<CDeviceSettingDlg*>(shown)) {
    IDeviceSetting* form = dialog->Form();
    open.mask = dialog->Mask();
    open.buttons = {form->get_btnOk_2(), form->get_btnCancel_2(), form->get_btnclose()};
  } else if (auto* box = dynamic_cast<CMessageBox*>(shown)) {
    IMessageBoxClass* form = box->Form();
    for (QWidget* candidate : VisibleWindows("ScreenMaskDlg")) open.mask = candidate;
    for (QWidget* button : {static_cast<QWidget*>(form->get_pushButton_OK()),
                            static_cast<QWidget*>(form->get_pushButton_Yes()),
                            static_cast<QWidget*>(form->get_pushButton_No()),
                            static_cast<QWidget*>(form->get_btnClose())})
      if (button->isVisible()) open.buttons << button;
  }
  return open;
}

void CloseOpened(QWidget* shown) {
  if (auto* dialog = dynamic_cast<CDeviceSettingDlg*>(shown))
    dialog->btnCancelClicked();
  else if (auto* box = dynamic_cast<CMessageBox*>(shown))
    box->slot_ClickButtonNo();  // the question answered no; closes the plain box too
}

// What lies beyond the work area among the buttons, or an empty string.
QString OutOfReach(const QList<QWidget*>& buttons, const QRect& area) {
  for (QWidget* button : buttons)
    if (button->isVisible() && !area.contains(ServerRect(button)))
      return QStringLiteral("%1 at %2 beyond the work area %3")
          .arg(button->objectName(), Describe(ServerRect(button)), Describe(area));
  return QString();
}

}  // namespace

class TestPageTwoScreens : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void pageComesBackWhenItsScreenGoes_data();
  void pageComesBackWhenItsScreenGoes();
  void windowOpensOnThePagesScreen_data();
  void windowOpensOnThePagesScreen();

 private:
  void makePageOnTheSecondScreen(const QString& mode = QString());
  // Opens window over the page; act runs while it is open and closes it.
  void openOverThePage(const QString& window, const std::function<void(QWidget*)>& act);
  QString pageWithinReach(const QRect& area) const;

  std::unique_ptr<ProgramFolder> m_folder;
  COrvCameraMainPage* m_page = nullptr;
};

void TestPageTwoScreens::initTestCase() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QVERIFY2(WindowManagerRunning(), "no window manager on the display");
  // As the program does: a screen change reaches the page as a display change.
  win32::startDesktopEvents();
  QCOMPARE(QGuiApplication::screens().size(), 1);
}

void TestPageTwoScreens::init() {
  m_folder = std::make_unique<ProgramFolder>();
  PrepareCameraPage();
  if (QTest::currentTestFailed()) return;
  QVERIFY2(SecondScreen::SwitchOn(kSecondScreen), "the second monitor did not come");
  // The window manager gives out the work area of both monitors.
  QScreen* second = SecondScreen::Screen();
  QTRY_VERIFY_WITH_TIMEOUT(second->availableGeometry() == second->geometry(),
                           testsupport::kEventWaitMs);
}

void TestPageTwoScreens::cleanup() {
  delete m_page;
  m_page = nullptr;
  if (QGuiApplication::screens().size() > 1) QVERIFY(SecondScreen::SwitchOff());
  FreeStringTable();
  m_folder.reset();
}

// The page shown, through its deferred initialisation (which ends in full
// screen), then windowed on the second monitor.
void TestPageTwoScreens::makePageOnTheSecondScreen(const QString& mode) {
  m_page = NewCameraPage(mode);
  StartInFullScreen(m_page);
  if (QTest::currentTestFailed()) return;
  QWidget* fullScreen = FindWindow("CFullScreenWnd");
  m_page->OnEscClicked();
  QTRY_VERIFY_WITH_TIMEOUT(!fullScreen->isVisible(), testsupport::kEventWaitMs);
  const QPoint place = SecondScreen::Screen()->geometry().topLeft() + kOnTheSecondScreen;
  m_page->move(place);
  QTRY_COMPARE_WITH_TIMEOUT(m_page->frameGeometry().topLeft(), place, testsupport::kEventWaitMs);
  QCOMPARE(ScreenHolding(m_page), SecondScreen::Screen());
}

void TestPageTwoScreens::openOverThePage(const QString& window,
                                         const std::function<void(QWidget*)>& act) {
  if (window == QLatin1String(kQuestion)) {
    makePageOnTheSecondScreen(QStringLiteral("/CaptureVideo"));
    QPushButton* record = m_page->GetToolbarForm()->get_btnRecord();
    record->setChecked(true);
    QVERIFY(m_page->GetDeviceManager()->IsRecording(m_page->GetCurrentDevice()));
    WhenShown(this, "CMessageBox", act);
    QVERIFY2(!m_page->CloseWindow(), "the page closed without its question answered no");
    record->setChecked(false);
    return;
  }
  makePageOnTheSecondScreen();
  if (window == QLatin1String(kSettings)) {
    WhenShown(this, "CDeviceSettingDlg", act);
    m_page->btnSettingClicked();
  } else if (window == QLatin1String(kNotSavedBox)) {
    WhenShown(this, "CMessageBox", act);
    m_page->ReportSettingsNotSaved();
  } else {
    act(nullptr);
  }
}

// The page, its record, settings and close buttons within the work area.
QString TestPageTwoScreens::pageWithinReach(const QRect& area) const {
  if (!area.contains(m_page->frameGeometry()))
    return QStringLiteral("the page at %1 beyond the work area %2")
        .arg(Describe(m_page->frameGeometry()), Describe(area));
  IToolbar* bar = m_page->GetToolbarForm();
  QWidget* close = m_page->findChild<QWidget*>(QStringLiteral("btnCloseWin"));
  if (!close) return QStringLiteral("the page has no close button");
  return OutOfReach({bar->get_btnRecord(), bar->get_btnSetting(), close}, area);
}

void TestPageTwoScreens::pageComesBackWhenItsScreenGoes_data() {
  QTest::addColumn<QString>("window");
  for (const char* window : {kPageAlone, kQuestion, kSettings}) QTest::newRow(window) << window;
}

// The monitor that holds the page is unplugged, with nothing open over the
// page, with the stop-recording question or with the settings dialog: the
// page comes onto the monitor that is left, within its work area, its
// buttons within reach, and so do the buttons of what is open over it,
// its mask over the page.
void TestPageTwoScreens::pageComesBackWhenItsScreenGoes() {
  QFETCH(QString, window);
  QString failure = QStringLiteral("the window never came up");
  openOverThePage(window, [&](QWidget* shown) {
    const OpenWindow open = Opened(shown);
    if (shown && (!WaitUntilShown(shown) || !open.mask || !WaitUntilShown(open.mask))) {
      failure = QStringLiteral("the window or its mask was not shown");
      CloseOpened(shown);
      return;
    }
    if (!SecondScreen::SwitchOff()) {
      failure = QStringLiteral("the second monitor did not go");
      CloseOpened(shown);
      return;
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    failure = WaitUntilSound([&] {
      QString wrong = pageWithinReach(area);
      if (!wrong.isEmpty() || !shown) return wrong;
      wrong = OutOfReach(open.buttons, area);
      if (!wrong.isEmpty()) return wrong;
      if (open.mask->frameGeometry() != CoveredBy(open.mask))
        return QStringLiteral("the mask at %1 over %2")
            .arg(Describe(open.mask->frameGeometry()), Describe(CoveredBy(open.mask)));
      return QString();
    });
    if (shown) CloseOpened(shown);
  });
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestPageTwoScreens::windowOpensOnThePagesScreen_data() {
  QTest::addColumn<QString>("window");
  for (const char* window : {kSettings, kQuestion, kNotSavedBox}) QTest::newRow(window) << window;
}

// With the page on the second monitor, a dialog or box opened over it
// shows there: its buttons within that monitor's work area.
void TestPageTwoScreens::windowOpensOnThePagesScreen() {
  QFETCH(QString, window);
  QString failure = QStringLiteral("the window never came up");
  openOverThePage(window, [&](QWidget* shown) {
    const OpenWindow open = Opened(shown);
    if (!WaitUntilShown(shown)) {
      failure = QStringLiteral("the window was not shown");
    } else {
      const QRect area = SecondScreen::Screen()->availableGeometry();
      failure = WaitUntilSound([&] { return OutOfReach(open.buttons, area); });
      if (open.buttons.isEmpty()) failure = QStringLiteral("no buttons");
    }
    CloseOpened(shown);
  });
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_MAIN(TestPageTwoScreens)
#include "test_page_two_screens.moc"
