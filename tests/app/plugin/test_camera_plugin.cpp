// The plug-in object: identity, the one shared page (embedding, context,
// snapshot, background, destruction), help calls and registration.
#include "CameraPageInstance.h"
#include "HelpWebView.h"
#include "OrvCameraMainPage.h"
#include "OrvCameraPlugin.h"
#include "StringTable.h"

#include "pavisk/IToolbar.h"
#include "event_wait.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// A private window message; showPageEmbedsOnePage expects the page to receive it once for each of
// its two show calls.
const UINT kDeferredInit = WM_USER + 1000;

// A plug-in object reached through IOrvPlugin, released at the end.
struct Plugin {
  // Holds the plug-in's reference, so the destructor's single Release balances the CreateInstance
  // call.
  IOrvPlugin* p = nullptr;
  Plugin() {
    COrvCameraPlugin::CreateInstance(nullptr, IID_IOrvPlugin, reinterpret_cast<void**>(&p));
  }
  ~Plugin() {
    if (p) p->Release();
  }
  IOrvPlugin* operator->() const { return p; }
};

// The page is a process-wide object, so it must be deleted and its pointer cleared between slots.
void destroyPage() {
  delete GetCameraPage();
  SetCameraPage(nullptr);
}

// Counts module locks minus unlocks when countLocks is installed as the lock hook.
int moduleLocks = 0;
void countLocks(bool lock) { moduleLocks += lock ? 1 : -1; }

}  // namespace

class CameraPluginTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void answersItsInterfaces();
  void objectsLockTheModule();
  void showPageEmbedsOnePage();
  void showPageMovesToANewParent();
  void hostContextTakenAtCreation();
  void pageOperationsWithoutPage();
  void snapshotPreparesAPage();
  void snapshotOfAnEmbeddedPageResizesIt();
  void snapshotWithoutPageDoesNothing();
  void backgroundStyleUsesForwardSlashes();
  void destroyPageStopsRecordingFirst();
  void secondDestroyPageDuringQuestionIgnored();
  void helpCallsWithoutPaneAreSafe();
  void secondOpenHelpKeepsPane();
  void searchRunsThroughTheWorker();
  void registrationScripts();
};

void CameraPluginTest::initTestCase() {
  CoInitialize(nullptr);
  LoadStringTable(u"Camera.xml", nullptr);
}

void CameraPluginTest::cleanup() {
  destroyPage();
  // Removes the counting hook, so later slots do not change moduleLocks.
  COrvCameraPlugin::SetModuleLockHook(nullptr);
}

