#ifndef PAVISK_IFRMRESIZEBUTTONCLASS_H
#define PAVISK_IFRMRESIZEBUTTONCLASS_H

class QHBoxLayout;
class QWidget;
class ResizePushButton;

// Form object of the frmResizeButtonClass form. The slot order (one getter per member in
// member order, then setupUi, then release) is the contract with the camera
// program, which calls the operations by position: never reorder.
// Getters return the members as setupUi stored them; call setupUi first.
class IfrmResizeButtonClass {
 public:
  virtual QHBoxLayout* get_horizontalLayout() = 0;
  virtual ResizePushButton* get_btnResize() = 0;
  // Builds the form's widget tree, layouts, style sheets and texts into host.
  virtual void setupUi(QWidget* host) = 0;
  // Frees the form object only; the widgets stay with the host.
  virtual void release() = 0;
};

#endif
