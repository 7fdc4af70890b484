/*
 * Runs the program either as a COM local server or as a stand-alone camera window. Classes add
 * entries to a static object map before main. The module's constructor initialises COM and tells
 * each entry it starts. WinMain handles a registration switch and stops there; otherwise it
 * registers one class factory per entry, runs the Qt loop, and revokes the factories afterwards.
 * Factories and plug-in objects lock and unlock the module through callbacks, and when the count
 * falls to 0 Unlock either posts WM_QUIT at once or wakes a monitor thread that posts it after an
 * idle timeout.
 */
#include "CamvaleModule.h"

#include "CameraPageInstance.h"
#include "FormsLanguage.h"
#include "OrvCameraMainPage.h"
#include "HelpWebView.h"
#include "OrvCameraPlugin.h"
#include "PrivateFonts.h"

#include "win32/desktop.h"
#include "StringIds.h"
#include "StringTable.h"
#include "TranslucencyFallback.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>

#include <chrono>
#include <memory>

// Set by the module constructor when CoInitialize fails; WinMain then returns -1 without parsing
// or running anything.
bool g_camvaleInitFailed = false;

namespace {

// Given to every registration script as %APPID% by CCamvaleModule::AddCommonRGSReplacements.
const char kAppId[] = "{13D64061-93C7-4a52-AC13-80E9F84B1877}";

// The plug-in class: the module's one object-map entry.
const CLSID kPluginClass = {
    0xC18C74E8, 0x5648, 0x4172, {0xB0, 0x3C, 0x74, 0x4D, 0x11, 0x1D, 0x2B, 0x25}};

// Every live plug-in object holds a lock on the module.
void LockModuleForPlugin(bool lock) {
  // Goes through the process module, so the last Unlock of a plug-in object can end the server.
  if (lock)
    CamvaleModule().Lock();
  else
    CamvaleModule().Unlock();
}

// Installs the plug-in's lock hook when the module starts and clears it to null when the module
// ends.
void PluginObjectMain(bool starting) {
  COrvCameraPlugin::SetModuleLockHook(starting ? &LockModuleForPlugin : nullptr);
}

// The value exists only to force the call during static initialisation. The map is a
// function-local static, so it is built whatever the initialisation order.
const bool kPluginEntryAdded =
    AddCamvaleObjectEntry({kPluginClass, &COrvCameraPlugin::CreateInstance,
                           &COrvCameraPlugin::ClassRegistryScript, &PluginObjectMain});

// The command line as one text, from the program's arguments.
QString CommandLineOf(int argc, char** argv) {
  QStringList parts;
  // A null argv ends the loop at once, and null entries are skipped.
  for (int i = 0; i < argc && argv; ++i) {
    if (!argv[i]) continue;
    QString part = QString::fromLocal8Bit(argv[i]);
    // An argument holding a space is quoted; e.g. "a b" and "-x" give "\"a b\" -x".
    if (part.contains(QLatin1Char(' '))) part = QLatin1Char('"') + part + QLatin1Char('"');
    parts << part;
  }
  return parts.join(QLatin1Char(' '));
}

// Whether the token starting at text matches the word, ignoring case, with
// both ending at the same place.
bool TokenIs(const QString& text, int start, const QString& word) {
  // The token ends at a space, a tab or the text's end. So "RegServerPerUser" does not match
  // "RegServer", and the switch order in ParseCommandLine does not matter.
  int end = start;
  while (end < text.size() && text[end] != QLatin1Char(' ') && text[end] != QLatin1Char('\t'))
    ++end;
  return text.mid(start, end - start).toUpper() == word.toUpper();
}

}  // namespace

QVector<CamvaleObjectEntry>& CamvaleObjectMap() {
  // Function-local so that entries added from other files' static initialisers find it already
  // built.
  static QVector<CamvaleObjectEntry> map;
  return map;
}

bool AddCamvaleObjectEntry(const CamvaleObjectEntry& entry) {
  CamvaleObjectMap().append(entry);
  return true;
}

bool IsServerModeStart(int argc, char** argv) {
  // Only the first argument counts; "-embedding" matches too.
  return argc > 1 && argv && argv[1] && qstricmp(argv[1], "-Embedding") == 0;
}

