/*
 * Implements the COM object through which a media host embeds the process-wide camera page and a
 * help pane. The page is shared through GetCameraPage and SetCameraPage: ShowPage or
 * GetPageSnapshot creates it if none exists, and DestroyPage closes it. It picks up the host
 * context and background style of the object that creates it, so SetHostContext and
 * SetBackgroundImage must come before that. Each object owns its own help pane: OpenHelp makes a
 * worker and a view, SearchHelp posts a request that comes back to DoSearchInHelp, and CloseHelp
 * tears both down.
 */
#include "OrvCameraPlugin.h"

#include "CameraPageInstance.h"
#include "CoreDeps.h"
#include "HelpWebView.h"
#include "QSearchTransaction.h"
#include "StringTable.h"
#include "TransactionThread.h"

#include "pavisk/IToolbar.h"

#include <QBuffer>
#include <QPixmap>
#include <QPushButton>

#include <cstring>

namespace {

// The page's deferred initialisation.
const UINT kMsgDeferredInit = WM_USER + 1000;

// Set by SetModuleLockHook; called with true when an object is made and false when it goes, and
// skipped while null.
void (*g_moduleLock)(bool) = nullptr;
// Set while DestroyPage asks its question, so a second call waits its turn.
bool g_destroyingPage = false;

HWND PageWindow(COrvCameraMainPage* page) { return win32::hwndOf(page); }

}  // namespace

COrvCameraPlugin::COrvCameraPlugin(IUnknown* outer, HRESULT* hr)
  : CUnknown("COrvCameraPlugin", outer, hr) {
  if (g_moduleLock) g_moduleLock(true);
}

// The page and the help pane are the host's to close; what is still open
// of the help pane is released here so its thread and files do not outlive
// the object.
COrvCameraPlugin::~COrvCameraPlugin() {
  CloseHelp();
  if (g_moduleLock) g_moduleLock(false);
}

// IDispatch is answered with the IOrvCameraPlugin pointer, which derives from it.
STDMETHODIMP COrvCameraPlugin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IOrvCameraPlugin || riid == IID_IDispatch)
    return GetInterface(static_cast<IOrvCameraPlugin*>(this), ppv);
  if (riid == IID_IOrvPlugin) return GetInterface(static_cast<IOrvPlugin*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT COrvCameraPlugin::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  return com::createObject<COrvCameraPlugin>(outer, riid, ppv);
}

void COrvCameraPlugin::SetModuleLockHook(void (*hook)(bool)) { g_moduleLock = hook; }

// A registrar script in which %APPID% is filled in when the script runs.
QString COrvCameraPlugin::AppIdRegistryScript() {
  return QStringLiteral(
      "HKCR\n"
      "{\n"
      "  NoRemove AppID\n"
      "  {\n"
      "    '%APPID%' = s 'OrvCamera'\n"
      "    'OrvCamera.EXE'\n"
      "    {\n"
      "      val AppID = s '%APPID%'\n"
      "    }\n"
      "  }\n"
      "}\n");
}

// NoRemove keeps the shared CLSID key when unregistering, and ForceRemove deletes this class's
// key; LocalServer32 registers an out-of-process server at %MODULE%.
QString COrvCameraPlugin::ClassRegistryScript() {
  return QStringLiteral(
      "HKCR\n"
      "{\n"
      "  'Camvale.OrvPlugIn.1' = s 'OrvPlugIn Class'\n"
      "  {\n"
      "    CLSID = s '{C18C74E8-5648-4172-B03C-744D111B2D25}'\n"
      "  }\n"
      "  'Camvale.OrvPlugIn' = s 'OrvPlugIn Class'\n"
      "  {\n"
      "    CLSID = s '{C18C74E8-5648-4172-B03C-744D111B2D25}'\n"
      "    CurVer = s 'Camvale.OrvPlugIn.1'\n"
      "  }\n"
      "  NoRemove CLSID\n"
      "  {\n"
      "    ForceRemove '{C18C74E8-5648-4172-B03C-744D111B2D25}' = s 'OrvPlugIn Class'\n"
      "    {\n"
      "      ProgID = s 'Camvale.OrvPlugIn.1'\n"
      "      VersionIndependentProgID = s 'Camvale.OrvPlugIn'\n"
      "      ForceRemove 'Programmable'\n"
      "      LocalServer32 = s '%MODULE%'\n"
      "      'TypeLib' = s '{1BE0DCA8-4367-4e51-AFDB-B00A3C878F4D}'\n"
      "    }\n"
      "  }\n"
      "}\n");
}

