// The help pane's web view over the web-view library; built as its own
// module so that only a program that opens help loads that library.
#include "HelpBrowser.h"

#include <QWebHistory>
#include <QWebView>

namespace {

class WebViewBrowser final : public HelpBrowser {
 public:
  explicit WebViewBrowser(QWidget* parent) : m_view(new QWebView(parent)) {}

  QWidget* Widget() const override { return m_view; }
  void Load(const QUrl& address) override { m_view->setUrl(address); }
  QUrl Address() const override { return m_view->url(); }
  void Back() override { m_view->back(); }
  void Forward() override { m_view->forward(); }
  bool CanGoBack() const override { return m_view->history()->canGoBack(); }
  bool CanGoForward() const override { return m_view->history()->canGoForward(); }

 private:
  QWebView* m_view;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HelpBrowser* ZeloCreateHelpBrowser(
    QWidget* parent) {
  return new WebViewBrowser(parent);
}
