#ifndef PAVISK_UI_FRAMEDETAIL_H
#define PAVISK_UI_FRAMEDETAIL_H

#include "pavisk/IFrameDetail.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the FrameDetail form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_FrameDetail final : public IFrameDetail {
 public:
  QVBoxLayout* verticalLayout = nullptr;
  QFrame* Frame = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QLabel* labelTitle = nullptr;
  QLabel* labelDetail = nullptr;
  QLabel* labelTime = nullptr;

  QVBoxLayout* get_verticalLayout() override { return verticalLayout; }
  QFrame* get_Frame() override { return Frame; }
  QVBoxLayout* get_verticalLayout_3() override { return verticalLayout_3; }
  QLabel* get_labelTitle() override { return labelTitle; }
  QLabel* get_labelDetail() override { return labelDetail; }
  QLabel* get_labelTime() override { return labelTime; }
  void setupUi(QWidget* host) override;
  void release() override;
  void retranslateUi(QWidget* host);
};

#endif
