/*
 * Declares the builder for the MessageBoxClass form, whose fields hold raw pointers to the form's
 * layouts, frames, labels, buttons, text edit and spacers. The interface reaches them only through
 * the get_ accessors, and each one returns its field as it stands, so every accessor yields
 * nullptr until setupUi has filled it. setupUi and release override the interface, but
 * retranslateUi does not, so only code that holds this concrete type can call it.
 */
#ifndef PAVISK_UI_MESSAGEBOXCLASS_H
#define PAVISK_UI_MESSAGEBOXCLASS_H

#include "pavisk/IMessageBoxClass.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the MessageBoxClass form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_MessageBoxClass final : public IMessageBoxClass {
 public:
  QVBoxLayout* verticalLayout = nullptr;
  QFrame* verticalFrame = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QFrame* frmTitle = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QLabel* lbTitle = nullptr;
  QPushButton* btnClose = nullptr;
  QFrame* frmBody = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QTextEdit* txtText = nullptr;
  // A spacer is a layout item, not a QObject, so this pointer is the only way to reach it;
  // findChild cannot look it up by name.
  QSpacerItem* verticalSpacer = nullptr;
  QHBoxLayout* horizontalLayout_14 = nullptr;
  QSpacerItem* horizontalSpacer = nullptr;
  QPushButton* pushButton_OK = nullptr;
  QPushButton* pushButton_Yes = nullptr;
  QPushButton* pushButton_No = nullptr;
  QPushButton* pushButton_Cancel = nullptr;

  // No accessor checks its field or takes ownership of it, so callers must not delete the pointer
  // they receive.
  QVBoxLayout* get_verticalLayout() override { return verticalLayout; }
  QFrame* get_verticalFrame() override { return verticalFrame; }
  QVBoxLayout* get_verticalLayout_2() override { return verticalLayout_2; }
  QFrame* get_frmTitle() override { return frmTitle; }
  QHBoxLayout* get_horizontalLayout_2() override { return horizontalLayout_2; }
  QLabel* get_lbTitle() override { return lbTitle; }
  QPushButton* get_btnClose() override { return btnClose; }
  QFrame* get_frmBody() override { return frmBody; }
  QVBoxLayout* get_verticalLayout_3() override { return verticalLayout_3; }
  QTextEdit* get_txtText() override { return txtText; }
  QSpacerItem* get_verticalSpacer() override { return verticalSpacer; }
  QHBoxLayout* get_horizontalLayout_14() override { return horizontalLayout_14; }
  QSpacerItem* get_horizontalSpacer() override { return horizontalSpacer; }
  QPushButton* get_pushButton_OK() override { return pushButton_OK; }
  QPushButton* get_pushButton_Yes() override { return pushButton_Yes; }
  QPushButton* get_pushButton_No() override { return pushButton_No; }
  QPushButton* get_pushButton_Cancel() override { return pushButton_Cancel; }
  void setupUi(QWidget* host) override;
  void release() override;
  void retranslateUi(QWidget* host);
};

#endif