QString JoinModeString(int argc, char** argv) {
  QString mode;
  // Starts after the program name; e.g. prog, a, b gives "a|b".
  for (int i = 1; i < argc && argv; ++i) {
    if (!argv[i]) continue;
    if (i > 1) mode += QLatin1Char('|');
    mode += QString::fromLocal8Bit(argv[i]);
  }
  return mode;
}

template <class T>
CQtAtlExeModuleT<T>::CQtAtlExeModuleT() : m_mainThreadId(GetCurrentThreadId()) {
  const HRESULT hr = CoInitialize(nullptr);
  if (SUCCEEDED(hr)) {
    m_comInitialized = true;
  } else if (hr != RPC_E_CHANGED_MODE) {
    g_camvaleInitFailed = true;
    return;
  }
  for (const CamvaleObjectEntry& entry : CamvaleObjectMap())
    if (entry.objectMain) entry.objectMain(true);
}

template <class T>
CQtAtlExeModuleT<T>::~CQtAtlExeModuleT() {
  {
    // Clearing m_monitorRunning and setting the event under the lock makes the monitor return from
    // either of its waits, so the join cannot hang.
    std::lock_guard<std::mutex> locker(m_eventLock);
    m_monitorRunning = false;
    m_eventSet = true;
  }
  m_eventSignal.notify_all();
  if (m_monitor.joinable()) m_monitor.join();
  for (const CamvaleObjectEntry& entry : CamvaleObjectMap())
    if (entry.objectMain) entry.objectMain(false);
  if (m_comInitialized) CoUninitialize();
}

template <class T>
LONG CQtAtlExeModuleT<T>::Lock() {
  return ++m_lockCount;
}

template <class T>
LONG CQtAtlExeModuleT<T>::Unlock() {
  // With delayed shutdown, the last unlock marks activity and wakes the monitor instead of
  // quitting directly.
  const LONG count = --m_lockCount;
  if (count == 0) {
    if (m_delayShutdown) {
      m_activity.store(true);
      SignalShutdownEvent();
    } else {
      PostThreadMessageW(m_mainThreadId, WM_QUIT, 0, 0);
    }
  }
  return count;
}

template <class T>
LONG CQtAtlExeModuleT<T>::GetLockCount() {
  return m_lockCount.load();
}

template <class T>
void CQtAtlExeModuleT<T>::AddCommonRGSReplacements(com::Registrar*) {}

template <class T>
void CQtAtlExeModuleT<T>::SignalShutdownEvent() {
  {
    std::lock_guard<std::mutex> locker(m_eventLock);
    m_eventSet = true;
  }
  m_eventSignal.notify_all();
}

template <class T>
HRESULT CQtAtlExeModuleT<T>::WinMain(int argc, char** argv, int showCommand) {
  if (g_camvaleInitFailed) return -1;
  HRESULT result = S_OK;
  const QString commandLine = CommandLineOf(argc, argv);
  // On Windows WCHAR is 16-bit, matching utf16(). A false return means a registration switch ran,
  // result holds its HRESULT, and Run is skipped.
  if (ParseCommandLine(reinterpret_cast<const WCHAR*>(commandLine.utf16()), &result))
    result = Run(argc, argv, showCommand);
  return result;
}

template <class T>
bool CQtAtlExeModuleT<T>::ParseCommandLine(const WCHAR* commandLine, HRESULT* result) {
  *result = S_OK;
  const QString text = QString::fromUtf16(commandLine ? commandLine : u"");
  for (int i = 0; i < text.size(); ++i) {
    // Any '-' or '/' starts a candidate, even inside an argument. The first recognised switch
    // decides and ends the scan.
    if (text[i] != QLatin1Char('-') && text[i] != QLatin1Char('/')) continue;
    const int start = i + 1;
    if (TokenIs(text, start, QStringLiteral("UnregServer"))) {
      *result = UnregisterServer(false);
      return false;
    }
    if (TokenIs(text, start, QStringLiteral("RegServer"))) {
      *result = RegisterServer(false);
      return false;
    }
    if (TokenIs(text, start, QStringLiteral("UnregServerPerUser"))) {
      *result = UnregisterServer(true);
      return false;
    }
    if (TokenIs(text, start, QStringLiteral("RegServerPerUser"))) {
      *result = RegisterServer(true);
      return false;
    }
  }
  return true;
}

