/*
 * Declares the toolbar form class behind IToolbar: thirty-one pointer fields, declared in the
 * order setupUi builds them, and one getter per field that returns the field as is. All fields
 * start as nullptr and stay that way until setupUi runs. retranslateUi reads them, so it must not
 * be called before setupUi.
 */
#ifndef PAVISK_UI_TOOLBAR_H
#define PAVISK_UI_TOOLBAR_H

#include "pavisk/IToolbar.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the Toolbar form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_Toolbar final : public IToolbar {
 public:
  QHBoxLayout* horizontalLayout = nullptr;
  // frame_rightpanel and verticalLayout_12 come back from buildRightPanel rather than being
  // created directly by this form's code.
  QFrame* frame_rightpanel = nullptr;
  QVBoxLayout* verticalLayout_12 = nullptr;
  QFrame* frame_18 = nullptr;
  QVBoxLayout* verticalLayout_7 = nullptr;
  QToolButton* btnGotoLibrary = nullptr;
  QFrame* verticalFrame111 = nullptr;
  QVBoxLayout* verticalLayout_8 = nullptr;
  QFrame* frame_25 = nullptr;
  QFrame* frame_midControl = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  // verticalLayout_6 and horizontalLayout_3 are made without a parent and join the object tree
  // only once they are nested into horizontalLayout_2.
  QVBoxLayout* verticalLayout_6 = nullptr;
  QFrame* frameOffsetTop = nullptr;
  QVBoxLayout* verticalLayout_9 = nullptr;
  // Spacers are not QObjects; this one and verticalSpacer_2 are owned by verticalLayout_6 once
  // they are added to it.
  QSpacerItem* verticalSpacer = nullptr;
  QPushButton* btnTakeAPhoto = nullptr;
  QPushButton* btnRecord = nullptr;
  QSpacerItem* verticalSpacer_2 = nullptr;
  QFrame* frameOffsetBom = nullptr;
  QVBoxLayout* verticalLayout_10 = nullptr;
  QHBoxLayout* horizontalLayout_3 = nullptr;
  // These four fields are copied from the ModeSwitch that buildModeSwitch returns.
  QFrame* frame111 = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  QPushButton* btnPhoto = nullptr;
  QPushButton* btnVideo = nullptr;
  QFrame* frame_22 = nullptr;
  QVBoxLayout* verticalLayout_11 = nullptr;
  QFrame* frame_28 = nullptr;
  QFrame* frame_23 = nullptr;
  QHBoxLayout* horizontalLayout_20 = nullptr;
  // btnSetting carries separate normal and disabled icons.
  QPushButton* btnSetting = nullptr;

  // The getters return non-owning pointers, which dangle once the host widget is destroyed.
  QHBoxLayout* get_horizontalLayout() override { return horizontalLayout; }
  QFrame* get_frame_rightpanel() override { return frame_rightpanel; }
  QVBoxLayout* get_verticalLayout_12() override { return verticalLayout_12; }
  QFrame* get_frame_18() override { return frame_18; }
  QVBoxLayout* get_verticalLayout_7() override { return verticalLayout_7; }
  QToolButton* get_btnGotoLibrary() override { return btnGotoLibrary; }
  QFrame* get_verticalFrame111() override { return verticalFrame111; }
  QVBoxLayout* get_verticalLayout_8() override { return verticalLayout_8; }
  QFrame* get_frame_25() override { return frame_25; }
  QFrame* get_frame_midControl() override { return frame_midControl; }
  QHBoxLayout* get_horizontalLayout_2() override { return horizontalLayout_2; }
  QVBoxLayout* get_verticalLayout_6() override { return verticalLayout_6; }
  QFrame* get_frameOffsetTop() override { return frameOffsetTop; }
  QVBoxLayout* get_verticalLayout_9() override { return verticalLayout_9; }
  QSpacerItem* get_verticalSpacer() override { return verticalSpacer; }
  QPushButton* get_btnTakeAPhoto() override { return btnTakeAPhoto; }
  QPushButton* get_btnRecord() override { return btnRecord; }
  QSpacerItem* get_verticalSpacer_2() override { return verticalSpacer_2; }
  QFrame* get_frameOffsetBom() override { return frameOffsetBom; }
  QVBoxLayout* get_verticalLayout_10() override { return verticalLayout_10; }
  QHBoxLayout* get_horizontalLayout_3() override { return horizontalLayout_3; }
  QFrame* get_frame111() override { return frame111; }
  QVBoxLayout* get_verticalLayout() override { return verticalLayout; }
  QPushButton* get_btnPhoto() override { return btnPhoto; }
  QPushButton* get_btnVideo() override { return btnVideo; }
  QFrame* get_frame_22() override { return frame_22; }
  QVBoxLayout* get_verticalLayout_11() override { return verticalLayout_11; }
  QFrame* get_frame_28() override { return frame_28; }
  QFrame* get_frame_23() override { return frame_23; }
  QHBoxLayout* get_horizontalLayout_20() override { return horizontalLayout_20; }
  QPushButton* get_btnSetting() override { return btnSetting; }
  void setupUi(QWidget* host) override;
  // release deletes this object, so the object must live on the heap and must not be used
  // afterwards.
  void release() override;
  void retranslateUi(QWidget* host);
};

#endif
