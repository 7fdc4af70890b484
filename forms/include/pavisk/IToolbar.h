#ifndef PAVISK_ITOOLBAR_H
#define PAVISK_ITOOLBAR_H

class QFrame;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Form object of the Toolbar form. The slot order (one getter per member in
// member order, then setupUi, then release) is the contract with the camera
// program, which calls the operations by position: never reorder.
// Getters return the members as setupUi stored them; call setupUi first.
class IToolbar {
 public:
  virtual QHBoxLayout* get_horizontalLayout() = 0;
  virtual QFrame* get_frame_rightpanel() = 0;
  virtual QVBoxLayout* get_verticalLayout_12() = 0;
  virtual QFrame* get_frame_18() = 0;
  virtual QVBoxLayout* get_verticalLayout_7() = 0;
  virtual QToolButton* get_btnGotoLibrary() = 0;
  virtual QFrame* get_verticalFrame111() = 0;
  virtual QVBoxLayout* get_verticalLayout_8() = 0;
  virtual QFrame* get_frame_25() = 0;
  virtual QFrame* get_frame_midControl() = 0;
  virtual QHBoxLayout* get_horizontalLayout_2() = 0;
  virtual QVBoxLayout* get_verticalLayout_6() = 0;
  virtual QFrame* get_frameOffsetTop() = 0;
  virtual QVBoxLayout* get_verticalLayout_9() = 0;
  virtual QSpacerItem* get_verticalSpacer() = 0;
  virtual QPushButton* get_btnTakeAPhoto() = 0;
  virtual QPushButton* get_btnRecord() = 0;
  virtual QSpacerItem* get_verticalSpacer_2() = 0;
  virtual QFrame* get_frameOffsetBom() = 0;
  virtual QVBoxLayout* get_verticalLayout_10() = 0;
  virtual QHBoxLayout* get_horizontalLayout_3() = 0;
  virtual QFrame* get_frame111() = 0;
  virtual QVBoxLayout* get_verticalLayout() = 0;
  virtual QPushButton* get_btnPhoto() = 0;
  virtual QPushButton* get_btnVideo() = 0;
  virtual QFrame* get_frame_22() = 0;
  virtual QVBoxLayout* get_verticalLayout_11() = 0;
  virtual QFrame* get_frame_28() = 0;
  virtual QFrame* get_frame_23() = 0;
  virtual QHBoxLayout* get_horizontalLayout_20() = 0;
  virtual QPushButton* get_btnSetting() = 0;
  // Builds the form's widget tree, layouts, style sheets and texts into host.
  virtual void setupUi(QWidget* host) = 0;
  // Frees the form object only; the widgets stay with the host.
  virtual void release() = 0;
};

#endif
