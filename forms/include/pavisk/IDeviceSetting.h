#ifndef PAVISK_IDEVICESETTING_H
#define PAVISK_IDEVICESETTING_H

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QSpinBox;
class QVBoxLayout;
class QWidget;

// Form object of the DeviceSetting form. The slot order (one getter per member in
// member order, then setupUi, then release) is the contract with the camera
// program, which calls the operations by position: never reorder.
// Getters return the members as setupUi stored them; call setupUi first.
class IDeviceSetting {
 public:
  virtual QVBoxLayout* get_verticalLayout_4() = 0;
  virtual QFrame* get_verticalFrame() = 0;
  virtual QVBoxLayout* get_verticalLayout_5() = 0;
  virtual QFrame* get_hFrameTitle() = 0;
  virtual QHBoxLayout* get_horizontalLayout_7() = 0;
  virtual QLabel* get_lblTitle() = 0;
  virtual QPushButton* get_btnclose() = 0;
  virtual QFrame* get_FrameBase() = 0;
  virtual QGridLayout* get_gridLayout() = 0;
  virtual QHBoxLayout* get_horizontalLayout_2() = 0;
  virtual QSpinBox* get_spinBox_DelayTime() = 0;
  virtual QLabel* get_label_13() = 0;
  virtual QSpacerItem* get_horizontalSpacer() = 0;
  virtual QLabel* get_label_5() = 0;
  virtual QFrame* get_verticalFrame_2() = 0;
  virtual QVBoxLayout* get_verticalLayout() = 0;
  virtual QRadioButton* get_radio_RecordFree() = 0;
  virtual QHBoxLayout* get_horizontalLayout() = 0;
  virtual QRadioButton* get_radio_RecordTime() = 0;
  virtual QSpinBox* get_spinBox_RecordHour() = 0;
  virtual QLabel* get_label_9() = 0;
  virtual QSpinBox* get_spinBox_RecordMin() = 0;
  virtual QLabel* get_label_10() = 0;
  virtual QSpinBox* get_spinBox_RecordSec() = 0;
  virtual QLabel* get_label_11() = 0;
  virtual QSpacerItem* get_horizontalSpacer_2() = 0;
  virtual QFrame* get_line_3() = 0;
  virtual QFrame* get_line_4() = 0;
  virtual QVBoxLayout* get_verticalLayout_2() = 0;
  virtual QComboBox* get_comboBox_ImageSize() = 0;
  virtual QLabel* get_label_8() = 0;
  virtual QHBoxLayout* get_horizontalLayout_6() = 0;
  virtual QComboBox* get_comboBox_VideoQuality() = 0;
  virtual QLabel* get_label_2() = 0;
  virtual QVBoxLayout* get_verticalLayout_3() = 0;
  virtual QLabel* get_label_HDD() = 0;
  virtual QLabel* get_label_RecordTime() = 0;
  virtual QHBoxLayout* get_horizontalLayout_8() = 0;
  virtual QSpacerItem* get_horizontalSpacer_3() = 0;
  virtual QPushButton* get_btnOk_2() = 0;
  virtual QPushButton* get_btnCancel_2() = 0;
  virtual QSpacerItem* get_verticalSpacer() = 0;
  virtual QCheckBox* get_chkFlip() = 0;
  virtual QCheckBox* get_chkAutoEnhance() = 0;
  virtual QLabel* get_label() = 0;
  virtual QLabel* get_label_6() = 0;
  virtual QFrame* get_FlickerFrame() = 0;
  virtual QHBoxLayout* get_horizontalLayout_3() = 0;
  virtual QRadioButton* get_radio_Flicker1() = 0;
  virtual QRadioButton* get_radio_Flicker2() = 0;
  virtual QSpacerItem* get_horizontalSpacer_4() = 0;
  // Builds the form's widget tree, layouts, style sheets and texts into host.
  virtual void setupUi(QWidget* host) = 0;
  // Frees the form object only; the widgets stay with the host.
  virtual void release() = 0;
};

#endif
