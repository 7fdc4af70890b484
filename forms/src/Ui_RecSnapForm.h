/*
 * Declares the RecSnapForm builder. Its get_ accessors return the raw field pointers unchanged, so
 * each one yields nullptr until setupUi has filled it. setupUi and release override the interface.
 * retranslateUi dereferences every button field, so it may run only after setupUi.
 */
#ifndef PAVISK_UI_RECSNAPFORM_H
#define PAVISK_UI_RECSNAPFORM_H

#include "pavisk/IRecSnapForm.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the RecSnapForm form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_RecSnapForm final : public IRecSnapForm {
 public:
  QVBoxLayout* verticalLayout = nullptr;
  QVBoxLayout* verticalLayout_6 = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QPushButton* btnTakeAPhoto = nullptr;
  QPushButton* btnRecord = nullptr;
  // Not a QObject, so this pointer is the only handle on the spacer.
  QSpacerItem* verticalSpacer = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  // Filled from the struct that buildModeSwitch returns rather than built directly, as are
  // verticalLayout_2, btnPhoto and btnVideo below.
  QFrame* frame111 = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QPushButton* btnPhoto = nullptr;
  QPushButton* btnVideo = nullptr;

  // Each accessor gives a non-owning pointer; the host's widget tree keeps what it points to.
  QVBoxLayout* get_verticalLayout() override { return verticalLayout; }
  QVBoxLayout* get_verticalLayout_6() override { return verticalLayout_6; }
  QHBoxLayout* get_horizontalLayout() override { return horizontalLayout; }
  QVBoxLayout* get_verticalLayout_3() override { return verticalLayout_3; }
  QPushButton* get_btnTakeAPhoto() override { return btnTakeAPhoto; }
  QPushButton* get_btnRecord() override { return btnRecord; }
  QSpacerItem* get_verticalSpacer() override { return verticalSpacer; }
  QHBoxLayout* get_horizontalLayout_2() override { return horizontalLayout_2; }
  QFrame* get_frame111() override { return frame111; }
  QVBoxLayout* get_verticalLayout_2() override { return verticalLayout_2; }
  QPushButton* get_btnPhoto() override { return btnPhoto; }
  QPushButton* get_btnVideo() override { return btnVideo; }
  void setupUi(QWidget* host) override;
  void release() override;
  void retranslateUi(QWidget* host);
};

#endif
