// The camera settings dialog: capture size of the current camera, video
// quality, self-timer, recording time limit, mirroring, automatic photo
// enhancement and the flicker frequency. Values go to the per-user device
// settings; the flicker value goes to the camera through the page.
#pragma once

#include "DeviceConfigInfoMgr.h"
#include "TextInPutWidget.h"

#include <windows.h>

#include <QBitmap>
#include <QDialog>
#include <QList>
#include <QPoint>
#include <QVector>

class COrvCameraMainPage;
class IDeviceSetting;
class QComboBoxItemDelegate;
class QSpinBox;
class ScreenMaskDlg;

// One capture size of the camera and its capability index.
struct ResolutionEntry {
  int width = 0;
  int height = 0;
  int capabilityIndex = 0;
};

class CDeviceSettingDlg : public win32::MessageWidget<QDialog> {
  Q_OBJECT

 public:
  // maskParent: the widget the screen mask covers and the dialog centres on.
  CDeviceSettingDlg(QWidget* maskParent, COrvCameraMainPage* page);
  ~CDeviceSettingDlg() override;

  // Fills the size list for the camera at deviceIndex (first argument unused).
  void SetResolutionList(int unused, int deviceIndex, const QList<ResolutionEntry>& sizes);
  void SetDiskInfo(const QString& freeSpace, const QString& recordTime);
  void AdjustPosition();
  // Placed as AdjustPosition places it, then kept within the work area of
  // the screen; done at every show and, while shown, whenever the mask
  // parent moves or changes size or a display changes.
  void PlaceWithinReach();

  IDeviceSetting* Form() const { return m_form; }
  ScreenMaskDlg* Mask() const { return m_mask; }
  // The pad while it is open (null otherwise).
  CTextInPutWidget* TextPad() const { return m_textPad; }

 signals:
  void signalRecordQualityChanged(bool confirmed);
  void signalPreviewQualityChanged();
  // OK could not store every value (the settings file cannot be written).
  // Emitted while the dialog is closing; whoever runs the dialog tells the
  // user once the dialog is gone.
  void signalSettingsNotSaved();

 public slots:
  void currentVideoQChanged(int index);
  void sltEditText4ShootTime(QString text, int index);
  void sltEditText4Min(QString text, int index);
  void sltEditText4Sec(QString text, int index);
  void sltEditText4Hour(QString text, int index);
  void btnOKClicked();
  void btnCancelClicked();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool winEvent(MSG* message, long* result) override;

 private:
  QList<QSpinBox*> NumberFields() const;
  static void WidenForBothButtons(QSpinBox* field);
  void OpenTextPad(QSpinBox* field);
  void SetRecordTimeField(QSpinBox* field, const QString& text);
  void ComputeCornerMask();
  void SetRowDelegates(class QComboBox* combo);
  int IsInward() const;

  IDeviceSetting* m_form = nullptr;
  QWidget* m_maskParent = nullptr;
  COrvCameraMainPage* m_page = nullptr;
  CDeviceConfigInfoMgr m_settings;
  int m_deviceIndex = 0;
  CTextInPutWidget* m_textPad = nullptr;
  QVector<EditBoxRecord> m_editBoxes;
  QPoint m_dragOrigin;
  QBitmap m_cornerMask;
  ScreenMaskDlg* m_mask = nullptr;
  int m_recordQualityAtShow = 0;
  QList<QComboBoxItemDelegate*> m_delegates;
};
