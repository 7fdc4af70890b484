// Stand-ins for a damaged forms build of a language, each put by the forms
// language test in place of the German build. One source, built once per
// damage: a build that hangs while it loads, one that ends the process with
// status 0 while it loads, one whose factory names the program but makes
// no forms, the part of a whole German build that ends the process as it
// loads anywhere but off the screen, and the part of another that, anywhere
// but off the screen, ends the program by its orderly roads once its window
// has shown, before it makes its other forms.
#include "pavisk/IUIFactory.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#if defined(DAMAGE_DIES_ON_A_SCREEN)
__attribute__((constructor)) static void DieOnAScreen() {
  const char* platform = getenv("QT_QPA_PLATFORM");
  if (!platform || strcmp(platform, "offscreen") != 0) abort();
}
#elif defined(DAMAGE_ENDS_AFTER_THE_WINDOW)
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// How the program ends, from ZELO_TEST_END_AFTER_THE_WINDOW: "exit" as the
// display library on a lost display (exit(1)), "SIGTERM", or "SIGHUP" as at
// a logout.
void EndTheProgram() {
  const char* end = getenv("ZELO_TEST_END_AFTER_THE_WINDOW");
  if (end && strcmp(end, "SIGTERM") == 0)
    kill(getpid(), SIGTERM);
  else if (end && strcmp(end, "SIGHUP") == 0)
    kill(getpid(), SIGHUP);
  else
    exit(1);
}

// Once the first window shows, ends the program from the event loop: before
// the deferred start that the program posts after showing its window.
class EndAfterTheWindow final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!m_ending && event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      m_ending = true;
      QTimer::singleShot(0, &EndTheProgram);
    }
    return false;
  }

 private:
  bool m_ending = false;
};

void WatchForTheWindow() {
  QCoreApplication::instance()->installEventFilter(new EndAfterTheWindow);
}

}  // namespace

__attribute__((constructor)) static void EndAfterTheWindowOnAScreen() {
  const char* platform = getenv("QT_QPA_PLATFORM");
  if (!platform || strcmp(platform, "offscreen") != 0) qAddPreRoutine(WatchForTheWindow);
}
#else

#if defined(DAMAGE_HANGS_WHILE_LOADING)
__attribute__((constructor)) static void HangWhileLoading() {
  for (;;) pause();
}
#elif defined(DAMAGE_EXITS_WHILE_LOADING)
__attribute__((constructor)) static void ExitWhileLoading() { _exit(0); }
#endif

namespace {

class FactoryWithoutForms final : public IUIFactory {
 public:
  const char* get_AppName() override { return "ZeloCamera"; }
  const char* get_UIVariant() override { return "NEW"; }
  IFormAbout* create_FormAbout() override { return nullptr; }
  IDeviceSetting* create_DeviceSetting() override { return nullptr; }
  IExitFullButton* create_ExitFullButton() override { return nullptr; }
  IFirstPopup* create_FirstPopup() override { return nullptr; }
  IFrameDetail* create_FrameDetail() override { return nullptr; }
  IfrmResizeButtonClass* create_frmResizeButtonClass() override { return nullptr; }
  IFullScreenWnd* create_FullScreenWnd() override { return nullptr; }
  IGreenTipsWidgetClass* create_GreenTipsWidgetClass() override { return nullptr; }
  IMessageBoxClass* create_MessageBoxClass() override { return nullptr; }
  IRecSnapForm* create_RecSnapForm() override { return nullptr; }
  IRecordDetail* create_RecordDetail() override { return nullptr; }
  ISelectDeviceClass* create_SelectDeviceClass() override { return nullptr; }
  ICTextInPutWidgetClass* create_CTextInPutWidgetClass() override { return nullptr; }
  ITitlebarWidget* create_TitlebarWidget() override { return nullptr; }
  IToolbar* create_Toolbar() override { return nullptr; }
  IWebCamWidgetClass* create_WebCamWidgetClass() override { return nullptr; }
};

}  // namespace

extern "C" IUIFactory* create_UIFactory(const char16_t*, int, int) {
  return new FactoryWithoutForms;
}

extern "C" void destroy_UIFactory(IUIFactory* factory) {
  delete static_cast<FactoryWithoutForms*>(factory);
}

#endif  // DAMAGE_DIES_ON_A_SCREEN, DAMAGE_ENDS_AFTER_THE_WINDOW