// Values given to an object after the page exists never reach it.
void COrvCameraPlugin::CreatePageIfNone() {
  if (GetCameraPage()) return;
  auto* page = new COrvCameraMainPage(m_hostContext, nullptr,
                                      Qt::SubWindow | Qt::FramelessWindowHint, QString());
  SetCameraPage(page);
  page->SetHomeFrameStyle(m_backgroundStyle);
  page->SetEmbedded(1);
}

STDMETHODIMP COrvCameraPlugin::SetHostContext(int context) {
  m_hostContext = context;
  return S_OK;
}

// The page is closed through its own close request (which asks while a
// recording runs), the recording is stopped the normal way, and the page
// is deleted. A call that arrives while the question is open is ignored.
STDMETHODIMP COrvCameraPlugin::DestroyPage() {
  if (!GetCameraPage() || g_destroyingPage) return S_OK;
  g_destroyingPage = true;
  // The QPointer turns null if the page is deleted while CloseWindow runs, so the delete below is
  // then skipped.
  QPointer<COrvCameraMainPage> page(GetCameraPage());
  page->CloseWindow();
  if (page) {
    if (IToolbar* toolbar = page->GetToolbarForm()) toolbar->get_btnRecord()->setChecked(false);
    delete page.data();
  }
  SetCameraPage(nullptr);
  g_destroyingPage = false;
  return S_OK;
}

STDMETHODIMP COrvCameraPlugin::ShowPage(HWND parent) {
  CreatePageIfNone();
  COrvCameraMainPage* page = GetCameraPage();
  RECT area{0, 0, 0, 0};
  GetWindowRect(parent, &area);
  HWND window = PageWindow(page);
  // Stripping the caption and popup styles and adding WS_CHILD before SetParent makes the page act
  // as a child of the host window.
  LONG style = GetWindowLongW(window, GWL_STYLE);
  style &= ~(WS_CAPTION | WS_POPUP);
  style |= WS_CHILD;
  SetWindowLongW(window, GWL_STYLE, style);
  SetParent(window, parent);
  page->setGeometry(0, 0, area.right - area.left, area.bottom - area.top);
  page->show();
  // Posted on every show and handled once the event loop gets to it, after the page is visible.
  PostMessageW(window, kMsgDeferredInit, 0, 0);
  return S_OK;
}

// The four extra numbers are ignored.
STDMETHODIMP COrvCameraPlugin::ShowPageEx(HWND parent, int, int, int, int) {
  return ShowPage(parent);
}

STDMETHODIMP COrvCameraPlugin::HidePage() {
  if (COrvCameraMainPage* page = GetCameraPage()) page->hide();
  return S_OK;
}

STDMETHODIMP COrvCameraPlugin::HidePage2(int) { return HidePage(); }

// x and y are ignored; the page always sits at the parent's origin.
STDMETHODIMP COrvCameraPlugin::ResizePage(int, int, int width, int height) {
  if (COrvCameraMainPage* page = GetCameraPage()) page->setGeometry(0, 0, width, height);
  return S_OK;
}

// A second OpenHelp while the pane is open changes nothing.
STDMETHODIMP COrvCameraPlugin::OpenHelp(HWND parent) {
  if (m_helpView || m_helpWorker) return S_OK;
  // Under Qt's default connection, DoSearchInHelp runs in this object's thread even when the
  // worker emits from another thread, which the GUI-only view requires.
  m_helpWorker = new TransactionThread;
  connect(m_helpWorker, SIGNAL(doTransaction(Transaction*)), this,
          SLOT(DoSearchInHelp(Transaction*)));
  // Zero-filled, so a buffer that FindHelpFile leaves unwritten reads as empty.
  WCHAR filePath[MAX_PATH] = {};
  WCHAR helpFolder[MAX_PATH] = {};
  WCHAR language[MAX_PATH] = {};
  CStringTable table;
  table.FindHelpFile(u"CameraOverview.html", filePath, nullptr, helpFolder, language);
  m_helpView =
      new HelpWebView(parent, win32::toQString(filePath), QStringList(win32::toQString(helpFolder)),
                      win32::toQString(language));
  RECT area{0, 0, 0, 0};
  GetWindowRect(parent, &area);
  m_helpView->setGeometry(0, 0, area.right - area.left, area.bottom - area.top);
  m_helpView->show();
  return S_OK;
}

STDMETHODIMP COrvCameraPlugin::CloseHelp() {
  if (m_helpWorker) {
    // Disconnecting first stops requests still queued in the worker from reaching a view that is
    // about to go.
    disconnect(m_helpWorker, SIGNAL(doTransaction(Transaction*)), this,
               SLOT(DoSearchInHelp(Transaction*)));
    delete m_helpWorker;
    m_helpWorker = nullptr;
  }
  // m_helpView goes null by itself if the view died with its parent window, and deleting null does
  // nothing.
  delete m_helpView.data();
  m_helpView = nullptr;
  return S_OK;
}

