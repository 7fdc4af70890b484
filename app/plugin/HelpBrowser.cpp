/*
 * Creates help browsers through the single export of a module loaded on demand.
 */
#include "HelpBrowser.h"

#include <windows.h>

HelpBrowser* CreateHelpBrowser(QWidget* parent) {
  // Resolved once per process; a failed load is never retried, and the module is never freed.
  static CreateHelpBrowserFn create = [] {
    HMODULE module = LoadLibraryW(u"ZeloHelpBrowser.dll");
    return module ? reinterpret_cast<CreateHelpBrowserFn>(
                        GetProcAddress(module, ZELO_CREATE_HELP_BROWSER))
                  : nullptr;
  }();
  return create ? create(parent) : nullptr;
}
