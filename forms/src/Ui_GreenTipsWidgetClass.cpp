/*
 * Builds a small badge: a 50 x 35 frame with a status image and a white, top-centred label.
 * retranslateUi sets the label to 100 through the GreenTipsWidgetClass translation context.
 * setupUi sets the sizes and builds the frame and label, then runs retranslateUi and
 * connectSlotsByName. The label must therefore exist before its text is set.
 */
#include "Ui_GreenTipsWidgetClass.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

using namespace pavisk;

void Ui_GreenTipsWidgetClass::setupUi(QWidget* host) {
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("GreenTipsWidgetClass"));
  host->setEnabled(true);
  host->resize(50, 35);
  host->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, host));
  host->setMinimumSize(QSize(50, 35));
  // The host may widen from 50 to 80 px but always stays 35 px tall.
  host->setMaximumSize(QSize(80, 35));

  verticalLayout_2 = new QVBoxLayout(host);
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));

  frame = new QFrame(host);
  frame->setObjectName(QString::fromUtf8("frame"));
  frame->setMinimumSize(QSize(50, 35));
  frame->setMaximumSize(QSize(50, 35));
  // The #frame selector keeps the status image on this frame only; the label is a QFrame too and
  // would otherwise draw it.
  frame->setStyleSheet(QString::fromUtf8(
      "QFrame#frame{\n"
      "border-image: url(:/Common/UI Resources/Common/Icon Button/import_export_status.png);\n"
      "}"));
  frame->setFrameShadow(QFrame::Raised);
  verticalLayout = new QVBoxLayout(frame);
  verticalLayout->setSpacing(0);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
  // A 6 px top margin, combined with the label's top alignment, places the text just below the top
  // edge of the image.
  verticalLayout->setContentsMargins(0, 6, 0, 0);

  label = new QLabel(frame);
  label->setObjectName(QString::fromUtf8("label"));
  label->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, label));
  label->setMinimumSize(QSize(50, 0));
  label->setMaximumSize(QSize(50, 35));
  // The family comes from localFamily with a set size of 9 points; no sheet gives this label a
  // font.
  QFont font;
  font.setFamily(localFamily("ZedUdir-Medium"));
  font.setPointSize(9);
  label->setFont(font);
  label->setStyleSheet(QString::fromUtf8("color: rgb(255, 255, 255);"));
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  verticalLayout->addWidget(label);

  verticalLayout_2->addWidget(frame);

  retranslateUi(host);
  QMetaObject::connectSlotsByName(host);
}

void Ui_GreenTipsWidgetClass::retranslateUi(QWidget* host) {
  host->setWindowTitle(QCoreApplication::translate("GreenTipsWidgetClass", "Form"));
  label->setText(QCoreApplication::translate("GreenTipsWidgetClass", "100"));
}

// Deletes only this builder; the frame and label stay parented to the host.
void Ui_GreenTipsWidgetClass::release() { delete this; }
