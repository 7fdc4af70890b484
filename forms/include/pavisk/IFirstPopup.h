#ifndef PAVISK_IFIRSTPOPUP_H
#define PAVISK_IFIRSTPOPUP_H

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// Form object of the FirstPopup form. The slot order (one getter per member in
// member order, then setupUi, then release) is the contract with the camera
// program, which calls the operations by position: never reorder.
// Getters return the members as setupUi stored them; call setupUi first.
class IFirstPopup {
 public:
  virtual QVBoxLayout* get_verticalLayout() = 0;
  virtual QFrame* get_firstFrame() = 0;
  virtual QVBoxLayout* get_verticalLayout_2() = 0;
  virtual QLabel* get_label() = 0;
  virtual QSpacerItem* get_verticalSpacer() = 0;
  virtual QHBoxLayout* get_horizontalLayout() = 0;
  virtual QSpacerItem* get_horizontalSpacer() = 0;
  virtual QLabel* get_label_3() = 0;
  virtual QFrame* get_horizontalFrame() = 0;
  virtual QHBoxLayout* get_horizontalLayout_3() = 0;
  virtual QPushButton* get_btnGPSOff() = 0;
  virtual QPushButton* get_btnGPSOn() = 0;
  virtual QSpacerItem* get_horizontalSpacer_2() = 0;
  virtual QSpacerItem* get_verticalSpacer_2() = 0;
  virtual QHBoxLayout* get_horizontalLayout_2() = 0;
  virtual QSpacerItem* get_horizontalSpacer_3() = 0;
  virtual QPushButton* get_btnClose() = 0;
  // Builds the form's widget tree, layouts, style sheets and texts into host.
  virtual void setupUi(QWidget* host) = 0;
  // Frees the form object only; the widgets stay with the host.
  virtual void release() = 0;
};

#endif
