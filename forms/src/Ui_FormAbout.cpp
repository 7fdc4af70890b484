#include "Ui_FormAbout.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

using namespace pavisk;

void Ui_FormAbout::setupUi(QWidget* host) {
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("FormAbout"));
  host->resize(290, 115);

  horizontalLayout = new QHBoxLayout(host);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));

  frameAbout = new QFrame(host);
  frameAbout->setObjectName(QString::fromUtf8("frameAbout"));
  frameAbout->setFrameShape(QFrame::StyledPanel);
  frameAbout->setFrameShadow(QFrame::Raised);
  verticalLayout = new QVBoxLayout(frameAbout);
  verticalLayout->setSpacing(4);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
  // A negative side leaves that margin to Qt's default; only the top is set, to 20 px, which drops
  // the text stack below the frame's top edge.
  verticalLayout->setContentsMargins(-1, 20, -1, -1);

  verticalLayout_2 = new QVBoxLayout();
  verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
  verticalLayout_2->setContentsMargins(-1, 0, -1, -1);

  labelTitle = new QLabel(frameAbout);
  labelTitle->setObjectName(QString::fromUtf8("labelTitle"));
  labelTitle->setLayoutDirection(Qt::LeftToRight);
  labelTitle->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  verticalLayout_2->addWidget(labelTitle);

  labelCopyright = new QLabel(frameAbout);
  labelCopyright->setObjectName(QString::fromUtf8("labelCopyright"));
  labelCopyright->setMaximumSize(QSize(kMax, 32));
  labelCopyright->setFocusPolicy(Qt::NoFocus);
  labelCopyright->setLayoutDirection(Qt::LeftToRight);
  // Worded in the build's language, but fixed: no lookup at run time.
  labelCopyright->setText(QString::fromUtf8(formText(TextId::AboutCopyright)));
  labelCopyright->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  labelCopyright->setWordWrap(true);
  verticalLayout_2->addWidget(labelCopyright);

  labelVersion = new QLabel(frameAbout);
  labelVersion->setObjectName(QString::fromUtf8("labelVersion"));
  labelVersion->setMaximumSize(QSize(kMax, 16));
  labelVersion->setLayoutDirection(Qt::LeftToRight);
  labelVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  verticalLayout_2->addWidget(labelVersion);

  verticalLayout->addLayout(verticalLayout_2);
  horizontalLayout->addWidget(frameAbout);

  retranslateUi(host);
  QMetaObject::connectSlotsByName(host);
}

void Ui_FormAbout::retranslateUi(QWidget* host) {
  host->setWindowTitle(QCoreApplication::translate("FormAbout", "Form"));
  // Each pass clears any sheet on the host itself, so only the per-widget sheets set below apply.
  host->setStyleSheet(QString());
  // The sheets go through QCoreApplication::translate, which returns the source text when the
  // FormAbout context has no translation. A catalog entry could therefore replace a sheet for one
  // language.
  frameAbout->setStyleSheet(QCoreApplication::translate(
      "FormAbout",
      "QFrame#frameAbout{\n"
      "border-image: url(:/WebCam/UI Resources/Camera/about_background.png);\n"
      "}"));
  labelTitle->setStyleSheet(QCoreApplication::translate(
      "FormAbout", "color: rgb(255, 255, 255);\nfont: 16pt \"MS Shell Dlg 2\";"));
  labelTitle->setText(translated("FormAbout", TextId::AboutTitle));
  labelCopyright->setStyleSheet(QCoreApplication::translate(
      "FormAbout", "color: rgb(255, 255, 255);\nfont: 8pt \"MS Shell Dlg 2\";"));
  labelVersion->setStyleSheet(QCoreApplication::translate(
      "FormAbout", "color: rgb(255, 255, 255);\nfont: 8pt \"MS Shell Dlg 2\";"));
  labelVersion->setText(translated("FormAbout", TextId::AboutVersion));
}

// Deletes only this builder; the frame and labels stay parented to the host.
void Ui_FormAbout::release() { delete this; }
