/*
 * Declares the concrete form class behind IDeviceSetting. It holds one raw pointer per widget,
 * layout and spacer of the device settings form, and each pointer is exposed through an overriding
 * getter. Fields start as nullptr and only setupUi assigns them, so every getter returns nullptr
 * until setupUi has run. The objects they point to belong to the host widget's tree, not to this
 * class. retranslateUi is declared without override, so it is reached only through this concrete
 * type.
 */
#ifndef PAVISK_UI_DEVICESETTING_H
#define PAVISK_UI_DEVICESETTING_H

#include "pavisk/IDeviceSetting.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the DeviceSetting form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_DeviceSetting final : public IDeviceSetting {
 public:
  // verticalLayout_4 is installed on the host itself and holds verticalFrame, which contains the
  // rest of the form.
  QVBoxLayout* verticalLayout_4 = nullptr;
  QFrame* verticalFrame = nullptr;
  QVBoxLayout* verticalLayout_5 = nullptr;
  QFrame* hFrameTitle = nullptr;
  QHBoxLayout* horizontalLayout_7 = nullptr;
  QLabel* lblTitle = nullptr;
  QPushButton* btnclose = nullptr;
  // FrameBase carries gridLayout, the two-column grid that holds every setting row below the title
  // bar.
  QFrame* FrameBase = nullptr;
  QGridLayout* gridLayout = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QSpinBox* spinBox_DelayTime = nullptr;
  QLabel* label_13 = nullptr;
  QSpacerItem* horizontalSpacer = nullptr;
  QLabel* label_5 = nullptr;
  QFrame* verticalFrame_2 = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  // radio_RecordFree and radio_RecordTime share verticalFrame_2 as their parent, which is what
  // makes them mutually exclusive. The three recording spin boxes click radio_RecordTime whenever
  // their value changes.
  QRadioButton* radio_RecordFree = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QRadioButton* radio_RecordTime = nullptr;
  QSpinBox* spinBox_RecordHour = nullptr;
  QLabel* label_9 = nullptr;
  QSpinBox* spinBox_RecordMin = nullptr;
  QLabel* label_10 = nullptr;
  QSpinBox* spinBox_RecordSec = nullptr;
  QLabel* label_11 = nullptr;
  QSpacerItem* horizontalSpacer_2 = nullptr;
  // line_3 and line_4 form one 2-pixel rule across grid row 6, one in each column.
  QFrame* line_3 = nullptr;
  QFrame* line_4 = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QComboBox* comboBox_ImageSize = nullptr;
  QLabel* label_8 = nullptr;
  QHBoxLayout* horizontalLayout_6 = nullptr;
  QComboBox* comboBox_VideoQuality = nullptr;
  QLabel* label_2 = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  // retranslateUi leaves these two labels with empty text, so they show nothing until their text
  // is set.
  QLabel* label_HDD = nullptr;
  QLabel* label_RecordTime = nullptr;
  QHBoxLayout* horizontalLayout_8 = nullptr;
  QSpacerItem* horizontalSpacer_3 = nullptr;
  QPushButton* btnOk_2 = nullptr;
  QPushButton* btnCancel_2 = nullptr;
  QSpacerItem* verticalSpacer = nullptr;
  QCheckBox* chkFlip = nullptr;
  QCheckBox* chkAutoEnhance = nullptr;
  QLabel* label = nullptr;
  QLabel* label_6 = nullptr;
  QFrame* FlickerFrame = nullptr;
  QHBoxLayout* horizontalLayout_3 = nullptr;
  // radio_Flicker1 starts out checked. The pair shares FlickerFrame as parent and is therefore
  // exclusive.
  QRadioButton* radio_Flicker1 = nullptr;
  QRadioButton* radio_Flicker2 = nullptr;
  QSpacerItem* horizontalSpacer_4 = nullptr;

  // Getters return the stored pointer unchanged and transfer no ownership, so callers must not
  // delete what they return.
  QVBoxLayout* get_verticalLayout_4() override { return verticalLayout_4; }
  QFrame* get_verticalFrame() override { return verticalFrame; }
  QVBoxLayout* get_verticalLayout_5() override { return verticalLayout_5; }
  QFrame* get_hFrameTitle() override { return hFrameTitle; }
  QHBoxLayout* get_horizontalLayout_7() override { return horizontalLayout_7; }
  QLabel* get_lblTitle() override { return lblTitle; }
  QPushButton* get_btnclose() override { return btnclose; }
  QFrame* get_FrameBase() override { return FrameBase; }
  QGridLayout* get_gridLayout() override { return gridLayout; }
  QHBoxLayout* get_horizontalLayout_2() override { return horizontalLayout_2; }
  QSpinBox* get_spinBox_DelayTime() override { return spinBox_DelayTime; }
  QLabel* get_label_13() override { return label_13; }
  QSpacerItem* get_horizontalSpacer() override { return horizontalSpacer; }
  QLabel* get_label_5() override { return label_5; }
  QFrame* get_verticalFrame_2() override { return verticalFrame_2; }
  QVBoxLayout* get_verticalLayout() override { return verticalLayout; }
  QRadioButton* get_radio_RecordFree() override { return radio_RecordFree; }
  QHBoxLayout* get_horizontalLayout() override { return horizontalLayout; }
  QRadioButton* get_radio_RecordTime() override { return radio_RecordTime; }
  QSpinBox* get_spinBox_RecordHour() override { return spinBox_RecordHour; }
  QLabel* get_label_9() override { return label_9; }
  QSpinBox* get_spinBox_RecordMin() override { return spinBox_RecordMin; }
  QLabel* get_label_10() override { return label_10; }
  QSpinBox* get_spinBox_RecordSec() override { return spinBox_RecordSec; }
  QLabel* get_label_11() override { return label_11; }
  QSpacerItem* get_horizontalSpacer_2() override { return horizontalSpacer_2; }
  QFrame* get_line_3() override { return line_3; }
  QFrame* get_line_4() override { return line_4; }
  QVBoxLayout* get_verticalLayout_2() override { return verticalLayout_2; }
  QComboBox* get_comboBox_ImageSize() override { return comboBox_ImageSize; }
  QLabel* get_label_8() override { return label_8; }
  QHBoxLayout* get_horizontalLayout_6() override { return horizontalLayout_6; }
  QComboBox* get_comboBox_VideoQuality() override { return comboBox_VideoQuality; }
  QLabel* get_label_2() override { return label_2; }
  QVBoxLayout* get_verticalLayout_3() override { return verticalLayout_3; }
  QLabel* get_label_HDD() override { return label_HDD; }
  QLabel* get_label_RecordTime() override { return label_RecordTime; }
  QHBoxLayout* get_horizontalLayout_8() override { return horizontalLayout_8; }
  QSpacerItem* get_horizontalSpacer_3() override { return horizontalSpacer_3; }
  QPushButton* get_btnOk_2() override { return btnOk_2; }
  QPushButton* get_btnCancel_2() override { return btnCancel_2; }
  QSpacerItem* get_verticalSpacer() override { return verticalSpacer; }
  QCheckBox* get_chkFlip() override { return chkFlip; }
  QCheckBox* get_chkAutoEnhance() override { return chkAutoEnhance; }
  QLabel* get_label() override { return label; }
  QLabel* get_label_6() override { return label_6; }
  QFrame* get_FlickerFrame() override { return FlickerFrame; }
  QHBoxLayout* get_horizontalLayout_3() override { return horizontalLayout_3; }
  QRadioButton* get_radio_Flicker1() override { return radio_Flicker1; }
  QRadioButton* get_radio_Flicker2() override { return radio_Flicker2; }
  QSpacerItem* get_horizontalSpacer_4() override { return horizontalSpacer_4; }
  // release deletes this object, so no getter may be called afterwards. The widgets remain owned
  // by the host.
  void setupUi(QWidget* host) override;
  void release() override;
  // retranslateUi refills comboBox_VideoQuality, so each call resets that combo box's current
  // choice to its first item.
  void retranslateUi(QWidget* host);
};

#endif
