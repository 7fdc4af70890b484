/*
 * Implements the factory behind the exported create_UIFactory and destroy_UIFactory entry points.
 * The host gets a factory and then asks it for each form object by interface. Every create_ method
 * allocates with nothrow new, so it returns null instead of throwing when memory runs out, and the
 * caller must check the result.
 */
#include "pavisk/NEWUIFactory.h"

#include "Ui_FormAbout.h"
#include "Ui_DeviceSetting.h"
#include "Ui_ExitFullButton.h"
#include "Ui_FirstPopup.h"
#include "Ui_FrameDetail.h"
#include "Ui_frmResizeButtonClass.h"
#include "Ui_FullScreenWnd.h"
#include "Ui_GreenTipsWidgetClass.h"
#include "Ui_MessageBoxClass.h"
#include "Ui_RecSnapForm.h"
#include "Ui_RecordDetail.h"
#include "Ui_SelectDeviceClass.h"
#include "Ui_CTextInPutWidgetClass.h"
#include "Ui_TitlebarWidget.h"
#include "Ui_Toolbar.h"
#include "Ui_WebCamWidgetClass.h"

#include <new>

// These are fixed identification strings the host can query. They do not come from the language
// build's texts.
const char* NEWUIFactory::get_AppName() { return "ZeloCamera"; }

const char* NEWUIFactory::get_UIVariant() { return "NEW"; }

IFormAbout* NEWUIFactory::create_FormAbout() { return new (std::nothrow) Ui_FormAbout; }

IDeviceSetting* NEWUIFactory::create_DeviceSetting() { return new (std::nothrow) Ui_DeviceSetting; }

IExitFullButton* NEWUIFactory::create_ExitFullButton() {
  return new (std::nothrow) Ui_ExitFullButton;
}

IFirstPopup* NEWUIFactory::create_FirstPopup() { return new (std::nothrow) Ui_FirstPopup; }

IFrameDetail* NEWUIFactory::create_FrameDetail() { return new (std::nothrow) Ui_FrameDetail; }

IfrmResizeButtonClass* NEWUIFactory::create_frmResizeButtonClass() {
  return new (std::nothrow) Ui_frmResizeButtonClass;
}

IFullScreenWnd* NEWUIFactory::create_FullScreenWnd() { return new (std::nothrow) Ui_FullScreenWnd; }

IGreenTipsWidgetClass* NEWUIFactory::create_GreenTipsWidgetClass() {
  return new (std::nothrow) Ui_GreenTipsWidgetClass;
}

IMessageBoxClass* NEWUIFactory::create_MessageBoxClass() {
  return new (std::nothrow) Ui_MessageBoxClass;
}

IRecSnapForm* NEWUIFactory::create_RecSnapForm() { return new (std::nothrow) Ui_RecSnapForm; }

IRecordDetail* NEWUIFactory::create_RecordDetail() { return new (std::nothrow) Ui_RecordDetail; }

ISelectDeviceClass* NEWUIFactory::create_SelectDeviceClass() {
  return new (std::nothrow) Ui_SelectDeviceClass;
}

ICTextInPutWidgetClass* NEWUIFactory::create_CTextInPutWidgetClass() {
  return new (std::nothrow) Ui_CTextInPutWidgetClass;
}

ITitlebarWidget* NEWUIFactory::create_TitlebarWidget() {
  return new (std::nothrow) Ui_TitlebarWidget;
}

IToolbar* NEWUIFactory::create_Toolbar() { return new (std::nothrow) Ui_Toolbar; }

IWebCamWidgetClass* NEWUIFactory::create_WebCamWidgetClass() {
  return new (std::nothrow) Ui_WebCamWidgetClass;
}

// The three arguments are ignored. Each call returns a new factory, or null if allocation fails.
extern "C" IUIFactory* create_UIFactory(const char16_t*, int, int) {
  return new (std::nothrow) NEWUIFactory;
}

// Deletes through the concrete type, so the pointer must come from create_UIFactory. Deleting null
// does nothing.
extern "C" void destroy_UIFactory(IUIFactory* factory) {
  delete static_cast<NEWUIFactory*>(factory);
}
