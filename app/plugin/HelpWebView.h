// The help pane: the HTML help in a web view inside a window of the media
// host, with a full-text search over the help pages. A search writes a
// highlighted copy of every page with a hit and a result page linking to
// them into the private temporary folder and shows the result page; the
// pane deletes those files when it goes. GUI thread only.
#pragma once

#include "QWinWidget.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class HelpBrowser;
struct IOrvPluginHost;

// One page with a hit.
struct HelpSearchResult {
  bool found = false;
  QString title;
  QString address;  // the highlighted copy's address, anchored at the first hit
};

// The names of a help folder's files and sub-folders, case-folded: what a
// page's relative references may name.
struct HelpFolderNames {
  QSet<QString> files;
  QSet<QString> folders;
};

// Whether help in this language is searched by whole words (false for
// Chinese, Arabic, Thai and Japanese, which are searched as substrings).
bool UsesWordMatch(const QString& language);

class HelpWebView : public QWinWidget {
  Q_OBJECT

 public:
  HelpWebView(HWND parent, QString startPage, QStringList helpFolders, QString language);
  ~HelpWebView() override;

  void DoSearch(QString text);
  void Back();
  void Forward();

  // The web view; null when the web-view module could not be loaded.
  QWidget* WebView() const;
  QString Charset() const { return m_charset; }
  bool WordMatch() const { return m_wordMatch; }
  int SearchCount() const { return m_searchCount; }
  // Where the search writes its pages.
  static QString TempFolder();
  static QString TempSuffix();
  // A local path as a "file:" address.
  static QString FileAddress(const QString& path);

 private slots:
  void sltUrlChanged();

 private:
  bool DetectCharset(const QString& pagePath, QString& charset);
  bool SearchHelpFolder(const QString& folder, const QString& text,
                        QList<HelpSearchResult>& results);
  bool SearchHelpFile(const QString& folder, const HelpFolderNames& names, const QString& fileName,
                      const QString& text, HelpSearchResult& result, bool wordMatch);
  void RewriteLinks(const QString& folder, const HelpFolderNames& names, QString& pageText);
  bool WriteResultPage(const QString& path, const QList<HelpSearchResult>& results);
  void UpdateNavigation();
  void ShowAddress(const QString& address);
  void ClearTempFiles();
  void RemoveTempFiles(const QString& folder);

  std::unique_ptr<HelpBrowser> m_browser;
  QStringList m_helpFolders;
  QString m_startPage;
  QString m_tempSuffix;
  QString m_charset;
  bool m_wordMatch = true;
  int m_searchCount = 0;
  IOrvPluginHost* m_host = nullptr;
  bool m_canGoBack = false;
  bool m_canGoForward = false;
};
