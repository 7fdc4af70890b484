#ifndef PAVISK_UI_FRMRESIZEBUTTONCLASS_H
#define PAVISK_UI_FRMRESIZEBUTTONCLASS_H

#include "pavisk/IfrmResizeButtonClass.h"
#include "pavisk/ResizePushButton.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QWidget>

// Builds the frmResizeButtonClass form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_frmResizeButtonClass final : public IfrmResizeButtonClass {
 public:
  QHBoxLayout* horizontalLayout = nullptr;
  ResizePushButton* btnResize = nullptr;

  QHBoxLayout* get_horizontalLayout() override { return horizontalLayout; }
  ResizePushButton* get_btnResize() override { return btnResize; }
  void setupUi(QWidget* host) override;
  void release() override;
  void retranslateUi(QWidget* host);
};

#endif
