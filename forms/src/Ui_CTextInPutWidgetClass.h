/*
 * Declares the concrete form class behind the ICTextInPutWidgetClass interface. It holds one raw
 * pointer per widget, layout and spacer of a text-input form, and each pointer is exposed through
 * an overriding getter. Because setupUi is what assigns the pointers, every getter yields nullptr
 * until setupUi has run on a host widget. retranslateUi is not part of the interface and is
 * reachable only through this concrete type. The members are plain pointers, so disposing of this
 * object through release does not by itself destroy the widgets they point to.
 */
#ifndef PAVISK_UI_CTEXTINPUTWIDGETCLASS_H
#define PAVISK_UI_CTEXTINPUTWIDGETCLASS_H

#include "pavisk/ICTextInPutWidgetClass.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the CTextInPutWidgetClass form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_CTextInPutWidgetClass final : public ICTextInPutWidgetClass {
 public:
  // Every field starts as nullptr through its default member initializer. Code that reads a member
  // or a getter before setupUi therefore sees a null pointer, not an indeterminate value.
  QVBoxLayout* verticalLayout_5 = nullptr;
  QFrame* frame_12 = nullptr;
  QVBoxLayout* verticalLayout_4 = nullptr;
  // QSpacerItem is not a QObject. These spacer pointers can be reached only through the layouts
  // that hold them, not through the widget tree or findChild.
  QSpacerItem* verticalSpacer = nullptr;
  QHBoxLayout* horizontalLayout_3 = nullptr;
  QSpacerItem* horizontalSpacer = nullptr;
  QFrame* frame_5 = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QFrame* frame_8 = nullptr;
  QVBoxLayout* verticalLayout_9 = nullptr;
  QSpacerItem* verticalSpacer_2 = nullptr;
  QFrame* frame_13 = nullptr;
  QVBoxLayout* verticalLayout_10 = nullptr;
  QLabel* lbAttention = nullptr;
  QSpacerItem* verticalSpacer_3 = nullptr;
  QFrame* frame_4 = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  QFrame* frame = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QLabel* lbEdBoxName = nullptr;
  QSpacerItem* horizontalSpacer_2 = nullptr;
  QPushButton* btnPreviousEditBox = nullptr;
  QPushButton* btnNextEditBox = nullptr;
  // Two parallel groups of members follow stackedWidget: one around txtEdBox, a QTextEdit, and one
  // around lnEdBox, a QLineEdit. Each group has its own Restore, Cancel and Done buttons, and the
  // second set carries a 2 suffix. A handler wired to one set of buttons therefore does not
  // respond to the other.
  QStackedWidget* stackedWidget = nullptr;
  QWidget* textEditPage = nullptr;
  QVBoxLayout* verticalLayout_6 = nullptr;
  QFrame* frame_6 = nullptr;
  QHBoxLayout* horizontalLayout_5 = nullptr;
  QTextEdit* txtEdBox = nullptr;
  QFrame* frame_10 = nullptr;
  QHBoxLayout* horizontalLayout_6 = nullptr;
  QPushButton* btnRestore = nullptr;
  QSpacerItem* horizontalSpacer_3 = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnDone = nullptr;
  QSpacerItem* verticalSpacer_4 = nullptr;
  QWidget* lineEditPage = nullptr;
  QVBoxLayout* verticalLayout_7 = nullptr;
  QFrame* frame_7 = nullptr;
  QVBoxLayout* verticalLayout_8 = nullptr;
  QFrame* frame_2 = nullptr;
  QHBoxLayout* horizontalLayout_4 = nullptr;
  QLineEdit* lnEdBox = nullptr;
  QFrame* frame_11 = nullptr;
  QHBoxLayout* horizontalLayout_7 = nullptr;
  QPushButton* btnRestore2 = nullptr;
  QSpacerItem* horizontalSpacer_4 = nullptr;
  QPushButton* btnCancel2 = nullptr;
  QPushButton* btnDone2 = nullptr;
  QSpacerItem* verticalSpacer_5 = nullptr;
  QSpacerItem* horizontalSpacer_5 = nullptr;
  QSpacerItem* verticalSpacer_6 = nullptr;

  // Each getter returns its field unchanged and transfers no ownership. Calls made through the
  // interface dispatch virtually to these overrides.
  QVBoxLayout* get_verticalLayout_5() override { return verticalLayout_5; }
  QFrame* get_frame_12() override { return frame_12; }
  QVBoxLayout* get_verticalLayout_4() override { return verticalLayout_4; }
  QSpacerItem* get_verticalSpacer() override { return verticalSpacer; }
  QHBoxLayout* get_horizontalLayout_3() override { return horizontalLayout_3; }
  QSpacerItem* get_horizontalSpacer() override { return horizontalSpacer; }
  QFrame* get_frame_5() override { return frame_5; }
  QHBoxLayout* get_horizontalLayout_2() override { return horizontalLayout_2; }
  QFrame* get_frame_8() override { return frame_8; }
  QVBoxLayout* get_verticalLayout_9() override { return verticalLayout_9; }
  QSpacerItem* get_verticalSpacer_2() override { return verticalSpacer_2; }
  QFrame* get_frame_13() override { return frame_13; }
  QVBoxLayout* get_verticalLayout_10() override { return verticalLayout_10; }
  QLabel* get_lbAttention() override { return lbAttention; }
  QSpacerItem* get_verticalSpacer_3() override { return verticalSpacer_3; }
  QFrame* get_frame_4() override { return frame_4; }
  QVBoxLayout* get_verticalLayout() override { return verticalLayout; }
  QFrame* get_frame() override { return frame; }
  QHBoxLayout* get_horizontalLayout() override { return horizontalLayout; }
  QLabel* get_lbEdBoxName() override { return lbEdBoxName; }
  QSpacerItem* get_horizontalSpacer_2() override { return horizontalSpacer_2; }
  QPushButton* get_btnPreviousEditBox() override { return btnPreviousEditBox; }
  QPushButton* get_btnNextEditBox() override { return btnNextEditBox; }
  QStackedWidget* get_stackedWidget() override { return stackedWidget; }
  QWidget* get_textEditPage() override { return textEditPage; }
  QVBoxLayout* get_verticalLayout_6() override { return verticalLayout_6; }
  QFrame* get_frame_6() override { return frame_6; }
  QHBoxLayout* get_horizontalLayout_5() override { return horizontalLayout_5; }
  QTextEdit* get_txtEdBox() override { return txtEdBox; }
  QFrame* get_frame_10() override { return frame_10; }
  QHBoxLayout* get_horizontalLayout_6() override { return horizontalLayout_6; }
  QPushButton* get_btnRestore() override { return btnRestore; }
  QSpacerItem* get_horizontalSpacer_3() override { return horizontalSpacer_3; }
  QPushButton* get_btnCancel() override { return btnCancel; }
  QPushButton* get_btnDone() override { return btnDone; }
  QSpacerItem* get_verticalSpacer_4() override { return verticalSpacer_4; }
  QWidget* get_lineEditPage() override { return lineEditPage; }
  QVBoxLayout* get_verticalLayout_7() override { return verticalLayout_7; }
  QFrame* get_frame_7() override { return frame_7; }
  QVBoxLayout* get_verticalLayout_8() override { return verticalLayout_8; }
  QFrame* get_frame_2() override { return frame_2; }
  QHBoxLayout* get_horizontalLayout_4() override { return horizontalLayout_4; }
  QLineEdit* get_lnEdBox() override { return lnEdBox; }
  QFrame* get_frame_11() override { return frame_11; }
  QHBoxLayout* get_horizontalLayout_7() override { return horizontalLayout_7; }
  QPushButton* get_btnRestore2() override { return btnRestore2; }
  QSpacerItem* get_horizontalSpacer_4() override { return horizontalSpacer_4; }
  QPushButton* get_btnCancel2() override { return btnCancel2; }
  QPushButton* get_btnDone2() override { return btnDone2; }
  QSpacerItem* get_verticalSpacer_5() override { return verticalSpacer_5; }
  QSpacerItem* get_horizontalSpacer_5() override { return horizontalSpacer_5; }
  QSpacerItem* get_verticalSpacer_6() override { return verticalSpacer_6; }
  // setupUi and release override the interface, so callers that hold only an
  // ICTextInPutWidgetClass pointer reach them through virtual dispatch.
  void setupUi(QWidget* host) override;
  void release() override;
  // retranslateUi is not marked override, so it is not part of ICTextInPutWidgetClass. Callers
  // need the concrete Ui_CTextInPutWidgetClass type to re-apply texts.
  void retranslateUi(QWidget* host);
};

#endif