template <class T>
HRESULT CQtAtlExeModuleT<T>::UsePerUserRegistration() {
  HKEY classes = nullptr;
  // Remaps HKEY_CLASSES_ROOT to the user's Software\Classes for this process, so the scripts write
  // per user. The callers undo the remapping with a null key.
  LONG error = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Classes", 0, nullptr, 0,
                               KEY_ALL_ACCESS, nullptr, &classes, nullptr);
  if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
  error = RegOverridePredefKey(HKEY_CLASSES_ROOT, classes);
  RegCloseKey(classes);
  return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
}

template <class T>
HRESULT CQtAtlExeModuleT<T>::UpdateAppIdScript(bool add) {
  com::Registrar registrar;
  static_cast<T*>(this)->AddCommonRGSReplacements(&registrar);
  const QString script = COrvCameraPlugin::AppIdRegistryScript();
  return add ? registrar.registerScript(script) : registrar.unregisterScript(script);
}

template <class T>
HRESULT CQtAtlExeModuleT<T>::UpdateClassScripts(bool add) {
  com::Registrar registrar;
  static_cast<T*>(this)->AddCommonRGSReplacements(&registrar);
  // %MODULE% becomes this executable's path.
  registrar.addReplacement(QStringLiteral("MODULE"), win32::programPath());
  for (const CamvaleObjectEntry& entry : CamvaleObjectMap()) {
    if (!entry.registryScript) continue;
    const QString script = entry.registryScript();
    const HRESULT hr = add ? registrar.registerScript(script) : registrar.unregisterScript(script);
    // Stops at the first failing script; entries already processed stay changed.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

template <class T>
HRESULT CQtAtlExeModuleT<T>::RegisterServer(bool perUser) {
  if (perUser) {
    const HRESULT hr = UsePerUserRegistration();
    if (FAILED(hr)) return hr;
  }
  // The AppID goes in before the classes; unregistering removes them in the reverse order.
  HRESULT hr = UpdateAppIdScript(true);
  if (SUCCEEDED(hr)) hr = UpdateClassScripts(true);
  // The remapping is undone whether the scripts succeeded or not.
  if (perUser) RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
  return hr;
}

template <class T>
HRESULT CQtAtlExeModuleT<T>::UnregisterServer(bool perUser) {
  if (perUser) {
    const HRESULT hr = UsePerUserRegistration();
    if (FAILED(hr)) return hr;
  }
  HRESULT hr = UpdateClassScripts(false);
  if (SUCCEEDED(hr)) hr = UpdateAppIdScript(false);
  if (perUser) RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
  return hr;
}

template <class T>
HRESULT CQtAtlExeModuleT<T>::Run(int argc, char** argv, int showCommand) {
  HRESULT hr = PreMessageLoop(showCommand);
  // The loop runs only on exactly S_OK.
  if (hr == S_OK) static_cast<T*>(this)->RunMessageLoop(argc, argv);
  if (SUCCEEDED(hr)) hr = PostMessageLoop();
  return hr;
}

template <class T>
HRESULT CQtAtlExeModuleT<T>::PreMessageLoop(int) {
  HRESULT hr = S_OK;
  for (const CamvaleObjectEntry& entry : CamvaleObjectMap()) {
    // Client locks on the factory lock the module, which keeps the server alive.
    auto* factory = new com::ClassFactory(entry.create, [](bool lock) {
      if (lock)
        CamvaleModule().Lock();
      else
        CamvaleModule().Unlock();
    });
    DWORD cookie = 0;
    hr = CoRegisterClassObject(entry.clsid, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                               &cookie);
    // Dropped after registering; on success COM holds its own reference.
    factory->Release();
    // Only cookies of successful registrations are kept for PostMessageLoop to revoke.
    if (hr != S_OK) break;
    m_cookies.append(cookie);
  }
  if (hr != S_OK) {
    // After a failed start, a later Unlock quits at once and PostMessageLoop skips its pause.
    m_delayShutdown = false;
    return hr;
  }
  if (m_delayShutdown && !StartMonitor()) return E_FAIL;
  return S_OK;
}

template <class T>
bool CQtAtlExeModuleT<T>::StartMonitor() {
  {
    std::lock_guard<std::mutex> locker(m_eventLock);
    // Clears any stale event before the thread begins to wait.
    m_eventSet = false;
    m_monitorRunning = true;
  }
  m_monitor = std::thread([this] { MonitorShutdown(); });
  return true;
}

template <class T>
void CQtAtlExeModuleT<T>::MonitorShutdown() {
  std::unique_lock<std::mutex> locker(m_eventLock);
  for (;;) {
    // Waiting with a predicate and then clearing m_eventSet makes the flag behave as an auto-reset
    // event.
    m_eventSignal.wait(locker, [this] { return m_eventSet; });
    m_eventSet = false;
    if (!m_monitorRunning) return;
    bool signalled = true;
    // Each signal restarts the idle wait. E.g. with a 5000 ms timeout: the count reaches 0 at t=0,
    // and a Lock/Unlock at t=2000 signals again, so the quit comes near t=7000 at the earliest.
    while (signalled) {
      m_activity.store(false);
      signalled = m_eventSignal.wait_for(locker, std::chrono::milliseconds(m_timeout),
                                         [this] { return m_eventSet; });
      if (signalled) m_eventSet = false;
      if (!m_monitorRunning) return;
    }
    // After a quiet timeout, the server ends only if there was no activity and no lock is held.
    // Otherwise the monitor waits for the next event.
    if (!m_activity.load() && m_lockCount.load() == 0) break;
  }
  m_monitorRunning = false;
  PostThreadMessageW(m_mainThreadId, WM_QUIT, 0, 0);
}

template <class T>
HRESULT CQtAtlExeModuleT<T>::PostMessageLoop() {
  HRESULT hr = S_OK;
  for (DWORD cookie : m_cookies) {
    const HRESULT revoked = CoRevokeClassObject(cookie);
    if (FAILED(revoked)) hr = revoked;
  }
  m_cookies.clear();
  if (m_delayShutdown) Sleep(m_pause);
  return hr;
}

// Needed because the template's members are defined only in this file.
template class CQtAtlExeModuleT<CCamvaleModule>;

void CCamvaleModule::AddCommonRGSReplacements(com::Registrar* registrar) {
  registrar->addReplacement(QStringLiteral("APPID"), QLatin1String(kAppId));
}

void CCamvaleModule::RunMessageLoop(int argc, char** argv) {
  // Lives on this stack frame, so every Qt object below must be gone before it is.
  QApplication application(argc, argv);
  TranslucencyFallback::InstallIfNeeded();
  win32::startDesktopEvents();
  QCoreApplication::setApplicationVersion(QStringLiteral(ZELO_PROGRAM_VERSION));
  auto fonts = std::make_unique<CPrivateFonts>();
  LoadStringTable(u"Camera.xml", nullptr);
  if (IsServerModeStart(argc, argv)) {
    QLabel hidden;
    hidden.hide();
    // In server mode no page makes its forms, so the forms trial ends here, before the loop.
    FormsOfUserLanguageStood();
    QApplication::exec();
    FreeStringTable();
    return;
  }
  const QString mode = JoinModeString(argc, argv);
  SetCameraPage(new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), mode));
  if (COrvCameraMainPage* page = GetCameraPage()) {
    page->SetModeString(mode);
    page->setWindowIcon(
        QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/Camera.ico")));
    page->setWindowTitle(GetStringById(kProgramTitleText));
    // Setting window flags hides a shown widget, so this comes before show().
    page->setWindowFlags(Qt::CustomizeWindowHint);
    page->SetEmbedded(0);
    page->show();
    // The forms build on trial stands once the deferred initialisation has
    // made the page's other windows from it too.
    QObject::connect(page, &COrvCameraMainPage::StartFormsMade, &FormsOfUserLanguageStood);
    // Posted after show(), so it is handled from exec() once the page has its native window.
    PostMessageW(win32::hwndOf(page), WM_ORV_DEFERRED_INIT, 0, 0);
  }
  QApplication::exec();
  // The page goes first: a recording it still finishes may have something
  // to tell, and its texts come from the table.
  delete GetCameraPage();
  // Clears the stored pointer so nothing later reaches the deleted page.
  SetCameraPage(nullptr);
  FreeStringTable();
}

CCamvaleModule& CamvaleModule() {
  // Built on first call and destroyed after main returns. Its destructor stops the monitor, tells
  // the entries they end, and uninitialises COM.
  static CCamvaleModule module;
  return module;
}
