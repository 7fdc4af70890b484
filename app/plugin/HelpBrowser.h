// The web view of the help pane. The web-view library is large and only
// help needs it, so the view lives in a module of its own
// ("ZeloHelpBrowser.dll", libZeloHelpBrowser.so in the program folder) that
// is loaded when the first help pane is made, and kept loaded from then on.
#pragma once

#include <QUrl>

class QWidget;

class HelpBrowser {
 public:
  virtual ~HelpBrowser() = default;
  // The view: a child widget of the parent given at creation, deleted with
  // it. It signals urlChanged(QUrl) when it shows another address.
  virtual QWidget* Widget() const = 0;
  virtual void Load(const QUrl& address) = 0;
  virtual QUrl Address() const = 0;
  virtual void Back() = 0;
  virtual void Forward() = 0;
  virtual bool CanGoBack() const = 0;
  virtual bool CanGoForward() const = 0;
};

// The module's one export: a new browser with its view inside parent.
using CreateHelpBrowserFn = HelpBrowser* (*)(QWidget* parent);
#define ZELO_CREATE_HELP_BROWSER "ZeloCreateHelpBrowser"

// Loads the module on first use; null when it cannot be loaded.
HelpBrowser* CreateHelpBrowser(QWidget* parent);
