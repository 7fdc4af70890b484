#ifndef PAVISK_ITITLEBARWIDGET_H
#define PAVISK_ITITLEBARWIDGET_H

class QDragTitle;
class QFrame;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QWidget;
class TouchPushButton;

// Form object of the TitlebarWidget form. The slot order (one getter per member in
// member order, then setupUi, then release) is the contract with the camera
// program, which calls the operations by position: never reorder.
// Getters return the members as setupUi stored them; call setupUi first.
class ITitlebarWidget {
 public:
  virtual QHBoxLayout* get_horizontalLayout() = 0;
  virtual QDragTitle* get_titleFrame() = 0;
  virtual QHBoxLayout* get_horizontalLayout_5() = 0;
  virtual QFrame* get_frame_Left() = 0;
  virtual QHBoxLayout* get_horizontalLayout_4() = 0;
  virtual QFrame* get_frame_Source() = 0;
  virtual QHBoxLayout* get_horizontalLayout_7() = 0;
  virtual QFrame* get_frame_2() = 0;
  virtual QHBoxLayout* get_horizontalLayout_12() = 0;
  virtual QLabel* get_lbPluginIcon() = 0;
  virtual QLabel* get_lbPluginTitle() = 0;
  virtual QSpacerItem* get_horizontalSpacer() = 0;
  virtual QFrame* get_frame_Middle() = 0;
  virtual QHBoxLayout* get_horizontalLayout_2() = 0;
  virtual QFrame* get_frame() = 0;
  virtual QHBoxLayout* get_horizontalLayout_6() = 0;
  virtual QLabel* get_label_Logo() = 0;
  virtual QFrame* get_frame_Right() = 0;
  virtual QHBoxLayout* get_horizontalLayout_3() = 0;
  virtual QSpacerItem* get_horizontalSpacer_2() = 0;
  virtual TouchPushButton* get_btnAbout() = 0;
  virtual TouchPushButton* get_btnHelp() = 0;
  virtual QFrame* get_frame_3() = 0;
  virtual QHBoxLayout* get_horizontalLayout_8() = 0;
  virtual TouchPushButton* get_btnMinWin() = 0;
  virtual TouchPushButton* get_btnWinMode() = 0;
  virtual TouchPushButton* get_btnCloseWin() = 0;
  // Builds the form's widget tree, layouts, style sheets and texts into host.
  virtual void setupUi(QWidget* host) = 0;
  // Frees the form object only; the widgets stay with the host.
  virtual void release() = 0;
};

#endif
