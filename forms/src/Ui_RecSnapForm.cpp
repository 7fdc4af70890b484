/*
 * Builds a narrow column of controls on a host widget that the caller supplies. At the top it
 * stacks a shutter button and a checkable record button, then an expanding spacer, and at the
 * bottom the two-button switch that buildModeSwitch returns. setupUi creates each widget and
 * layout, stores it in its field, and only then calls retranslateUi and connectSlotsByName. A
 * host-wide sheet styles the buttons and picks out the shutter button by its object name.
 */
#include "Ui_RecSnapForm.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QMetaObject>
#include <QtGui/QPalette>

using namespace pavisk;

namespace {

// White text on a transparent button, in every colour group.
QPalette shutterPalette() {
  QPalette palette;
  const QBrush text(QColor(255, 255, 255, 255), Qt::SolidPattern);
  const QBrush clear(QColor(255, 255, 255, 0), Qt::SolidPattern);
  // Setting all three colour groups keeps the text white and the fill transparent even while the
  // button is disabled or its window is inactive.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setBrush(group, QPalette::WindowText, text);
    palette.setBrush(group, QPalette::Button, clear);
    palette.setBrush(group, QPalette::Text, text);
    palette.setBrush(group, QPalette::ButtonText, text);
    palette.setBrush(group, QPalette::Base, clear);
    palette.setBrush(group, QPalette::Window, clear);
  }
  return palette;
}

}  // namespace

void Ui_RecSnapForm::setupUi(QWidget* host) {
  // A name the caller already gave the host is kept; the default is applied only when the name is
  // empty.
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("RecSnapForm"));
  host->resize(102, 320);
  host->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding, host));
  host->setAutoFillBackground(false);
  // The btnTakeAPhoto rules match by object name, so renaming that button drops its normal,
  // pressed and disabled images.
  host->setStyleSheet(
      localSheet("QPushButton{\n"
                 "font: 32px \"ZedUdir-Medium\";\n"
                 "background-color: rgba(255, 255, 255, 0);\n"
                 "color: white;\n"
                 "}\n"
                 "QPushButton#btnTakeAPhoto{\n"
                 "border-image: url(:/WebCam/UI Resources/Camera/camera_normal.png);\n"
                 "}\n"
                 "QPushButton#btnTakeAPhoto:pressed{\n"
                 "border-image: url(:/WebCam/UI Resources/Camera/camera_push.png);\n"
                 "}\n"
                 "QPushButton#btnTakeAPhoto:disabled{\n"
                 "border-image: url(:/WebCam/UI Resources/Camera/camera_disable.png);\n"
                 "}"));

  const QFont font = localFont("ZedUdir-Medium");

  verticalLayout = new QVBoxLayout(host);
  verticalLayout->setSpacing(0);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
  verticalLayout->setContentsMargins(0, 0, 12, 0);

  verticalLayout_6 = new QVBoxLayout();
  verticalLayout_6->setObjectName(QString::fromUtf8("verticalLayout_6"));
  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setSpacing(0);
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
  verticalLayout_3 = new QVBoxLayout();
  verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));

  btnTakeAPhoto = new QPushButton(host);
  btnTakeAPhoto->setObjectName(QString::fromUtf8("btnTakeAPhoto"));
  btnTakeAPhoto->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, btnTakeAPhoto));
  btnTakeAPhoto->setMinimumSize(QSize(84, 84));
  btnTakeAPhoto->setMaximumSize(QSize(84, 84));
  btnTakeAPhoto->setPalette(shutterPalette());
  btnTakeAPhoto->setFont(font);
  btnTakeAPhoto->setStyleSheet(QString::fromUtf8(""));
  btnTakeAPhoto->setCheckable(false);
  btnTakeAPhoto->setChecked(false);
  verticalLayout_3->addWidget(btnTakeAPhoto);

  btnRecord = new QPushButton(host);
  btnRecord->setObjectName(QString::fromUtf8("btnRecord"));
  btnRecord->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, btnRecord));
  btnRecord->setMinimumSize(QSize(84, 84));
  btnRecord->setMaximumSize(QSize(84, 84));
  btnRecord->setStyleSheet(QString::fromUtf8(kRecordButtonSheet));
  // Checkable, so each click toggles it on or off, while the shutter button above stays momentary.
  btnRecord->setCheckable(true);
  verticalLayout_3->addWidget(btnRecord);

  horizontalLayout->addLayout(verticalLayout_3);
  verticalLayout_6->addLayout(horizontalLayout);

  // The expanding spacer takes the spare height of the 320-pixel host, so the mode switch sits at
  // the bottom and the two 84x84 buttons stay at the top.
  verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
  verticalLayout_6->addItem(verticalSpacer);

  horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setSpacing(0);
  horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));

  // The returned parts go into the fields before retranslateUi runs, because that method
  // dereferences btnPhoto and btnVideo.
  const ModeSwitch modes = buildModeSwitch(host, QSizePolicy::Preferred, "verticalLayout_2", font);
  frame111 = modes.frame;
  verticalLayout_2 = modes.layout;
  btnPhoto = modes.photo;
  btnVideo = modes.video;

  horizontalLayout_2->addWidget(frame111);
  verticalLayout_6->addLayout(horizontalLayout_2);
  verticalLayout->addLayout(verticalLayout_6);

  retranslateUi(host);
  // Connects host slots named on_<objectName>_<signal> to the children built above, so those
  // object names must stay as they are.
  QMetaObject::connectSlotsByName(host);
}

void Ui_RecSnapForm::retranslateUi(QWidget* host) {
  host->setWindowTitle(QString());
  btnTakeAPhoto->setText(QString());
  btnRecord->setToolTip(QString());
  btnRecord->setText(QString());
  btnPhoto->setText(QString());
  btnVideo->setText(QString());
}

// Deletes only this builder. It must have been created with new and must not be used afterwards.
void Ui_RecSnapForm::release() { delete this; }
