/*
 * Lays out a small overlay on a host widget: a 45 x 34 image button pinned near the top-right
 * corner and, along the bottom, a row of two labels whose text starts empty for the caller to
 * fill. setupUi creates every layout, spacer and widget and stores each pointer in a member field.
 * It then calls retranslateUi and connects slots by object name. retranslateUi only sets the
 * window title and blanks the button and label texts, so it must run after setupUi has filled the
 * fields.
 */
#include "Ui_ExitFullButton.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

using namespace pavisk;

// A name the caller already gave the host is kept; only an unnamed host is named here.
void Ui_ExitFullButton::setupUi(QWidget* host) {
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("ExitFullButton"));
  host->resize(279, 87);
  host->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, host));
  host->setLayoutDirection(Qt::LeftToRight);
  host->setAutoFillBackground(false);
  host->setStyleSheet(localSheet("font: 12px \"ZedUdir-Medium\";"));

  const QFont font = localFont("ZedUdir-Medium");

  verticalLayout = new QVBoxLayout(host);
  verticalLayout->setSpacing(0);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
  // Zero on the left and bottom, 25 on the top and right: the button sits 25 px in from the
  // top-right corner, while the label row reaches the bottom edge.
  verticalLayout->setContentsMargins(0, 25, 25, 0);

  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setSpacing(0);
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));

  // The expanding spacer takes all spare width on the left, pushing horizontalFrame and its button
  // to the right end of the top row.
  horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout->addItem(horizontalSpacer);

  horizontalFrame = new QFrame(host);
  horizontalFrame->setObjectName(QString::fromUtf8("horizontalFrame"));
  horizontalFrame->setMinimumSize(QSize(0, 0));
  horizontalLayout_3 = new QHBoxLayout(horizontalFrame);
  horizontalLayout_3->setSpacing(0);
  horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));

  btnFullScreen = new QPushButton(horizontalFrame);
  btnFullScreen->setObjectName(QString::fromUtf8("btnFullScreen"));
  // A Fixed policy plus equal minimum and maximum sizes lock the button at 45 x 34, so its
  // border-image is always drawn at that size.
  btnFullScreen->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, btnFullScreen));
  btnFullScreen->setMinimumSize(QSize(45, 34));
  btnFullScreen->setMaximumSize(QSize(45, 34));
  // NoFocus keeps the button from taking keyboard focus, either by click or by tab.
  btnFullScreen->setFocusPolicy(Qt::NoFocus);
  btnFullScreen->setLayoutDirection(Qt::LeftToRight);
  btnFullScreen->setStyleSheet(
      QString::fromUtf8("QPushButton{\n"
                        "background-color: rgba(255, 255, 255, 0);\n"
                        "border-image: url(:/WebCam/UI Resources/Camera/back_normal.png);\n"
                        "}\n"
                        "QPushButton:pressed{\n"
                        "border-image: url(:/WebCam/UI Resources/Camera/back_push.png);\n"
                        "}"));
  horizontalLayout_3->addWidget(btnFullScreen);
  horizontalLayout->addWidget(horizontalFrame);
  verticalLayout->addLayout(horizontalLayout);

  // This expanding spacer takes the spare height between the two rows, pushing the label row to
  // the bottom of the host.
  verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
  verticalLayout->addItem(verticalSpacer);

  horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));

  labelDetail1 = new QLabel(host);
  labelDetail1->setObjectName(QString::fromUtf8("labelDetail1"));
  // labelDetail1 expands and aligns its text right, while labelDetail2 stays at its minimum width,
  // so the two texts sit next to each other at the right end of the row.
  labelDetail1->setSizePolicy(policy(QSizePolicy::Expanding, QSizePolicy::Preferred, labelDetail1));
  labelDetail1->setFont(font);
  labelDetail1->setStyleSheet(
      QString::fromUtf8("background-color: rgba(0, 0, 0, 0);\ncolor: rgb(0, 138, 255);"));
  labelDetail1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  horizontalLayout_2->addWidget(labelDetail1);

  labelDetail2 = new QLabel(host);
  labelDetail2->setObjectName(QString::fromUtf8("labelDetail2"));
  labelDetail2->setSizePolicy(policy(QSizePolicy::Minimum, QSizePolicy::Preferred, labelDetail2));
  labelDetail2->setFont(font);
  labelDetail2->setStyleSheet(QString::fromUtf8("background-color: rgba(0, 0, 0, 0);"));
  horizontalLayout_2->addWidget(labelDetail2);

  verticalLayout->addLayout(horizontalLayout_2);

  retranslateUi(host);
  // Connects host slots named on_<objectName>_<signal> to the matching children, so renaming
  // btnFullScreen would drop any such connection without an error.
  QMetaObject::connectSlotsByName(host);
}

void Ui_ExitFullButton::retranslateUi(QWidget* host) {
  host->setWindowTitle(QCoreApplication::translate("ExitFullButton", "Form"));
  btnFullScreen->setText(QString());
  labelDetail1->setText(QString());
  labelDetail2->setText(QString());
}

// Deletes only this builder; the widgets it created stay parented to the host. The object must
// have been created with new and must not be used after this call.
void Ui_ExitFullButton::release() { delete this; }
