#ifndef PAVISK_IMESSAGEBOXCLASS_H
#define PAVISK_IMESSAGEBOXCLASS_H

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QTextEdit;
class QVBoxLayout;
class QWidget;

// Form object of the MessageBoxClass form. The slot order (one getter per member in
// member order, then setupUi, then release) is the contract with the camera
// program, which calls the operations by position: never reorder.
// Getters return the members as setupUi stored them; call setupUi first.
class IMessageBoxClass {
 public:
  virtual QVBoxLayout* get_verticalLayout() = 0;
  virtual QFrame* get_verticalFrame() = 0;
  virtual QVBoxLayout* get_verticalLayout_2() = 0;
  virtual QFrame* get_frmTitle() = 0;
  virtual QHBoxLayout* get_horizontalLayout_2() = 0;
  virtual QLabel* get_lbTitle() = 0;
  virtual QPushButton* get_btnClose() = 0;
  virtual QFrame* get_frmBody() = 0;
  virtual QVBoxLayout* get_verticalLayout_3() = 0;
  virtual QTextEdit* get_txtText() = 0;
  virtual QSpacerItem* get_verticalSpacer() = 0;
  virtual QHBoxLayout* get_horizontalLayout_14() = 0;
  virtual QSpacerItem* get_horizontalSpacer() = 0;
  virtual QPushButton* get_pushButton_OK() = 0;
  virtual QPushButton* get_pushButton_Yes() = 0;
  virtual QPushButton* get_pushButton_No() = 0;
  virtual QPushButton* get_pushButton_Cancel() = 0;
  // Builds the form's widget tree, layouts, style sheets and texts into host.
  virtual void setupUi(QWidget* host) = 0;
  // Frees the form object only; the widgets stay with the host.
  virtual void release() = 0;
};

#endif
