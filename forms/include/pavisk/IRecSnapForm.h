#ifndef PAVISK_IRECSNAPFORM_H
#define PAVISK_IRECSNAPFORM_H

class QFrame;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// Form object of the RecSnapForm form. The slot order (one getter per member in
// member order, then setupUi, then release) is the contract with the camera
// program, which calls the operations by position: never reorder.
// Getters return the members as setupUi stored them; call setupUi first.
class IRecSnapForm {
 public:
  virtual QVBoxLayout* get_verticalLayout() = 0;
  virtual QVBoxLayout* get_verticalLayout_6() = 0;
  virtual QHBoxLayout* get_horizontalLayout() = 0;
  virtual QVBoxLayout* get_verticalLayout_3() = 0;
  virtual QPushButton* get_btnTakeAPhoto() = 0;
  virtual QPushButton* get_btnRecord() = 0;
  virtual QSpacerItem* get_verticalSpacer() = 0;
  virtual QHBoxLayout* get_horizontalLayout_2() = 0;
  virtual QFrame* get_frame111() = 0;
  virtual QVBoxLayout* get_verticalLayout_2() = 0;
  virtual QPushButton* get_btnPhoto() = 0;
  virtual QPushButton* get_btnVideo() = 0;
  // Builds the form's widget tree, layouts, style sheets and texts into host.
  virtual void setupUi(QWidget* host) = 0;
  // Frees the form object only; the widgets stay with the host.
  virtual void release() = 0;
};

#endif
