// The web-view library is bound when the first help pane is made: a
// program that never opens help does not load it.
#include "ProgramFolder.h"

#include "HelpWebView.h"

#include <windows.h>

#include <QTemporaryDir>
#include <QtTest>

namespace {

bool WebViewLibraryLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5WebKit");
}

}  // namespace

class TestHelpModule : public QObject {
  Q_OBJECT

 private slots:
  void firstHelpPaneLoadsTheWebView();
};

void TestHelpModule::firstHelpPaneLoadsTheWebView() {
  ProgramFolder folder;
  QTemporaryDir help;
  const QString start = QDir(help.path()).filePath(QStringLiteral("CameraOverview.html"));
  QFile page(start);
  QVERIFY(page.open(QIODevice::WriteOnly));
  page.write("<html><head><title>Camera</title></head><body>Help</body></html>");
  page.close();

  QVERIFY(!WebViewLibraryLoaded());
  QWidget host;
  host.resize(400, 300);
  HelpWebView pane(win32::hwndOf(&host), start, QStringList(help.path()), QStringLiteral("en-US"));
  QVERIFY(pane.WebView());
  QVERIFY(pane.WebView()->inherits("QWebView"));
  QVERIFY(WebViewLibraryLoaded());
}

QTEST_MAIN(TestHelpModule)
#include "test_help_module.moc"
