/*
 * Declares the form class that implements ITitlebarWidget for the title bar. It has twenty-seven
 * pointer fields for the widgets, layouts and spacers, each starting as nullptr, and one getter
 * per field for callers that only hold the interface. setupUi and release are the interface's
 * build and teardown entry points. Every getter returns nullptr until setupUi has run on a host.
 */
#ifndef PAVISK_UI_TITLEBARWIDGET_H
#define PAVISK_UI_TITLEBARWIDGET_H

#include "pavisk/ITitlebarWidget.h"
#include "pavisk/QDragTitle.h"
#include "pavisk/TouchPushButton.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QWidget>

// Builds the TitlebarWidget form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_TitlebarWidget final : public ITitlebarWidget {
 public:
  // These are raw, non-owning pointers. Destroying the host widget deletes the objects they point
  // to, after which the fields dangle and must not be read.
  QHBoxLayout* horizontalLayout = nullptr;
  QDragTitle* titleFrame = nullptr;
  QHBoxLayout* horizontalLayout_5 = nullptr;
  QFrame* frame_Left = nullptr;
  QHBoxLayout* horizontalLayout_4 = nullptr;
  QFrame* frame_Source = nullptr;
  QHBoxLayout* horizontalLayout_7 = nullptr;
  QFrame* frame_2 = nullptr;
  QHBoxLayout* horizontalLayout_12 = nullptr;
  QLabel* lbPluginIcon = nullptr;
  QLabel* lbPluginTitle = nullptr;
  // QSpacerItem is not a QObject, so spacers like this one and horizontalSpacer_2 belong to the
  // layout they are added to, not to the parent-child tree.
  QSpacerItem* horizontalSpacer = nullptr;
  QFrame* frame_Middle = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QFrame* frame = nullptr;
  QHBoxLayout* horizontalLayout_6 = nullptr;
  QLabel* label_Logo = nullptr;
  QFrame* frame_Right = nullptr;
  QHBoxLayout* horizontalLayout_3 = nullptr;
  QSpacerItem* horizontalSpacer_2 = nullptr;
  // btnAbout, btnHelp and the three window buttons are TouchPushButton rather than a plain Qt
  // button, so callers reach them as that type through these fields or the matching getters.
  TouchPushButton* btnAbout = nullptr;
  TouchPushButton* btnHelp = nullptr;
  QFrame* frame_3 = nullptr;
  QHBoxLayout* horizontalLayout_8 = nullptr;
  TouchPushButton* btnMinWin = nullptr;
  TouchPushButton* btnWinMode = nullptr;
  TouchPushButton* btnCloseWin = nullptr;

  // Each getter hands back the field as is, with no null check, so a caller that reads one before
  // setupUi gets nullptr.
  QHBoxLayout* get_horizontalLayout() override { return horizontalLayout; }
  QDragTitle* get_titleFrame() override { return titleFrame; }
  QHBoxLayout* get_horizontalLayout_5() override { return horizontalLayout_5; }
  QFrame* get_frame_Left() override { return frame_Left; }
  QHBoxLayout* get_horizontalLayout_4() override { return horizontalLayout_4; }
  QFrame* get_frame_Source() override { return frame_Source; }
  QHBoxLayout* get_horizontalLayout_7() override { return horizontalLayout_7; }
  QFrame* get_frame_2() override { return frame_2; }
  QHBoxLayout* get_horizontalLayout_12() override { return horizontalLayout_12; }
  QLabel* get_lbPluginIcon() override { return lbPluginIcon; }
  QLabel* get_lbPluginTitle() override { return lbPluginTitle; }
  QSpacerItem* get_horizontalSpacer() override { return horizontalSpacer; }
  QFrame* get_frame_Middle() override { return frame_Middle; }
  QHBoxLayout* get_horizontalLayout_2() override { return horizontalLayout_2; }
  QFrame* get_frame() override { return frame; }
  QHBoxLayout* get_horizontalLayout_6() override { return horizontalLayout_6; }
  QLabel* get_label_Logo() override { return label_Logo; }
  QFrame* get_frame_Right() override { return frame_Right; }
  QHBoxLayout* get_horizontalLayout_3() override { return horizontalLayout_3; }
  QSpacerItem* get_horizontalSpacer_2() override { return horizontalSpacer_2; }
  TouchPushButton* get_btnAbout() override { return btnAbout; }
  TouchPushButton* get_btnHelp() override { return btnHelp; }
  QFrame* get_frame_3() override { return frame_3; }
  QHBoxLayout* get_horizontalLayout_8() override { return horizontalLayout_8; }
  TouchPushButton* get_btnMinWin() override { return btnMinWin; }
  TouchPushButton* get_btnWinMode() override { return btnWinMode; }
  TouchPushButton* get_btnCloseWin() override { return btnCloseWin; }
  void setupUi(QWidget* host) override;
  void release() override;
  void retranslateUi(QWidget* host);
};

#endif
