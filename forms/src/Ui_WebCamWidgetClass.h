/*
 * Declares the webcam home form class behind IWebCamWidgetClass: fourteen pointer fields, all
 * nullptr until setupUi runs, each with a getter that returns it unchanged.
 */
#ifndef PAVISK_UI_WEBCAMWIDGETCLASS_H
#define PAVISK_UI_WEBCAMWIDGETCLASS_H

#include "pavisk/IWebCamWidgetClass.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the WebCamWidgetClass form. The fields are the member pointers in member order
// and nothing else; setupUi fills them and the host's Qt tree owns what they
// point to.
class Ui_WebCamWidgetClass final : public IWebCamWidgetClass {
 public:
  QVBoxLayout* verticalLayout_2 = nullptr;
  QFrame* homeFrame = nullptr;
  QVBoxLayout* verticalLayout_3 = nullptr;
  QFrame* frame_bottom = nullptr;
  QHBoxLayout* horizontalLayout_12 = nullptr;
  QWidget* widget_preview = nullptr;
  QVBoxLayout* verticalLayout_4 = nullptr;
  QFrame* videoframe = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  // The two spacers are owned by horizontalLayout after addItem, not by the Qt object tree.
  QSpacerItem* horizontalSpacer = nullptr;
  // In this form, noCameraView is sized to a fixed 112x112 square, and its border image is set in
  // retranslateUi.
  QGraphicsView* noCameraView = nullptr;
  QSpacerItem* horizontalSpacer_2 = nullptr;
  // frame_rightpanel and verticalLayout_12 come from buildRightPanel, not from code in this form.
  QFrame* frame_rightpanel = nullptr;
  QVBoxLayout* verticalLayout_12 = nullptr;

  QVBoxLayout* get_verticalLayout_2() override { return verticalLayout_2; }
  QFrame* get_homeFrame() override { return homeFrame; }
  QVBoxLayout* get_verticalLayout_3() override { return verticalLayout_3; }
  QFrame* get_frame_bottom() override { return frame_bottom; }
  QHBoxLayout* get_horizontalLayout_12() override { return horizontalLayout_12; }
  QWidget* get_widget_preview() override { return widget_preview; }
  QVBoxLayout* get_verticalLayout_4() override { return verticalLayout_4; }
  QFrame* get_videoframe() override { return videoframe; }
  QHBoxLayout* get_horizontalLayout() override { return horizontalLayout; }
  QSpacerItem* get_horizontalSpacer() override { return horizontalSpacer; }
  QGraphicsView* get_noCameraView() override { return noCameraView; }
  QSpacerItem* get_horizontalSpacer_2() override { return horizontalSpacer_2; }
  QFrame* get_frame_rightpanel() override { return frame_rightpanel; }
  QVBoxLayout* get_verticalLayout_12() override { return verticalLayout_12; }
  void setupUi(QWidget* host) override;
  // release deletes this object, so the object must have been created with new.
  void release() override;
  void retranslateUi(QWidget* host);
};

#endif
