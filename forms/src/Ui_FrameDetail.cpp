/*
 * Builds a detail card: a framed panel with a background image that holds a right-aligned title, a
 * detail line and a large, centred, blue time label. The host sheet gives every QLabel a default
 * 12 px grey font and draws the frame's border image. The title and time labels override that
 * default with their own sheets. retranslateUi only sets the window title and blanks the three
 * texts, leaving them for the caller to fill after setupUi.
 */
#include "Ui_FrameDetail.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

using namespace pavisk;

void Ui_FrameDetail::setupUi(QWidget* host) {
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("FrameDetail"));
  host->resize(181, 198);
  // The Fixed vertical policy keeps the card at its size-hint height instead of stretching inside
  // a parent layout.
  host->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Fixed, host));
  QFont hostFont;
  hostFont.setFamily(localFamily("Verdana"));
  host->setFont(hostFont);
  // The #Frame selector ties the background to the child named Frame, so renaming that child loses
  // it. The slices 3 10 3 10 match the transparent borders, so the top and bottom 3 px and the
  // side 10 px of the image stay unscaled.
  host->setStyleSheet(localSheet(
      "QLabel{\n"
      "font: 12px \"ZedUdir-Medium\";\n"
      "color: rgb(190, 190, 190);\n"
      "}\n"
      "QFrame#Frame{\n"
      "border-image: url(:/WebCam/UI Resources/Camera/info_background_for_photo.png) 3 10 3 10;\n"
      "border-top: 3px transparent;\n"
      "border-bottom: 3px transparent;\n"
      "border-right: 10px transparent;\n"
      "border-left: 10px transparent;\n"
      "}"));

  const QFont font = localFont("ZedUdir-Medium");
  QFont timeFont = font;
  // timeFont copies the shared font and raises it to 50 points, matching the 50pt in labelTime's
  // sheet.
  timeFont.setPointSize(50);

  verticalLayout = new QVBoxLayout(host);
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));

  Frame = new QFrame(host);
  Frame->setObjectName(QString::fromUtf8("Frame"));
  Frame->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Fixed, Frame));
  // Frame gets an empty sheet of its own; its look comes from the host's QFrame#Frame rule.
  Frame->setStyleSheet(QString::fromUtf8(""));
  verticalLayout_3 = new QVBoxLayout(Frame);
  // The 15 px inset on each side keeps the labels clear of the image's 10 px side borders and 3 px
  // top and bottom borders.
  verticalLayout_3->setContentsMargins(15, 15, 15, 15);
  verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));

  labelTitle = new QLabel(Frame);
  labelTitle->setObjectName(QString::fromUtf8("labelTitle"));
  labelTitle->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, labelTitle));
  labelTitle->setMinimumSize(QSize(0, 0));
  labelTitle->setFont(font);
  labelTitle->setLayoutDirection(Qt::LeftToRight);
  labelTitle->setStyleSheet(localSheet("font: 14px \"ZedUdir-Medium\";\ncolor: white;"));
  labelTitle->setLineWidth(0);
  labelTitle->setScaledContents(false);
  labelTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  verticalLayout_3->addWidget(labelTitle);

  labelDetail = new QLabel(Frame);
  labelDetail->setObjectName(QString::fromUtf8("labelDetail"));
  labelDetail->setFont(font);
  labelDetail->setLayoutDirection(Qt::LeftToRight);
  labelDetail->setLineWidth(0);
  labelDetail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // labelDetail has no sheet of its own, so the host's QLabel rule gives it 12 px grey text.
  verticalLayout_3->addWidget(labelDetail);

  labelTime = new QLabel(Frame);
  labelTime->setObjectName(QString::fromUtf8("labelTime"));
  labelTime->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, labelTime));
  labelTime->setFont(timeFont);
  labelTime->setStyleSheet(localSheet("color: rgb(0, 138, 255);\nfont: 50pt \"ZedUdir-Medium\";"));
  labelTime->setAlignment(Qt::AlignCenter);
  verticalLayout_3->addWidget(labelTime);

  verticalLayout->addWidget(Frame);

  retranslateUi(host);
  QMetaObject::connectSlotsByName(host);
}

void Ui_FrameDetail::retranslateUi(QWidget* host) {
  host->setWindowTitle(QCoreApplication::translate("FrameDetail", "Form"));
  labelTitle->setText(QString());
  labelDetail->setText(QString());
  labelTime->setText(QString());
}

// Deletes only this builder; the card's widgets stay with the host.
void Ui_FrameDetail::release() { delete this; }
