/*
 * Sizes the host, paints it black and sets its window title, adding no child widgets; setupUi then
 * runs retranslateUi and connects slots by name.
 */
#include "Ui_FullScreenWnd.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

void Ui_FullScreenWnd::setupUi(QWidget* host) {
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("FullScreenWnd"));
  host->resize(153, 87);
  host->setStyleSheet(QString::fromUtf8("background-color: rgb(0, 0, 0);"));

  retranslateUi(host);
  QMetaObject::connectSlotsByName(host);
}

void Ui_FullScreenWnd::retranslateUi(QWidget* host) {
  host->setWindowTitle(QCoreApplication::translate("FullScreenWnd", "Form"));
}

void Ui_FullScreenWnd::release() { delete this; }
