// Counts the forms factories and message box forms that the program makes
// and frees. Included by one test only: it puts its own create_UIFactory
// and destroy_UIFactory in front of the forms library's (the windows reach
// the library by these two names), wrapping the library's factory.
#pragma once

#include "pavisk/IUIFactory.h"

#include <QByteArray>

#include <dlfcn.h>

namespace counting {

// Wrappers alive: each Factory adds one when built and takes one away when deleted, so a count of
// zero at the end means every factory handed out by create_UIFactory below went back through
// destroy_UIFactory.
inline int g_liveFactories = 0;
// Message box wrappers alive: one more for each non-null form create_MessageBoxClass wraps, one
// less for each release.
inline int g_liveMessageBoxForms = 0;

// The library's message box form behind a counter.
class MessageBoxForm final : public IMessageBoxClass {
 public:
  // Counts on construction; inner is the library's form, and the wrapper only forwards to it.
  explicit MessageBoxForm(IMessageBoxClass* inner) : m_inner(inner) { ++g_liveMessageBoxForms; }
  QVBoxLayout* get_verticalLayout() override { return m_inner->get_verticalLayout(); }
  QFrame* get_verticalFrame() override { return m_inner->get_verticalFrame(); }
  QVBoxLayout* get_verticalLayout_2() override { return m_inner->get_verticalLayout_2(); }
  QFrame* get_frmTitle() override { return m_inner->get_frmTitle(); }
  QHBoxLayout* get_horizontalLayout_2() override { return m_inner->get_horizontalLayout_2(); }
  QLabel* get_lbTitle() override { return m_inner->get_lbTitle(); }
  QPushButton* get_btnClose() override { return m_inner->get_btnClose(); }
  QFrame* get_frmBody() override { return m_inner->get_frmBody(); }
  QVBoxLayout* get_verticalLayout_3() override { return m_inner->get_verticalLayout_3(); }
  QTextEdit* get_txtText() override { return m_inner->get_txtText(); }
  QSpacerItem* get_verticalSpacer() override { return m_inner->get_verticalSpacer(); }
  QHBoxLayout* get_horizontalLayout_14() override { return m_inner->get_horizontalLayout_14(); }
  QSpacerItem* get_horizontalSpacer() override { return m_inner->get_horizontalSpacer(); }
  QPushButton* get_pushButton_OK() override { return m_inner->get_pushButton_OK(); }
  QPushButton* get_pushButton_Yes() override { return m_inner->get_pushButton_Yes(); }
  QPushButton* get_pushButton_No() override { return m_inner->get_pushButton_No(); }
  QPushButton* get_pushButton_Cancel() override { return m_inner->get_pushButton_Cancel(); }
  void setupUi(QWidget* host) override { m_inner->setupUi(host); }
  // The library's form is released first, while m_inner is still reachable, then the count drops
  // and the wrapper deletes itself; the caller's pointer is dangling afterwards.
  void release() override {
    m_inner->release();
    --g_liveMessageBoxForms;
    delete this;
  }

 private:
  // Never null: create_MessageBoxClass wraps only a non-null form.
  IMessageBoxClass* m_inner;
};

// The library's factory; message box forms come wrapped.
class Factory final : public IUIFactory {
 public:
  // Counts on construction; inner is the library's factory, kept for forwarding and for
  // destroy_UIFactory.
  explicit Factory(IUIFactory* inner) : m_inner(inner) { ++g_liveFactories; }
  ~Factory() { --g_liveFactories; }
  // destroy_UIFactory passes this to the library's own destroy, so the library frees the object it
  // made rather than the wrapper.
  IUIFactory* inner() const { return m_inner; }

