#ifndef PAVISK_UI_SELECTDEVICECLASS_H
#define PAVISK_UI_SELECTDEVICECLASS_H

#include "pavisk/ISelectDeviceClass.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the SelectDeviceClass form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_SelectDeviceClass final : public ISelectDeviceClass {
 public:
  QHBoxLayout* horizontalLayout = nullptr;
  QFrame* frame11 = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  QPushButton* btnForward = nullptr;
  QPushButton* btnBackward = nullptr;

  QHBoxLayout* get_horizontalLayout() override { return horizontalLayout; }
  QFrame* get_frame11() override { return frame11; }
  QVBoxLayout* get_verticalLayout() override { return verticalLayout; }
  QPushButton* get_btnForward() override { return btnForward; }
  QPushButton* get_btnBackward() override { return btnBackward; }
  void setupUi(QWidget* host) override;
  void release() override;
  void retranslateUi(QWidget* host);
};

#endif
