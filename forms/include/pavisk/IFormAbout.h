#ifndef PAVISK_IFORMABOUT_H
#define PAVISK_IFORMABOUT_H

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// Form object of the FormAbout form. The slot order (one getter per member in
// member order, then setupUi, then release) is the contract with the camera
// program, which calls the operations by position: never reorder.
// Getters return the members as setupUi stored them; call setupUi first.
class IFormAbout {
 public:
  virtual QHBoxLayout* get_horizontalLayout() = 0;
  virtual QFrame* get_frameAbout() = 0;
  virtual QVBoxLayout* get_verticalLayout() = 0;
  virtual QVBoxLayout* get_verticalLayout_2() = 0;
  virtual QLabel* get_labelTitle() = 0;
  virtual QLabel* get_labelCopyright() = 0;
  virtual QLabel* get_labelVersion() = 0;
  // Builds the form's widget tree, layouts, style sheets and texts into host.
  virtual void setupUi(QWidget* host) = 0;
  // Frees the form object only; the widgets stay with the host.
  virtual void release() = 0;
};

#endif
