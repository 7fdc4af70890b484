#ifndef PAVISK_UI_FULLSCREENWND_H
#define PAVISK_UI_FULLSCREENWND_H

#include "pavisk/IFullScreenWnd.h"
#include <QtWidgets/QWidget>

// Builds the FullScreenWnd form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_FullScreenWnd final : public IFullScreenWnd {
 public:
  void setupUi(QWidget* host) override;
  void release() override;
  void retranslateUi(QWidget* host);
};

#endif
