/*
 * Declares the builder for the first-run switch dialog: seventeen public pointer fields for its
 * frames, layouts, spacers, two labels and three buttons, getters from IFirstPopup that return
 * those fields, and the setup, translate and release calls.
 */
#ifndef PAVISK_UI_FIRSTPOPUP_H
#define PAVISK_UI_FIRSTPOPUP_H

#include "pavisk/IFirstPopup.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the FirstPopup form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_FirstPopup final : public IFirstPopup {
 public:
  QVBoxLayout* verticalLayout = nullptr;
  QFrame* firstFrame = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QLabel* label = nullptr;
  QSpacerItem* verticalSpacer = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QSpacerItem* horizontalSpacer = nullptr;
  QLabel* label_3 = nullptr;
  QFrame* horizontalFrame = nullptr;
  QHBoxLayout* horizontalLayout_3 = nullptr;
  // btnGPSOff and btnGPSOn share a parent frame and are auto-exclusive, so at most one of them is
  // checked once setupUi has run.
  QPushButton* btnGPSOff = nullptr;
  QPushButton* btnGPSOn = nullptr;
  QSpacerItem* horizontalSpacer_2 = nullptr;
  QSpacerItem* verticalSpacer_2 = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QSpacerItem* horizontalSpacer_3 = nullptr;
  QPushButton* btnClose = nullptr;

  // Each getter returns its field unchanged, so all of them yield nullptr before setupUi.
  QVBoxLayout* get_verticalLayout() override { return verticalLayout; }
  QFrame* get_firstFrame() override { return firstFrame; }
  QVBoxLayout* get_verticalLayout_2() override { return verticalLayout_2; }
  QLabel* get_label() override { return label; }
  QSpacerItem* get_verticalSpacer() override { return verticalSpacer; }
  QHBoxLayout* get_horizontalLayout() override { return horizontalLayout; }
  QSpacerItem* get_horizontalSpacer() override { return horizontalSpacer; }
  QLabel* get_label_3() override { return label_3; }
  QFrame* get_horizontalFrame() override { return horizontalFrame; }
  QHBoxLayout* get_horizontalLayout_3() override { return horizontalLayout_3; }
  QPushButton* get_btnGPSOff() override { return btnGPSOff; }
  QPushButton* get_btnGPSOn() override { return btnGPSOn; }
  QSpacerItem* get_horizontalSpacer_2() override { return horizontalSpacer_2; }
  QSpacerItem* get_verticalSpacer_2() override { return verticalSpacer_2; }
  QHBoxLayout* get_horizontalLayout_2() override { return horizontalLayout_2; }
  QSpacerItem* get_horizontalSpacer_3() override { return horizontalSpacer_3; }
  QPushButton* get_btnClose() override { return btnClose; }
  void setupUi(QWidget* host) override;
  // Deletes the builder itself, not the widgets, so it must be the last call on a heap-allocated
  // instance.
  void release() override;
  // This dereferences label, label_3 and the three buttons, so it needs setupUi to have run first.
  void retranslateUi(QWidget* host);
};

#endif
