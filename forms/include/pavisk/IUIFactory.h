#ifndef PAVISK_IUIFACTORY_H
#define PAVISK_IUIFACTORY_H

#include "pavisk/IFormAbout.h"
#include "pavisk/IDeviceSetting.h"
#include "pavisk/IExitFullButton.h"
#include "pavisk/IFirstPopup.h"
#include "pavisk/IFrameDetail.h"
#include "pavisk/IfrmResizeButtonClass.h"
#include "pavisk/IFullScreenWnd.h"
#include "pavisk/IGreenTipsWidgetClass.h"
#include "pavisk/IMessageBoxClass.h"
#include "pavisk/IRecSnapForm.h"
#include "pavisk/IRecordDetail.h"
#include "pavisk/ISelectDeviceClass.h"
#include "pavisk/ICTextInPutWidgetClass.h"
#include "pavisk/ITitlebarWidget.h"
#include "pavisk/IToolbar.h"
#include "pavisk/IWebCamWidgetClass.h"

// The forms factory. Slot order is fixed: get_AppName, get_UIVariant, then
// one creator per form. Each creator returns a new, empty form object owned
// by the caller (free it with its release()), or null when none could be made.
class IUIFactory {
 public:
  // "ZeloCamera": the application this form set belongs to.
  virtual const char* get_AppName() = 0;
  // "NEW": the variant of this form set.
  virtual const char* get_UIVariant() = 0;
  virtual IFormAbout* create_FormAbout() = 0;
  virtual IDeviceSetting* create_DeviceSetting() = 0;
  virtual IExitFullButton* create_ExitFullButton() = 0;
  virtual IFirstPopup* create_FirstPopup() = 0;
  virtual IFrameDetail* create_FrameDetail() = 0;
  virtual IfrmResizeButtonClass* create_frmResizeButtonClass() = 0;
  virtual IFullScreenWnd* create_FullScreenWnd() = 0;
  virtual IGreenTipsWidgetClass* create_GreenTipsWidgetClass() = 0;
  virtual IMessageBoxClass* create_MessageBoxClass() = 0;
  virtual IRecSnapForm* create_RecSnapForm() = 0;
  virtual IRecordDetail* create_RecordDetail() = 0;
  virtual ISelectDeviceClass* create_SelectDeviceClass() = 0;
  virtual ICTextInPutWidgetClass* create_CTextInPutWidgetClass() = 0;
  virtual ITitlebarWidget* create_TitlebarWidget() = 0;
  virtual IToolbar* create_Toolbar() = 0;
  virtual IWebCamWidgetClass* create_WebCamWidgetClass() = 0;
};

extern "C" {
// Returns a new factory (null only when allocation fails). The three
// arguments exist for callers that pass them; they are ignored.
IUIFactory* create_UIFactory(const char16_t* fileName = nullptr, int reserved1 = 0,
                             int reserved2 = 0);
// Frees a factory returned by create_UIFactory.
void destroy_UIFactory(IUIFactory* factory);
}

#endif
