#ifndef PAVISK_IGREENTIPSWIDGETCLASS_H
#define PAVISK_IGREENTIPSWIDGETCLASS_H

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

// Form object of the GreenTipsWidgetClass form. The slot order (one getter per member in
// member order, then setupUi, then release) is the contract with the camera
// program, which calls the operations by position: never reorder.
// Getters return the members as setupUi stored them; call setupUi first.
class IGreenTipsWidgetClass {
 public:
  virtual QVBoxLayout* get_verticalLayout_2() = 0;
  virtual QFrame* get_frame() = 0;
  virtual QVBoxLayout* get_verticalLayout() = 0;
  virtual QLabel* get_label() = 0;
  // Builds the form's widget tree, layouts, style sheets and texts into host.
  virtual void setupUi(QWidget* host) = 0;
  // Frees the form object only; the widgets stay with the host.
  virtual void release() = 0;
};

#endif