STDMETHODIMP COrvCameraPlugin::SearchHelp(LPCWSTR text) {
  if (!m_helpWorker) return S_OK;
  // The worker owns the request until it comes back to DoSearchInHelp; a null text becomes empty,
  // and DoSearch ignores that.
  auto* request = new QSearchTransaction;
  request->text = text ? win32::toQString(text) : QString();
  m_helpWorker->Post(request);
  return S_OK;
}

void COrvCameraPlugin::DoSearchInHelp(Transaction* item) {
  // Every item is deleted here, including one of another type or one that arrives after the pane
  // closed.
  auto* search = dynamic_cast<QSearchTransaction*>(item);
  if (m_helpView && search) m_helpView->DoSearch(search->text);
  delete item;
}

STDMETHODIMP COrvCameraPlugin::HelpBack() {
  if (m_helpView) m_helpView->Back();
  return S_OK;
}

STDMETHODIMP COrvCameraPlugin::HelpForward() {
  if (m_helpView) m_helpView->Forward();
  return S_OK;
}

STDMETHODIMP COrvCameraPlugin::ResizeHelp(int, int, int width, int height) {
  if (m_helpView) m_helpView->setGeometry(0, 0, width, height);
  return S_OK;
}

STDMETHODIMP COrvCameraPlugin::StubA(int) { return S_OK; }
STDMETHODIMP COrvCameraPlugin::StubB() { return S_OK; }
STDMETHODIMP COrvCameraPlugin::StubC(int) { return S_OK; }
STDMETHODIMP COrvCameraPlugin::StubD(int, int, int, int) { return S_OK; }

STDMETHODIMP COrvCameraPlugin::GetPageSnapshot(SAFEARRAY** jpeg, VARIANT_BOOL prepare, int width,
                                               int height, int) {
  // Cleared first, so every early return leaves the caller with no array.
  if (jpeg) *jpeg = nullptr;
  if (prepare == VARIANT_TRUE) {
    CreatePageIfNone();
    COrvCameraMainPage* page = GetCameraPage();
    page->setGeometry(0, 0, width, height);
    page->adjustSize();
    // Resizes the native window without repainting it.
    MoveWindow(PageWindow(page), 0, 0, width, height, FALSE);
    // The picture shows the page as the host would show it at that size.
    page->LayOutAsShown();
  }
  COrvCameraMainPage* page = GetCameraPage();
  // Without a page, a size or a place to put the bytes there is nothing to take.
  if (!page || !jpeg || width <= 0 || height <= 0) return S_OK;

  QPixmap picture(width, height);
  page->render(&picture, QPoint(0, 0), QRegion(),
               QWidget::DrawWindowBackground | QWidget::DrawChildren);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Quality -1 uses the encoder's default.
  picture.save(&buffer, "JPG", -1);

  // A one-dimensional byte array starting at index 0. On success it goes to the caller, and it is
  // destroyed here if it cannot be filled.
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!array) return E_OUTOFMEMORY;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) {
    SafeArrayDestroy(array);
    return E_FAIL;
  }
  std::memcpy(data, bytes.constData(), static_cast<size_t>(bytes.size()));
  SafeArrayUnaccessData(array);
  *jpeg = array;
  return S_OK;
}

STDMETHODIMP COrvCameraPlugin::SetBackgroundImage(LPCWSTR path, int) {
  QString picture = path ? win32::toQString(path) : QString();
  // For example, "C:\img\bg.png" becomes border-image url("C:/img/bg.png"). The style is only
  // stored, and only a page created later uses it.
  picture.replace(QStringLiteral("\\"), QStringLiteral("/"), Qt::CaseSensitive);
  m_backgroundStyle = QStringLiteral("QFrame#homeFrame{border-image: url(\"%1\");}")
                          .arg(picture, 0, QLatin1Char(' '));
  return S_OK;
}

STDMETHODIMP COrvCameraPlugin::GetPageWindow(HWND* window) {
  COrvCameraMainPage* page = GetCameraPage();
  if (page && window) *window = PageWindow(page);
  return S_OK;
}

// Both flags always answer 1.
STDMETHODIMP COrvCameraPlugin::QueryFlagA(short* flag) {
  if (flag) *flag = 1;
  return S_OK;
}

STDMETHODIMP COrvCameraPlugin::QueryFlagB(short* flag) {
  if (flag) *flag = 1;
  return S_OK;
}
