/*
 * Builds a fixed 26x26 host whose only content is a resize button of the same size. The button
 * sits in a layout with zero margins and spacing, so it covers the host exactly.
 */
#include "Ui_frmResizeButtonClass.h"

#include "FormBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

using namespace pavisk;

void Ui_frmResizeButtonClass::setupUi(QWidget* host) {
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("frmResizeButtonClass"));
  host->resize(26, 26);
  host->setMinimumSize(QSize(26, 26));
  host->setMaximumSize(QSize(26, 26));

  horizontalLayout = new QHBoxLayout(host);
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));

  btnResize = new ResizePushButton(host);
  btnResize->setObjectName(QString::fromUtf8("btnResize"));
  btnResize->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, btnResize));
  btnResize->setMinimumSize(QSize(26, 26));
  btnResize->setMaximumSize(QSize(26, 26));
  // The diagonal resize cursor shows on hover, and NoFocus keeps clicks on the button from taking
  // keyboard focus away from other widgets.
  btnResize->setCursor(QCursor(Qt::SizeFDiagCursor));
  btnResize->setFocusPolicy(Qt::NoFocus);
  btnResize->setStyleSheet(
      QString::fromUtf8("QPushButton{\n"
                        "border-image: url(:/WebCam/UI Resources/Camera/resize_normal.png);\n"
                        "}\n"
                        "QPushButton:pressed{\n"
                        "border-image: url(:/WebCam/UI Resources/Camera/resize_push.png);\n"
                        "}"));
  // With no text, only the normal and pressed border images are visible.
  btnResize->setText(QString::fromUtf8(""));
  btnResize->setIconSize(QSize(26, 26));
  horizontalLayout->addWidget(btnResize);

  retranslateUi(host);
  QMetaObject::connectSlotsByName(host);
}

void Ui_frmResizeButtonClass::retranslateUi(QWidget* host) {
  host->setWindowTitle(QCoreApplication::translate("frmResizeButtonClass", "frmResizeButton"));
}

// Deletes only the Ui object; the button stays with the host.
void Ui_frmResizeButtonClass::release() { delete this; }
