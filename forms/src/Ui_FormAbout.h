#ifndef PAVISK_UI_FORMABOUT_H
#define PAVISK_UI_FORMABOUT_H

#include "pavisk/IFormAbout.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the FormAbout form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_FormAbout final : public IFormAbout {
 public:
  QHBoxLayout* horizontalLayout = nullptr;
  QFrame* frameAbout = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  QVBoxLayout* verticalLayout_2 = nullptr;
  QLabel* labelTitle = nullptr;
  QLabel* labelCopyright = nullptr;
  QLabel* labelVersion = nullptr;

  QHBoxLayout* get_horizontalLayout() override { return horizontalLayout; }
  QFrame* get_frameAbout() override { return frameAbout; }
  QVBoxLayout* get_verticalLayout() override { return verticalLayout; }
  QVBoxLayout* get_verticalLayout_2() override { return verticalLayout_2; }
  QLabel* get_labelTitle() override { return labelTitle; }
  QLabel* get_labelCopyright() override { return labelCopyright; }
  QLabel* get_labelVersion() override { return labelVersion; }
  void setupUi(QWidget* host) override;
  void release() override;
  void retranslateUi(QWidget* host);
};

#endif
