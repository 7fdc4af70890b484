/*
 * Declares the builder for the corner-button overlay: public pointer fields for each layout,
 * spacer, frame, button and label, interface getters that hand those pointers out, and the setup,
 * text-reset and release calls.
 */
#ifndef PAVISK_UI_EXITFULLBUTTON_H
#define PAVISK_UI_EXITFULLBUTTON_H

#include "pavisk/IExitFullButton.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the ExitFullButton form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_ExitFullButton final : public IExitFullButton {
 public:
  QVBoxLayout* verticalLayout = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QSpacerItem* horizontalSpacer = nullptr;
  QFrame* horizontalFrame = nullptr;
  QHBoxLayout* horizontalLayout_3 = nullptr;
  QPushButton* btnFullScreen = nullptr;
  QSpacerItem* verticalSpacer = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QLabel* labelDetail1 = nullptr;
  QLabel* labelDetail2 = nullptr;

  // Each getter returns its field as it is, so it yields nullptr until setupUi has run on a host.
  QVBoxLayout* get_verticalLayout() override { return verticalLayout; }
  QHBoxLayout* get_horizontalLayout() override { return horizontalLayout; }
  QSpacerItem* get_horizontalSpacer() override { return horizontalSpacer; }
  QFrame* get_horizontalFrame() override { return horizontalFrame; }
  QHBoxLayout* get_horizontalLayout_3() override { return horizontalLayout_3; }
  QPushButton* get_btnFullScreen() override { return btnFullScreen; }
  QSpacerItem* get_verticalSpacer() override { return verticalSpacer; }
  QHBoxLayout* get_horizontalLayout_2() override { return horizontalLayout_2; }
  QLabel* get_labelDetail1() override { return labelDetail1; }
  QLabel* get_labelDetail2() override { return labelDetail2; }
  // setupUi must be called once before any getter result or retranslateUi is used.
  void setupUi(QWidget* host) override;
  void release() override;
  // This is not part of the interface, so only code holding the concrete type can re-run the text
  // reset, and only after setupUi has filled the fields.
  void retranslateUi(QWidget* host);
};

#endif
