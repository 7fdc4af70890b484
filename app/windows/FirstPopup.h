// The first-run prompt that asks whether photos are tagged with the GPS
// position. The choice is written at once; closing the prompt in any way
// ends the first run.
#pragma once

#include "DeviceConfigInfoMgr.h"

#include <QDialog>

class IFirstPopup;
class ScreenMaskDlg;

class CFirstPopup : public QDialog {
  Q_OBJECT

 public:
  // anchor: the widget the prompt stretches across and centres on.
  CFirstPopup(QWidget* anchor, QWidget* parent);
  ~CFirstPopup() override;

  void AdjustPosition();
  // Placed as AdjustPosition places it, then kept within the work area of
  // the screen; done at every show and, while shown, whenever the anchor
  // moves or changes size or a display changes.
  void PlaceWithinReach();
  IFirstPopup* Form() const { return m_form; }
  ScreenMaskDlg* Mask() const { return m_mask; }
  // Whether a choice (or the end of the first run) could not be stored
  // since the last call.
  bool TakeSettingsWriteFailure() { return m_settings.TakeWriteFailure(); }

 public slots:
  void btnGPSOffClicked();
  void btnGPSOnClicked();
  void btnCloseClicked();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  IFirstPopup* m_form = nullptr;
  QWidget* m_anchor = nullptr;
  CDeviceConfigInfoMgr m_settings;
  ScreenMaskDlg* m_mask = nullptr;
};
