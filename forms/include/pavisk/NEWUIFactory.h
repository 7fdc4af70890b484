/*
 * Declares the concrete factory behind the IUIFactory slots: two getters naming the form set, then
 * one creator per form. Each creator returns a new form object that the caller owns and later
 * frees through that object's own release().
 */
#ifndef PAVISK_NEWUIFACTORY_H
#define PAVISK_NEWUIFACTORY_H

#include "pavisk/IUIFactory.h"

// The library's only factory. It holds nothing; any instance serves any
// number of creations.
class NEWUIFactory final : public IUIFactory {
 public:
  // The vtable layout comes from IUIFactory, so the order of these overrides does not change slot
  // positions. Keeping them in interface order only makes the two lists easy to compare.
  const char* get_AppName() override;
  const char* get_UIVariant() override;
  IFormAbout* create_FormAbout() override;
  IDeviceSetting* create_DeviceSetting() override;
  IExitFullButton* create_ExitFullButton() override;
  IFirstPopup* create_FirstPopup() override;
  IFrameDetail* create_FrameDetail() override;
  IfrmResizeButtonClass* create_frmResizeButtonClass() override;
  IFullScreenWnd* create_FullScreenWnd() override;
  IGreenTipsWidgetClass* create_GreenTipsWidgetClass() override;
  IMessageBoxClass* create_MessageBoxClass() override;
  IRecSnapForm* create_RecSnapForm() override;
  IRecordDetail* create_RecordDetail() override;
  ISelectDeviceClass* create_SelectDeviceClass() override;
  ICTextInPutWidgetClass* create_CTextInPutWidgetClass() override;
  ITitlebarWidget* create_TitlebarWidget() override;
  IToolbar* create_Toolbar() override;
  IWebCamWidgetClass* create_WebCamWidgetClass() override;
};

#endif
