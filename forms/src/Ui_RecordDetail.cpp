/*
 * Builds a small information panel on a host widget that the caller supplies. The panel is a
 * bordered frame that holds a white title, an expanding spacer, one grey detail line, and a
 * two-part line whose left part is blue. setupUi fills each field and then calls retranslateUi,
 * which empties every label, so the caller must set the texts after setup. detailLabel and
 * blueTextPalette hold settings that several labels share.
 */
#include "Ui_RecordDetail.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtGui/QPalette>

using namespace pavisk;

namespace {

// Right alignment with left-to-right direction keeps each label's text flush against the frame's
// right padding.
void detailLabel(QLabel* label, const char* name, const QFont& font) {
  label->setObjectName(QString::fromUtf8(name));
  label->setFont(font);
  label->setLayoutDirection(Qt::LeftToRight);
  label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
}

QPalette blueTextPalette() {
  QPalette palette;
  const QBrush blue(QColor(0, 138, 255, 255), Qt::SolidPattern);
  // The same blue is set in all three colour groups, so the text keeps its colour while disabled
  // or inactive.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setBrush(group, QPalette::WindowText, blue);
    palette.setBrush(group, QPalette::Text, blue);
    palette.setBrush(group, QPalette::ButtonText, blue);
  }
  return palette;
}

}  // namespace

void Ui_RecordDetail::setupUi(QWidget* host) {
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("RecordDetail"));
  host->resize(180, 112);
  QFont hostFont;
  hostFont.setFamily(localFamily("Verdana"));
  host->setFont(hostFont);
  // The border-image slices 3 10 3 10 match the 3-pixel top and bottom borders and the 10-pixel
  // side borders, so the image's edges keep their size while its centre stretches. The
  // QFrame#RecordFrame selector depends on the frame's object name.
  host->setStyleSheet(localSheet(
      "QLabel{\n"
      "font: 12px \"ZedUdir-Medium\";\n"
      "color: rgb(190, 190, 190);\n"
      "}\n"
      "QFrame#RecordFrame{\n"
      "border-image: url(:/WebCam/UI Resources/Camera/info_background_for_video.png) 3 10 3 10;\n"
      "border-top: 3px transparent;\n"
      "border-bottom: 3px transparent;\n"
      "border-right: 10px transparent;\n"
      "border-left: 10px transparent;\n"
      "}"));

  const QFont font = localFont("ZedUdir-Medium");

  verticalLayout = new QVBoxLayout(host);
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));

  RecordFrame = new QFrame(host);
  RecordFrame->setObjectName(QString::fromUtf8("RecordFrame"));
  verticalLayout_3 = new QVBoxLayout(RecordFrame);
  verticalLayout_3->setContentsMargins(15, 15, 15, 15);
  verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));

  labelTitle = new QLabel(RecordFrame);
  detailLabel(labelTitle, "labelTitle", font);
  // This sheet on the title alone overrides the host's grey 12px QLabel rule for it.
  labelTitle->setStyleSheet(localSheet("font: 14px \"ZedUdir-Medium\";\ncolor: white;"));
  verticalLayout_3->addWidget(labelTitle);

  // The spacer takes the spare height, so the title stays at the top and the detail lines sit at
  // the bottom of the frame.
  verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
  verticalLayout_3->addItem(verticalSpacer);

  labelDetail1 = new QLabel(RecordFrame);
  detailLabel(labelDetail1, "labelDetail1", font);
  labelDetail1->setStyleSheet(QString::fromUtf8(""));
  verticalLayout_3->addWidget(labelDetail1);

  horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setSpacing(0);
  horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));

  labelDetail2_1 = new QLabel(RecordFrame);
  labelDetail2_1->setObjectName(QString::fromUtf8("labelDetail2_1"));
  // Expanding width next to labelDetail2_2's Minimum policy gives all spare width to this label.
  // Its right alignment then butts its text against labelDetail2_2, so the two parts read as one
  // right-aligned line.
  labelDetail2_1->setSizePolicy(
      policy(QSizePolicy::Expanding, QSizePolicy::Preferred, labelDetail2_1));
  labelDetail2_1->setPalette(blueTextPalette());
  labelDetail2_1->setFont(font);
  labelDetail2_1->setLayoutDirection(Qt::LeftToRight);
  // The sheet colour repeats the palette's blue and also overrides the host's grey QLabel rule.
  labelDetail2_1->setStyleSheet(QString::fromUtf8("color: rgb(0, 138, 255);"));
  labelDetail2_1->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
  horizontalLayout_2->addWidget(labelDetail2_1);

  labelDetail2_2 = new QLabel(RecordFrame);
  labelDetail2_2->setObjectName(QString::fromUtf8("labelDetail2_2"));
  labelDetail2_2->setSizePolicy(
      policy(QSizePolicy::Minimum, QSizePolicy::Preferred, labelDetail2_2));
  labelDetail2_2->setFont(font);
  labelDetail2_2->setLayoutDirection(Qt::LeftToRight);
  labelDetail2_2->setStyleSheet(QString::fromUtf8(""));
  labelDetail2_2->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
  horizontalLayout_2->addWidget(labelDetail2_2);

  verticalLayout_3->addLayout(horizontalLayout_2);
  verticalLayout->addWidget(RecordFrame);

  retranslateUi(host);
  QMetaObject::connectSlotsByName(host);
}

void Ui_RecordDetail::retranslateUi(QWidget* host) {
  host->setWindowTitle(QCoreApplication::translate("RecordDetail", "Form"));
  labelTitle->setText(QString());
  labelDetail1->setText(QString());
  labelDetail2_1->setText(QString());
  labelDetail2_2->setText(QString());
}

void Ui_RecordDetail::release() { delete this; }
