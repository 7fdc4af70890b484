/*
 * Builds a fixed 101x89 selector with two checkable, mutually exclusive buttons stacked over a
 * background image. switchButton gives both buttons the same size, sheet and flags. facingIcon
 * picks each button's icon files from its facing word, outward or inward. setupUi starts with
 * btnForward checked and ends by calling retranslateUi and connectSlotsByName.
 */
#include "Ui_SelectDeviceClass.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QMetaObject>
#include <QtGui/QIcon>

using namespace pavisk;

namespace {

// The checked:disabled rule is more specific than the plain disabled rule. A disabled checked
// button therefore keeps the disable image, while a disabled unchecked button only greys its text.
const char kSwitchSheet[] =
    "QPushButton{\n"
    "background-color: rgba(255, 255, 255, 0);\n"
    "color: rgb(190, 190, 190);\n"
    "}\n"
    "QPushButton:pressed{\n"
    "border-image: url(:/WebCam/UI Resources/Camera/inward_outward_push.png);\n"
    "color: rgb(0, 0, 0);\n"
    "}\n"
    "QPushButton:checked{\n"
    "border-image: url(:/WebCam/UI Resources/Camera/inward_outward_normal.png);\n"
    "color: rgb(0, 0, 0);\n"
    "}\n"
    "QPushButton:disabled{\n"
    "color: rgb(128, 128, 128);\n"
    "}\n"
    "QPushButton:checked:disabled{\n"
    "border-image: url(:/WebCam/UI Resources/Camera/inward_outward_disable.png);\n"
    "color: rgb(128, 128, 128);\n"
    "}";

// The camera's icon: its "normal" picture only while checked and enabled.
QIcon facingIcon(const char* facing) {
  // For facing "outward" the files are :/WebCam/UI Resources/Camera/icon_outward_normal.png and
  // icon_outward_disable.png.
  const QString base =
      QStringLiteral(":/WebCam/UI Resources/Camera/icon_%1_").arg(QLatin1String(facing));
  const QString normal = base + QStringLiteral("normal.png");
  const QString disabled = base + QStringLiteral("disable.png");
  QIcon icon;
  // The disable picture also serves as the unchecked picture, so an unchecked enabled button looks
  // the same as a disabled one.
  icon.addFile(disabled, QSize(), QIcon::Normal, QIcon::Off);
  icon.addFile(normal, QSize(), QIcon::Normal, QIcon::On);
  icon.addFile(disabled, QSize(), QIcon::Disabled, QIcon::Off);
  icon.addFile(disabled, QSize(), QIcon::Disabled, QIcon::On);
  return icon;
}

void switchButton(QPushButton* button, const char* name, const QFont& font, const char* facing) {
  button->setObjectName(QString::fromUtf8(name));
  button->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, button));
  button->setMinimumSize(QSize(95, 40));
  button->setFont(font);
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QString::fromUtf8(kSwitchSheet));
  button->setIcon(facingIcon(facing));
  button->setIconSize(QSize(44, 30));
  button->setCheckable(true);
  // Both buttons have frame11 as their parent, so checking one unchecks the other, and clicking
  // the checked one leaves it checked.
  button->setAutoExclusive(true);
  button->setFlat(true);
}

}  // namespace

void Ui_SelectDeviceClass::setupUi(QWidget* host) {
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("SelectDeviceClass"));
  host->resize(101, 89);
  host->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, host));
  host->setMinimumSize(QSize(101, 89));
  host->setMaximumSize(QSize(101, 89));
  const QFont font = localFont("ZedUdir-Medium");
  host->setFont(font);
  host->setAutoFillBackground(false);
  host->setStyleSheet(localSheet("color: white;\nfont: 12px \"ZedUdir-Medium\";"));

  horizontalLayout = new QHBoxLayout(host);
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
  horizontalLayout->setSizeConstraint(QLayout::SetDefaultConstraint);

  frame11 = new QFrame(host);
  frame11->setObjectName(QString::fromUtf8("frame11"));
  frame11->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, frame11));
  frame11->setMinimumSize(QSize(101, 89));
  frame11->setStyleSheet(QString::fromUtf8(
      "QFrame{\n"
      "border-image: url(:/WebCam/UI Resources/Camera/inward_outward_background.png);\n"
      "background-color: rgba(255, 255, 255, 0);\n"
      "}"));
  verticalLayout = new QVBoxLayout(frame11);
  verticalLayout->setSpacing(0);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
  verticalLayout->setSizeConstraint(QLayout::SetNoConstraint);
  // Margins of 4+2 and 3+3 leave 95x83 inside the 101x89 frame. That fits each button's 95-pixel
  // minimum width and the two 40-pixel minimum heights (80 in all) with zero spacing.
  verticalLayout->setContentsMargins(4, 3, 2, 3);

  btnForward = new QPushButton(frame11);
  switchButton(btnForward, "btnForward", font, "outward");
  btnForward->setBaseSize(QSize(87, 34));
  btnForward->setContextMenuPolicy(Qt::NoContextMenu);
  // The pair starts with this button selected, and auto-exclusivity leaves btnBackward unchecked.
  btnForward->setChecked(true);
  btnForward->setAutoDefault(false);
  btnForward->setDefault(false);
  verticalLayout->addWidget(btnForward);

  btnBackward = new QPushButton(frame11);
  switchButton(btnBackward, "btnBackward", font, "inward");
  verticalLayout->addWidget(btnBackward);

  horizontalLayout->addWidget(frame11);

  retranslateUi(host);
  QMetaObject::connectSlotsByName(host);
}

void Ui_SelectDeviceClass::retranslateUi(QWidget* host) {
  host->setWindowTitle(QString());
  btnForward->setText(QString());
  btnBackward->setText(QString());
}

void Ui_SelectDeviceClass::release() { delete this; }