void CameraPluginTest::answersItsInterfaces() {
  Plugin plugin;
  QVERIFY(plugin.p);
  for (const IID* iid : {&IID_IOrvCameraPlugin, &IID_IDispatch, &IID_IOrvPlugin, &IID_IUnknown}) {
    IUnknown* answer = nullptr;
    QCOMPARE(plugin->QueryInterface(*iid, reinterpret_cast<void**>(&answer)), S_OK);
    // Each successful QueryInterface adds a reference, which is released here so the Plugin
    // destructor's Release is the last one.
    answer->Release();
  }
  void* none = nullptr;
  QCOMPARE(plugin->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  short flag = 0;
  QCOMPARE(plugin->QueryFlagA(&flag), S_OK);
  QCOMPARE(flag, short(1));
  flag = 0;
  QCOMPARE(plugin->QueryFlagB(&flag), S_OK);
  QCOMPARE(flag, short(1));
  // A null flag pointer is still answered with S_OK.
  QCOMPARE(plugin->QueryFlagA(nullptr), S_OK);
}

void CameraPluginTest::objectsLockTheModule() {
  COrvCameraPlugin::SetModuleLockHook(&countLocks);
  {
    Plugin first;
    Plugin second;
    // Each live object holds one lock, and both locks are given back when the objects leave the
    // block.
    QCOMPARE(moduleLocks, 2);
  }
  QCOMPARE(moduleLocks, 0);
}

void CameraPluginTest::showPageEmbedsOnePage() {
  QWidget host;
  host.setGeometry(100, 100, 700, 500);
  host.show();
  Plugin plugin;
  QCOMPARE(plugin->ShowPage(win32::hwndOf(&host)), S_OK);
  COrvCameraMainPage* page = GetCameraPage();
  QVERIFY(page);
  QCOMPARE(plugin->ShowPageEx(win32::hwndOf(&host), 1, 2, 3, 4), S_OK);
  // The second show reuses the page instead of making a new one, so one page is alive.
  QCOMPARE(GetCameraPage(), page);
  QCOMPARE(COrvCameraMainPage::liveCount, 1);
  QCOMPARE(page->parentWidget(), &host);
  RECT area{};
  GetWindowRect(win32::hwndOf(&host), &area);
  // The page is placed at the host's origin and sized to the host's window rectangle; the position
  // and size passed to ShowPageEx do not change that.
  QCOMPARE(page->geometry(), QRect(0, 0, area.right - area.left, area.bottom - area.top));
  QVERIFY(page->isVisible());
  QCOMPARE(page->embedded, 1);
  QTRY_COMPARE_WITH_TIMEOUT(page->messages.count(kDeferredInit), 2, testsupport::kEventWaitMs);
  HWND window = nullptr;
  plugin->GetPageWindow(&window);
  QCOMPARE(window, win32::hwndOf(page));
  plugin->HidePage();
  QVERIFY(!page->isVisible());
  plugin->ResizePage(9, 9, 320, 240);
  // ResizePage ignores the requested position 9, 9 and keeps the page at 0, 0.
  QCOMPARE(page->geometry(), QRect(0, 0, 320, 240));
}

void CameraPluginTest::showPageMovesToANewParent() {
  QWidget first, second;
  first.resize(400, 300);
  second.resize(640, 480);
  Plugin plugin;
  plugin->ShowPage(win32::hwndOf(&first));
  // Showing on a second host moves the existing page there and sizes it to that host.
  plugin->ShowPage(win32::hwndOf(&second));
  QCOMPARE(GetCameraPage()->parentWidget(), &second);
  RECT area{};
  GetWindowRect(win32::hwndOf(&second), &area);
  QCOMPARE(GetCameraPage()->size(), QSize(area.right - area.left, area.bottom - area.top));
}

void CameraPluginTest::hostContextTakenAtCreation() {
  QWidget host;
  Plugin plugin;
  plugin->SetHostContext(11);
  plugin->ShowPage(win32::hwndOf(&host));
  // The context is read only when the page is created, so 22 takes effect only on the page built
  // after DestroyPage.
  plugin->SetHostContext(22);
  QCOMPARE(GetCameraPage()->hostValue, 11);
  QCOMPARE(plugin->DestroyPage(), S_OK);
  QVERIFY(!GetCameraPage());
  plugin->ShowPage(win32::hwndOf(&host));
  QCOMPARE(GetCameraPage()->hostValue, 22);
}

void CameraPluginTest::pageOperationsWithoutPage() {
  Plugin plugin;
  // A sentinel, so the check after the call proves GetPageWindow leaves the window untouched when
  // there is no page.
  HWND window = reinterpret_cast<HWND>(0x1);
  QCOMPARE(plugin->HidePage(), S_OK);
  QCOMPARE(plugin->HidePage2(0), S_OK);
  QCOMPARE(plugin->ResizePage(0, 0, 10, 10), S_OK);
  QCOMPARE(plugin->GetPageWindow(&window), S_OK);
  QCOMPARE(window, reinterpret_cast<HWND>(0x1));
  QCOMPARE(plugin->DestroyPage(), S_OK);
  QVERIFY(!GetCameraPage());
}

void CameraPluginTest::snapshotPreparesAPage() {
  Plugin plugin;
  SAFEARRAY* jpeg = nullptr;
  // VARIANT_TRUE asks for a page to be prepared; one is created hidden and without a parent just
  // for rendering.
  QCOMPARE(plugin->GetPageSnapshot(&jpeg, VARIANT_TRUE, 320, 200, 0), S_OK);
  QVERIFY(jpeg);
  COrvCameraMainPage* page = GetCameraPage();
  QVERIFY(page);
  QVERIFY(!page->isVisible());
  QVERIFY(!page->parentWidget());
  LONG lower = -1, upper = -1;
  SafeArrayGetLBound(jpeg, 1, &lower);
  SafeArrayGetUBound(jpeg, 1, &upper);
  QCOMPARE(lower, 0);
  void* data = nullptr;
  QCOMPARE(SafeArrayAccessData(jpeg, &data), S_OK);
  // The array's lower bound is 0, so it holds upper + 1 bytes of JPEG data. The caller destroys
  // the array afterwards.
  const QImage picture = QImage::fromData(static_cast<const uchar*>(data), upper + 1, "JPG");
  SafeArrayUnaccessData(jpeg);
  SafeArrayDestroy(jpeg);
  QCOMPARE(picture.size(), QSize(320, 200));
}

void CameraPluginTest::snapshotOfAnEmbeddedPageResizesIt() {
  QWidget host;
  host.resize(800, 600);
  Plugin plugin;
  plugin->ShowPage(win32::hwndOf(&host));
  SAFEARRAY* jpeg = nullptr;
  // An embedded page is resized to the requested 400x300 before rendering, and it keeps that size
  // afterwards.
  plugin->GetPageSnapshot(&jpeg, VARIANT_TRUE, 400, 300, 0);
  SafeArrayDestroy(jpeg);
  QCOMPARE(GetCameraPage()->size(), QSize(400, 300));
}

// Without a page (and no request to prepare one) there is nothing to
// render; the call must not touch a null page.
void CameraPluginTest::snapshotWithoutPageDoesNothing() {
  Plugin plugin;
  // A sentinel that the call must overwrite with null.
  SAFEARRAY* jpeg = reinterpret_cast<SAFEARRAY*>(0x1);
  QCOMPARE(plugin->GetPageSnapshot(&jpeg, VARIANT_FALSE, 100, 100, 0), S_OK);
  QVERIFY(!jpeg);
  QVERIFY(!GetCameraPage());
  // A null output pointer is accepted.
  QCOMPARE(plugin->GetPageSnapshot(nullptr, VARIANT_FALSE, 100, 100, 0), S_OK);
}

void CameraPluginTest::backgroundStyleUsesForwardSlashes() {
  Plugin plugin;
  // The image is set before any page exists; the page built later applies it with the backslashes
  // turned into forward slashes.
  plugin->SetBackgroundImage(u"C:\\pics\\a.jpg", 0);
  QWidget host;
  plugin->ShowPage(win32::hwndOf(&host));
  QCOMPARE(GetCameraPage()->homeFrameStyle,
           QStringLiteral("QFrame#homeFrame{border-image: url(\"C:/pics/a.jpg\");}"));
}

// Deleting the page while it records would leave the file unfinished: the
// recording is stopped through the record button first.
void CameraPluginTest::destroyPageStopsRecordingFirst() {
  QWidget host;
  Plugin plugin;
  plugin->ShowPage(win32::hwndOf(&host));
  QPointer<COrvCameraMainPage> page(GetCameraPage());
  page->GetToolbarForm()->get_btnRecord()->setCheckable(true);
  page->GetToolbarForm()->get_btnRecord()->setChecked(true);
  bool askedWhileRecording = false;
  // The hook runs while the close question is shown, so it records whether the record button was
  // still checked at that moment.
  page->duringCloseQuestion = [&] {
    askedWhileRecording = page->GetToolbarForm()->get_btnRecord()->isChecked();
  };
  COrvCameraMainPage::recordingWhenDeleted = true;
  QCOMPARE(plugin->DestroyPage(), S_OK);
  QVERIFY(askedWhileRecording);
  QVERIFY(!page);
  QVERIFY(!GetCameraPage());
  // The page's own record of recording at deletion is cleared, which shows the recording was
  // stopped before the page was deleted.
  QVERIFY(!COrvCameraMainPage::recordingWhenDeleted);
  QCOMPARE(COrvCameraMainPage::liveCount, 0);
}

void CameraPluginTest::secondDestroyPageDuringQuestionIgnored() {
  QWidget host;
  Plugin plugin;
  plugin->ShowPage(win32::hwndOf(&host));
  COrvCameraMainPage* page = GetCameraPage();
  HRESULT nested = E_FAIL;
  // A DestroyPage call made from inside the close question also returns S_OK, and the page is
  // still deleted only once.
  page->duringCloseQuestion = [&] { nested = plugin->DestroyPage(); };
  QCOMPARE(plugin->DestroyPage(), S_OK);
  QCOMPARE(nested, S_OK);
  QCOMPARE(COrvCameraMainPage::liveCount, 0);
  QVERIFY(!GetCameraPage());
}

void CameraPluginTest::helpCallsWithoutPaneAreSafe() {
  Plugin plugin;
  // With no help pane open, each call does nothing and returns S_OK, a null search text included.
  QCOMPARE(plugin->SearchHelp(u"camera"), S_OK);
  QCOMPARE(plugin->SearchHelp(nullptr), S_OK);
  QCOMPARE(plugin->HelpBack(), S_OK);
  QCOMPARE(plugin->HelpForward(), S_OK);
  QCOMPARE(plugin->ResizeHelp(0, 0, 100, 100), S_OK);
  QCOMPARE(plugin->CloseHelp(), S_OK);
}

void CameraPluginTest::secondOpenHelpKeepsPane() {
  QWidget host;
  host.resize(500, 400);
  auto* object = new COrvCameraPlugin(nullptr, nullptr);
  // Created directly, not through CreateInstance, so this reference keeps the object alive until
  // NonDelegatingRelease at the end.
  object->NonDelegatingAddRef();
  QCOMPARE(object->OpenHelp(win32::hwndOf(&host)), S_OK);
  QPointer<HelpWebView> pane(object->HelpView());
  QVERIFY(pane);
  RECT area{};
  GetWindowRect(win32::hwndOf(&host), &area);
  QCOMPARE(pane->size(), QSize(area.right - area.left, area.bottom - area.top));
  QCOMPARE(pane->parentWidget(), &host);
  // A second OpenHelp keeps the existing pane instead of building another.
  QCOMPARE(object->OpenHelp(win32::hwndOf(&host)), S_OK);
  QCOMPARE(object->HelpView(), pane.data());
  QCOMPARE(object->CloseHelp(), S_OK);
  // CloseHelp deletes the pane, which the QPointer reflects as null.
  QVERIFY(!pane);
  QVERIFY(!object->HelpView());
  object->NonDelegatingRelease();
}

void CameraPluginTest::searchRunsThroughTheWorker() {
  QWidget host;
  host.resize(500, 400);
  auto* object = new COrvCameraPlugin(nullptr, nullptr);
  object->NonDelegatingAddRef();
  object->OpenHelp(win32::hwndOf(&host));
  object->SearchHelp(u"photo");
  object->SearchHelp(u"video");
  // Searches finish asynchronously, so the test waits until the count reaches 2.
  QTRY_COMPARE_WITH_TIMEOUT(object->HelpView()->SearchCount(), 2, testsupport::kEventWaitMs);
  // The second search's result page lies in the temp folder until CloseHelp removes it.
  QVERIFY(QFile::exists(QDir(HelpWebView::TempFolder()).filePath("Result.2.$search.$tmp.htm")));
  object->CloseHelp();
  QVERIFY(!QFile::exists(QDir(HelpWebView::TempFolder()).filePath("Result.2.$search.$tmp.htm")));
  object->NonDelegatingRelease();
}

void CameraPluginTest::registrationScripts() {
  com::Registrar registrar;
  // The scripts use the placeholders APPID and MODULE; their values must be given before
  // registering.
  registrar.addReplacement(QStringLiteral("APPID"),
                           QStringLiteral("{13D64061-93C7-4a52-AC13-80E9F84B1877}"));
  registrar.addReplacement(QStringLiteral("MODULE"), QStringLiteral("/opt/zelo/ZeloCamera"));
  QCOMPARE(registrar.registerScript(COrvCameraPlugin::AppIdRegistryScript()), S_OK);
  QCOMPARE(registrar.registerScript(COrvCameraPlugin::ClassRegistryScript()), S_OK);
  const QString classKey = QStringLiteral("CLSID\\{C18C74E8-5648-4172-B03C-744D111B2D25}");
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, classKey, QString()),
           QStringLiteral("OrvPlugIn Class"));
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, classKey + QStringLiteral("\\LocalServer32"),
                               QString()),
           QStringLiteral("/opt/zelo/ZeloCamera"));
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, QStringLiteral("Camvale.OrvPlugIn\\CurVer"),
                               QString()),
           QStringLiteral("Camvale.OrvPlugIn.1"));
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, QStringLiteral("AppID\\OrvCamera.EXE"),
                               QStringLiteral("AppID")),
           QStringLiteral("{13D64061-93C7-4a52-AC13-80E9F84B1877}"));
  QCOMPARE(registrar.unregisterScript(COrvCameraPlugin::ClassRegistryScript()), S_OK);
  // After unregistering, the class key's default value reads back empty.
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, classKey, QString()), QString());
}

QTEST_MAIN(CameraPluginTest)
#include "test_camera_plugin.moc"
