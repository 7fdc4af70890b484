#ifndef PAVISK_UI_GREENTIPSWIDGETCLASS_H
#define PAVISK_UI_GREENTIPSWIDGETCLASS_H

#include "pavisk/IGreenTipsWidgetClass.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the GreenTipsWidgetClass form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_GreenTipsWidgetClass final : public IGreenTipsWidgetClass {
 public:
  QVBoxLayout* verticalLayout_2 = nullptr;
  QFrame* frame = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  QLabel* label = nullptr;

  QVBoxLayout* get_verticalLayout_2() override { return verticalLayout_2; }
  QFrame* get_frame() override { return frame; }
  QVBoxLayout* get_verticalLayout() override { return verticalLayout; }
  QLabel* get_label() override { return label; }
  void setupUi(QWidget* host) override;
  void release() override;
  void retranslateUi(QWidget* host);
};

#endif
