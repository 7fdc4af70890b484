/*
 * Builds the help pane around a browser from the separately loaded module. It loads the start
 * page, reads that page's charset for the search pages, picks word or substring search from the
 * language, and tells the media host about back and forward whenever either changes. The
 * destructor releases the host and deletes the search files. Without the module the pane still
 * builds, but it shows nothing and its navigation calls do nothing.
 */
#include "HelpWebView.h"

#include "HelpBrowser.h"
#include "IOrvPluginHost.h"

#include <windows.h>

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QRegExp>
#include <QTextStream>
#include <QUrl>

// Only a tag with a region part counts: "ja-JP" gives false, while a bare "ja" or "en-US" gives
// true.
bool UsesWordMatch(const QString& language) {
  return !QRegExp(QStringLiteral("(zh|ar|th|ja)-.+")).exactMatch(language);
}

HelpWebView::HelpWebView(HWND parent, QString startPage, QStringList helpFolders, QString language)
  : QWinWidget(parent, nullptr, {}),
    m_helpFolders(helpFolders),
    m_startPage(startPage),
    m_tempSuffix(TempSuffix()),
    m_charset(QStringLiteral("utf-8")) {
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  // Forward slashes let FileAddress and the result page's folder lookup, which cuts at the last
  // '/', work on Windows paths.
  m_startPage.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // The web-view library is bound here, on the first pane, not at start.
  m_browser.reset(CreateHelpBrowser(this));
  if (m_browser) {
    m_browser->Load(QUrl(FileAddress(m_startPage)));
    layout->addWidget(m_browser->Widget());
    m_browser->Widget()->setContextMenuPolicy(Qt::NoContextMenu);
  }
  // On failure the default "utf-8" stays in place.
  DetectCharset(m_startPage, m_charset);
  m_wordMatch = UsesWordMatch(language);
  if (m_browser)
    connect(m_browser->Widget(), SIGNAL(urlChanged(QUrl)), this, SLOT(sltUrlChanged()));
  // Null when no host answers; every use below checks it.
  m_host = ConnectOrvPluginHost();
}

HelpWebView::~HelpWebView() {
  if (m_host) m_host->Release();
  m_host = nullptr;
  // Removes every file with the search suffix in the shared temporary folder, including files left
  // there by other panes.
  ClearTempFiles();
}

QString HelpWebView::TempFolder() { return win32::privateTempFolder(); }

QString HelpWebView::TempSuffix() { return QStringLiteral(".$search.$tmp.htm"); }

QString HelpWebView::FileAddress(const QString& path) {
  // An absolute path already brings its leading slash.
  return path.startsWith(QLatin1Char('/')) ? QStringLiteral("file://") + path
                                           : QStringLiteral("file:///") + path;
}

QWidget* HelpWebView::WebView() const { return m_browser ? m_browser->Widget() : nullptr; }

void HelpWebView::ShowAddress(const QString& address) {
  if (m_browser) m_browser->Load(QUrl(address));
}

void HelpWebView::Back() {
  if (m_browser) m_browser->Back();
}

void HelpWebView::Forward() {
  if (m_browser) m_browser->Forward();
}

// Reads the whole page and takes the text after the first "charset=" (any case, spaces allowed) up
// to a space, quote, ';', ',' or '.'; "text/html; charset=UTF-8\"" gives "UTF-8". On failure
// charset is left untouched.
bool HelpWebView::DetectCharset(const QString& pagePath, QString& charset) {
  QFile file(pagePath);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  const QString text = QTextStream(&file).readAll();
  file.close();
  QRegExp declaration(QStringLiteral("charset\\s*=\\s*"), Qt::CaseInsensitive);
  const int at = declaration.indexIn(text);
  if (at < 0) return false;
  const int start = at + declaration.matchedLength();
  const int end = text.indexOf(QRegExp(QStringLiteral("[\\s\";,\\.]")), start);
  if (end < 0) return false;
  charset = text.mid(start, end - start);
  return true;
}

void HelpWebView::sltUrlChanged() { UpdateNavigation(); }

// Both flags start false, so the host hears nothing until navigation actually becomes possible,
// and after that only on a change.
void HelpWebView::UpdateNavigation() {
  if (!m_browser) return;
  const bool back = m_browser->CanGoBack();
  const bool forward = m_browser->CanGoForward();
  if (back == m_canGoBack && forward == m_canGoForward) return;
  m_canGoBack = back;
  m_canGoForward = forward;
  if (m_host)
    m_host->SetHelpNavigation(back ? VARIANT_TRUE : VARIANT_FALSE,
                              forward ? VARIANT_TRUE : VARIANT_FALSE);
}

void HelpWebView::ClearTempFiles() { RemoveTempFiles(TempFolder()); }

void HelpWebView::RemoveTempFiles(const QString& folder) {
  if (folder.isEmpty()) return;  // QDir would take the working folder
  QDir dir(folder);
  // Only plain files directly in the folder are matched, by suffix alone.
  const QStringList names =
      dir.entryList(QStringList(QStringLiteral("*") + m_tempSuffix), QDir::Files, QDir::Unsorted);
  for (const QString& name : names) dir.remove(name);
}
