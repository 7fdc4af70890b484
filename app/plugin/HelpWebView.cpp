#include "HelpWebView.h"

#include "IOrvPluginHost.h"

#include <windows.h>

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QRegExp>
#include <QTextStream>
#include <QUrl>
#include <QWebHistory>
#include <QWebView>

bool UsesWordMatch(const QString& language) {
  return !QRegExp(QStringLiteral("(zh|ar|th|ja)-.+")).exactMatch(language);
}

HelpWebView::HelpWebView(HWND parent, QString startPage, QStringList helpFolders,
                         QString language)
    : QWinWidget(parent, nullptr, {}),
      m_helpFolders(helpFolders),
      m_startPage(startPage),
      m_tempSuffix(TempSuffix()),
      m_charset(QStringLiteral("utf-8")) {
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  m_startPage.replace(QLatin1Char('\\'), QLatin1Char('/'));
  m_webView = new QWebView(this);
  m_webView->setUrl(QUrl(FileAddress(m_startPage)));
  layout->addWidget(m_webView);
  m_webView->setContextMenuPolicy(Qt::NoContextMenu);
  DetectCharset(m_startPage, m_charset);
  m_wordMatch = UsesWordMatch(language);
  connect(m_webView, SIGNAL(urlChanged(QUrl)), this, SLOT(sltUrlChanged()));
  m_host = ConnectOrvPluginHost();
}

HelpWebView::~HelpWebView() {
  if (m_host) m_host->Release();
  m_host = nullptr;
  ClearTempFiles();
}

QString HelpWebView::TempFolder() { return win32::privateTempFolder(); }

QString HelpWebView::TempSuffix() { return QStringLiteral(".$search.$tmp.htm"); }

QString HelpWebView::FileAddress(const QString& path) {
  // An absolute path already brings its leading slash.
  return path.startsWith(QLatin1Char('/')) ? QStringLiteral("file://") + path
                                           : QStringLiteral("file:///") + path;
}

void HelpWebView::Back() { m_webView->back(); }

void HelpWebView::Forward() { m_webView->forward(); }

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

void HelpWebView::UpdateNavigation() {
  QWebHistory* history = m_webView->history();
  const bool back = history->canGoBack();
  const bool forward = history->canGoForward();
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
  const QStringList names =
      dir.entryList(QStringList(QStringLiteral("*") + m_tempSuffix), QDir::Files, QDir::Unsorted);
  for (const QString& name : names) dir.remove(name);
}
