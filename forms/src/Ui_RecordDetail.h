#ifndef PAVISK_UI_RECORDDETAIL_H
#define PAVISK_UI_RECORDDETAIL_H

#include "pavisk/IRecordDetail.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the RecordDetail form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_RecordDetail final : public IRecordDetail {
 public:
  QVBoxLayout* verticalLayout = nullptr;
  QFrame* RecordFrame = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QLabel* labelTitle = nullptr;
  QSpacerItem* verticalSpacer = nullptr;
  QLabel* labelDetail1 = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QLabel* labelDetail2_1 = nullptr;
  QLabel* labelDetail2_2 = nullptr;

  QVBoxLayout* get_verticalLayout() override { return verticalLayout; }
  QFrame* get_RecordFrame() override { return RecordFrame; }
  QVBoxLayout* get_verticalLayout_3() override { return verticalLayout_3; }
  QLabel* get_labelTitle() override { return labelTitle; }
  QSpacerItem* get_verticalSpacer() override { return verticalSpacer; }
  QLabel* get_labelDetail1() override { return labelDetail1; }
  QHBoxLayout* get_horizontalLayout_2() override { return horizontalLayout_2; }
  QLabel* get_labelDetail2_1() override { return labelDetail2_1; }
  QLabel* get_labelDetail2_2() override { return labelDetail2_2; }
  void setupUi(QWidget* host) override;
  void release() override;
  void retranslateUi(QWidget* host);
};

#endif
