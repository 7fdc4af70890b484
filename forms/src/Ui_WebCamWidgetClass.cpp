/*
 * Builds the webcam home view into a host widget. A black video frame centers a fixed 112x112
 * no-camera view, and the shared right panel from buildRightPanel sits to its right in the same
 * row. Four nested layouts, all with zero margins and spacing, lead from the host down to that
 * row, so both parts reach the host's edges. setupUi ends with retranslateUi, which also applies
 * the no-camera image.
 */
#include "Ui_WebCamWidgetClass.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

using namespace pavisk;

void Ui_WebCamWidgetClass::setupUi(QWidget* host) {
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("WebCamWidgetClass"));
  host->resize(937, 535);
  host->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, host));
  host->setMinimumSize(QSize(0, 0));
  host->setStyleSheet(localSheet("color: rgb(190, 190, 190);\nfont: 10px \"ZedUdir-Medium\";"));

  verticalLayout_2 = new QVBoxLayout(host);
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));

  homeFrame = new QFrame(host);
  homeFrame->setObjectName(QString::fromUtf8("homeFrame"));
  verticalLayout_3 = new QVBoxLayout(homeFrame);
  verticalLayout_3->setSpacing(0);
  verticalLayout_3->setContentsMargins(0, 0, 0, 0);
  verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));

  frame_bottom = new QFrame(homeFrame);
  frame_bottom->setObjectName(QString::fromUtf8("frame_bottom"));
  frame_bottom->setFrameShape(QFrame::NoFrame);
  frame_bottom->setFrameShadow(QFrame::Plain);
  horizontalLayout_12 = new QHBoxLayout(frame_bottom);
  horizontalLayout_12->setSpacing(0);
  horizontalLayout_12->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_12->setObjectName(QString::fromUtf8("horizontalLayout_12"));

  widget_preview = new QWidget(frame_bottom);
  widget_preview->setObjectName(QString::fromUtf8("widget_preview"));
  widget_preview->setStyleSheet(QString::fromUtf8(""));
  verticalLayout_4 = new QVBoxLayout(widget_preview);
  verticalLayout_4->setSpacing(0);
  verticalLayout_4->setContentsMargins(0, 0, 0, 0);
  verticalLayout_4->setObjectName(QString::fromUtf8("verticalLayout_4"));

  videoframe = new QFrame(widget_preview);
  videoframe->setObjectName(QString::fromUtf8("videoframe"));
  videoframe->setMinimumSize(QSize(150, 0));
  videoframe->setStyleSheet(QString::fromUtf8("background-color: rgb(0, 0, 0);"));
  horizontalLayout = new QHBoxLayout(videoframe);
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
  // SetNoConstraint stops this layout from forcing its minimum size onto videoframe, so only the
  // explicit 150-pixel minimum width applies.
  horizontalLayout->setSizeConstraint(QLayout::SetNoConstraint);

  // Two expanding spacers share the spare width equally and keep noCameraView centered. In a
  // 600-pixel-wide frame, the 488 spare pixels give 244 on each side.
  horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout->addItem(horizontalSpacer);

  noCameraView = new QGraphicsView(videoframe);
  noCameraView->setObjectName(QString::fromUtf8("noCameraView"));
  noCameraView->setMinimumSize(QSize(112, 112));
  noCameraView->setMaximumSize(QSize(112, 112));
  horizontalLayout->addWidget(noCameraView);

  horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout->addItem(horizontalSpacer_2);

  verticalLayout_4->addWidget(videoframe);
  horizontalLayout_12->addWidget(widget_preview);

  // verticalLayout_12 is handed to the helper and is not used again in this form.
  frame_rightpanel = buildRightPanel(frame_bottom, verticalLayout_12);
  horizontalLayout_12->addWidget(frame_rightpanel);

  verticalLayout_3->addWidget(frame_bottom);
  verticalLayout_2->addWidget(homeFrame);

  retranslateUi(host);
  QMetaObject::connectSlotsByName(host);
}

void Ui_WebCamWidgetClass::retranslateUi(QWidget* host) {
  host->setWindowTitle(QCoreApplication::translate("WebCamWidgetClass", "WebCamWidget"));
  // The image sheet goes through the translator, so a loaded translation for this context could
  // replace it. It is also reapplied every time retranslateUi runs.
  noCameraView->setStyleSheet(QCoreApplication::translate(
      "WebCamWidgetClass", "border-image: url(:/WebCam/UI Resources/Camera/icon_no_camera.png);"));
}

// Deletes only the Ui object; the widgets remain owned by the host.
void Ui_WebCamWidgetClass::release() { delete this; }