  const char* get_AppName() override { return m_inner->get_AppName(); }
  const char* get_UIVariant() override { return m_inner->get_UIVariant(); }
  IFormAbout* create_FormAbout() override { return m_inner->create_FormAbout(); }
  IDeviceSetting* create_DeviceSetting() override { return m_inner->create_DeviceSetting(); }
  IExitFullButton* create_ExitFullButton() override { return m_inner->create_ExitFullButton(); }
  IFirstPopup* create_FirstPopup() override { return m_inner->create_FirstPopup(); }
  IFrameDetail* create_FrameDetail() override { return m_inner->create_FrameDetail(); }
  IfrmResizeButtonClass* create_frmResizeButtonClass() override {
    return m_inner->create_frmResizeButtonClass();
  }
  IFullScreenWnd* create_FullScreenWnd() override { return m_inner->create_FullScreenWnd(); }
  IGreenTipsWidgetClass* create_GreenTipsWidgetClass() override {
    return m_inner->create_GreenTipsWidgetClass();
  }
  IMessageBoxClass* create_MessageBoxClass() override {
    // A null form from the library comes back as null, with nothing wrapped or counted.
    IMessageBoxClass* form = m_inner->create_MessageBoxClass();
    return form ? new MessageBoxForm(form) : nullptr;
  }
  IRecSnapForm* create_RecSnapForm() override { return m_inner->create_RecSnapForm(); }
  IRecordDetail* create_RecordDetail() override { return m_inner->create_RecordDetail(); }
  ISelectDeviceClass* create_SelectDeviceClass() override {
    return m_inner->create_SelectDeviceClass();
  }
  ICTextInPutWidgetClass* create_CTextInPutWidgetClass() override {
    return m_inner->create_CTextInPutWidgetClass();
  }
  ITitlebarWidget* create_TitlebarWidget() override { return m_inner->create_TitlebarWidget(); }
  IToolbar* create_Toolbar() override { return m_inner->create_Toolbar(); }
  IWebCamWidgetClass* create_WebCamWidgetClass() override {
    return m_inner->create_WebCamWidgetClass();
  }

 private:
  IUIFactory* m_inner;
};

// The forms library's own entry point: the program folder's build (the
// linker drops the library from the test when these two are its only use).
inline void* LibraryEntry(const char* name) {
  // Opened once, on the first lookup, and the handle is kept for the rest of the process; when
  // ZELO_BIN_DIR is unset qgetenv gives an empty array and the path is just "/libPavisk.so".
  // RTLD_NOW resolves every symbol at load and RTLD_GLOBAL makes the library's symbols available
  // to libraries loaded later.
  static void* const library = [] {
    const QByteArray path = qgetenv("ZELO_BIN_DIR") + "/libPavisk.so";
    return dlopen(path.constData(), RTLD_NOW | RTLD_GLOBAL);
  }();
  // Null when the library failed to open, or dlsym's null when it has no such name.
  return library ? dlsym(library, name) : nullptr;
}

}  // namespace counting

// The arguments go to the library unchanged.
extern "C" IUIFactory* create_UIFactory(const char16_t* fileName, int reserved1, int reserved2) {
  using Create = IUIFactory* (*)(const char16_t*, int, int);
  // Looked up once; null when the library or the name is missing, and every call then returns
  // null.
  static const auto library = reinterpret_cast<Create>(counting::LibraryEntry("create_UIFactory"));
  IUIFactory* inner = library ? library(fileName, reserved1, reserved2) : nullptr;
  // Only a factory the library actually made is wrapped and counted.
  return inner ? new counting::Factory(inner) : nullptr;
}

extern "C" void destroy_UIFactory(IUIFactory* factory) {
  using Destroy = void (*)(IUIFactory*);
  static const auto library =
      reinterpret_cast<Destroy>(counting::LibraryEntry("destroy_UIFactory"));
  // Precondition: factory is null or came from create_UIFactory above, because the cast assumes it
  // is a counting::Factory.
  auto* counted = static_cast<counting::Factory*>(factory);
  // Null is a no-op, with nothing passed on to the library.
  if (!counted) return;
  // The library destroys its own factory before the wrapper goes; deleting the wrapper then lowers
  // g_liveFactories.
  if (library) library(counted->inner());
  delete counted;
}
