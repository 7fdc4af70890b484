#ifndef PAVISK_ISELECTDEVICECLASS_H
#define PAVISK_ISELECTDEVICECLASS_H

class QFrame;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Form object of the SelectDeviceClass form. The slot order (one getter per member in
// member order, then setupUi, then release) is the contract with the camera
// program, which calls the operations by position: never reorder.
// Getters return the members as setupUi stored them; call setupUi first.
class ISelectDeviceClass {
 public:
  virtual QHBoxLayout* get_horizontalLayout() = 0;
  virtual QFrame* get_frame11() = 0;
  virtual QVBoxLayout* get_verticalLayout() = 0;
  virtual QPushButton* get_btnForward() = 0;
  virtual QPushButton* get_btnBackward() = 0;
  // Builds the form's widget tree, layouts, style sheets and texts into host.
  virtual void setupUi(QWidget* host) = 0;
  // Frees the form object only; the widgets stay with the host.
  virtual void release() = 0;
};

#endif
