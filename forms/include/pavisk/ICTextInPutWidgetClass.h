#ifndef PAVISK_ICTEXTINPUTWIDGETCLASS_H
#define PAVISK_ICTEXTINPUTWIDGETCLASS_H

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QTextEdit;
class QVBoxLayout;
class QWidget;

// Form object of the CTextInPutWidgetClass form. The slot order (one getter per member in
// member order, then setupUi, then release) is the contract with the camera
// program, which calls the operations by position: never reorder.
// Getters return the members as setupUi stored them; call setupUi first.
class ICTextInPutWidgetClass {
 public:
  virtual QVBoxLayout* get_verticalLayout_5() = 0;
  virtual QFrame* get_frame_12() = 0;
  virtual QVBoxLayout* get_verticalLayout_4() = 0;
  virtual QSpacerItem* get_verticalSpacer() = 0;
  virtual QHBoxLayout* get_horizontalLayout_3() = 0;
  virtual QSpacerItem* get_horizontalSpacer() = 0;
  virtual QFrame* get_frame_5() = 0;
  virtual QHBoxLayout* get_horizontalLayout_2() = 0;
  virtual QFrame* get_frame_8() = 0;
  virtual QVBoxLayout* get_verticalLayout_9() = 0;
  virtual QSpacerItem* get_verticalSpacer_2() = 0;
  virtual QFrame* get_frame_13() = 0;
  virtual QVBoxLayout* get_verticalLayout_10() = 0;
  virtual QLabel* get_lbAttention() = 0;
  virtual QSpacerItem* get_verticalSpacer_3() = 0;
  virtual QFrame* get_frame_4() = 0;
  virtual QVBoxLayout* get_verticalLayout() = 0;
  virtual QFrame* get_frame() = 0;
  virtual QHBoxLayout* get_horizontalLayout() = 0;
  virtual QLabel* get_lbEdBoxName() = 0;
  virtual QSpacerItem* get_horizontalSpacer_2() = 0;
  virtual QPushButton* get_btnPreviousEditBox() = 0;
  virtual QPushButton* get_btnNextEditBox() = 0;
  virtual QStackedWidget* get_stackedWidget() = 0;
  virtual QWidget* get_textEditPage() = 0;
  virtual QVBoxLayout* get_verticalLayout_6() = 0;
  virtual QFrame* get_frame_6() = 0;
  virtual QHBoxLayout* get_horizontalLayout_5() = 0;
  virtual QTextEdit* get_txtEdBox() = 0;
  virtual QFrame* get_frame_10() = 0;
  virtual QHBoxLayout* get_horizontalLayout_6() = 0;
  virtual QPushButton* get_btnRestore() = 0;
  virtual QSpacerItem* get_horizontalSpacer_3() = 0;
  virtual QPushButton* get_btnCancel() = 0;
  virtual QPushButton* get_btnDone() = 0;
  virtual QSpacerItem* get_verticalSpacer_4() = 0;
  virtual QWidget* get_lineEditPage() = 0;
  virtual QVBoxLayout* get_verticalLayout_7() = 0;
  virtual QFrame* get_frame_7() = 0;
  virtual QVBoxLayout* get_verticalLayout_8() = 0;
  virtual QFrame* get_frame_2() = 0;
  virtual QHBoxLayout* get_horizontalLayout_4() = 0;
  virtual QLineEdit* get_lnEdBox() = 0;
  virtual QFrame* get_frame_11() = 0;
  virtual QHBoxLayout* get_horizontalLayout_7() = 0;
  virtual QPushButton* get_btnRestore2() = 0;
  virtual QSpacerItem* get_horizontalSpacer_4() = 0;
  virtual QPushButton* get_btnCancel2() = 0;
  virtual QPushButton* get_btnDone2() = 0;
  virtual QSpacerItem* get_verticalSpacer_5() = 0;
  virtual QSpacerItem* get_horizontalSpacer_5() = 0;
  virtual QSpacerItem* get_verticalSpacer_6() = 0;
  // Builds the form's widget tree, layouts, style sheets and texts into host.
  virtual void setupUi(QWidget* host) = 0;
  // Frees the form object only; the widgets stay with the host.
  virtual void release() = 0;
};

#endif
