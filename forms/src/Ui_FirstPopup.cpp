/*
 * Builds a first-run dialog panel: a frame with a background image holding a centred message, a
 * caption beside an Off/On switch pair, and a right-aligned confirm button. Two local helpers give
 * both switch buttons one shared size, style and checkable setup; the buttons differ only in image
 * side and starting state. setupUi creates the widget tree into the member fields. It then calls
 * retranslateUi, which fills every text through translated under the FirstPopup context, and
 * finally wires slots by object name. The pair starts with On checked.
 */
#include "Ui_FirstPopup.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

using namespace pavisk;

namespace {

// Builds the state-image sheet for one switch side. For example, side "off" gives the prefix
// ending in 1off_, which yields 1off_normal.png for the idle state and 1off_push.png for both the
// pressed and the checked states.
QString switchSheet(const char* side) {
  const QString path =
      QStringLiteral(":/FirstSetting/UI Resources/Common/Button Library/on off/1%1_")
          .arg(QLatin1String(side));
  // QString::arg fills every %1 marker in the sheet with the same prefix, because they all share
  // the lowest marker number.
  return QStringLiteral(
             "QPushButton{\n"
             "background-color: rgba(255, 255, 255, 0);\n"
             "border-image: url(%1normal.png);\n"
             "}\n"
             "QPushButton:pressed{\n"
             "border-image: url(%1push.png);\n"
             "}\n"
             "QPushButton:checked{\n"
             "border-image: url(%1push.png);\n"
             "}")
      .arg(path);
}

// Applies the shared switch setup: at least 75 px wide, exactly 32 px tall, strong focus, the
// side's image sheet, and the given starting check state.
void switchButton(QPushButton* button, const char* name, const QFont& font, const char* side,
                  bool checked) {
  button->setObjectName(QString::fromUtf8(name));
  button->setMinimumSize(QSize(75, 32));
  button->setMaximumSize(QSize(kMax, 32));
  button->setFont(font);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setStyleSheet(switchSheet(side));
  button->setCheckable(true);
  button->setChecked(checked);
  // Auto-exclusive checkable buttons that share a parent act as one radio group, so checking
  // btnGPSOff unchecks btnGPSOn and the reverse. This holds only while both stay children of
  // horizontalFrame.
  button->setAutoExclusive(true);
  button->setFlat(true);
}

// A fully transparent fill, reused by both labels so that the frame's background image shows
// through them.
const char kClearBackground[] = "background-color: rgba(255, 255, 255, 0);";

}  // namespace

void Ui_FirstPopup::setupUi(QWidget* host) {
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("FirstPopup"));
  host->resize(637, 260);
  host->setStyleSheet(localSheet("color: rgb(190,190,190);\nfont: 12px \"ZedUdir-Medium\";"));

  const QFont font = localFont("ZedUdir-Medium");

  verticalLayout = new QVBoxLayout(host);
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));

  firstFrame = new QFrame(host);
  firstFrame->setObjectName(QString::fromUtf8("firstFrame"));
  // The #firstFrame selector limits this background to this one frame, so nested QFrames such as
  // horizontalFrame, and the QLabels (which are QFrames too), do not draw it. The 3 px slices
  // match the 3 px transparent borders, so the image corners stay unscaled while its middle
  // stretches.
  firstFrame->setStyleSheet(QString::fromUtf8(
      "QFrame#firstFrame{\n"
      "border-image: url(:/FirstSetting/UI Resources/Common/Initial Settings/background.png) 3 3 3 3;\n"
      "border-top: 3px transparent;\n"
      "border-bottom: 3px transparent;\n"
      "border-right: 3px transparent;\n"
      "border-left: 3px transparent;\n"
      "}"));
  verticalLayout_2 = new QVBoxLayout(firstFrame);
  verticalLayout_2->setContentsMargins(9, 9, 9, 9);
  verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));

  label = new QLabel(firstFrame);
  label->setObjectName(QString::fromUtf8("label"));
  label->setMinimumSize(QSize(0, 0));
  label->setMaximumSize(QSize(kMax, kMax));
  label->setFont(font);
  label->setStyleSheet(QString::fromUtf8(kClearBackground));
  label->setLineWidth(0);
  label->setAlignment(Qt::AlignCenter);
  verticalLayout_2->addWidget(label);

  verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
  verticalLayout_2->addItem(verticalSpacer);

  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
  // With expanding spacers on both sides of the row, the caption and the switch pair stay centred
  // together.
  horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout->addItem(horizontalSpacer);

  label_3 = new QLabel(firstFrame);
  label_3->setObjectName(QString::fromUtf8("label_3"));
  label_3->setFont(font);
  label_3->setStyleSheet(QString::fromUtf8(kClearBackground));
  label_3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  horizontalLayout->addWidget(label_3);

  horizontalFrame = new QFrame(firstFrame);
  horizontalFrame->setObjectName(QString::fromUtf8("horizontalFrame"));
  horizontalFrame->setSizePolicy(
      policy(QSizePolicy::Preferred, QSizePolicy::Fixed, horizontalFrame));
  // At least 150 px wide and exactly 34 px tall, which is room for the two 75 px switches side by
  // side with no spacing between them.
  horizontalFrame->setMinimumSize(QSize(150, 34));
  horizontalFrame->setStyleSheet(
      QString::fromUtf8("QFrame{\nbackground-color: rgba(255, 255, 255, 0);\n}"));
  horizontalLayout_3 = new QHBoxLayout(horizontalFrame);
  horizontalLayout_3->setSpacing(0);
  horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));

  btnGPSOff = new QPushButton(horizontalFrame);
  // Off starts unchecked and On starts checked, so the switch first shows On.
  switchButton(btnGPSOff, "btnGPSOff", font, "off", false);
  horizontalLayout_3->addWidget(btnGPSOff);
  btnGPSOn = new QPushButton(horizontalFrame);
  switchButton(btnGPSOn, "btnGPSOn", font, "on", true);
  horizontalLayout_3->addWidget(btnGPSOn);
  horizontalLayout->addWidget(horizontalFrame);

  horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout->addItem(horizontalSpacer_2);
  verticalLayout_2->addLayout(horizontalLayout);

  verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
  verticalLayout_2->addItem(verticalSpacer_2);

  horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
  // There is a leading expanding spacer and no trailing one, so btnClose is pushed to the right
  // edge.
  horizontalSpacer_3 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_2->addItem(horizontalSpacer_3);

  btnClose = new QPushButton(firstFrame);
  btnClose->setObjectName(QString::fromUtf8("btnClose"));
  btnClose->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Fixed, btnClose));
  btnClose->setMinimumSize(QSize(127, 32));
  btnClose->setMaximumSize(QSize(kMax, kMax));
  btnClose->setFont(font);
  btnClose->setFocusPolicy(Qt::NoFocus);
  btnClose->setStyleSheet(QString::fromUtf8(
      "QPushButton{\n"
      "border-image: url(:/FirstSetting/UI Resources/Common/Button Library/button letter/button1_normal.png);\n"
      "background-color: rgba(255, 255, 255, 0);\n"
      "}\n"
      "QPushButton:pressed{\n"
      "border-image: url(:/FirstSetting/UI Resources/Common/Button Library/button letter/button1_push.png);\n"
      "}"));
  btnClose->setCheckable(false);
  // autoDefault only has an effect when the host is a QDialog.
  btnClose->setAutoDefault(true);
  btnClose->setFlat(true);
  horizontalLayout_2->addWidget(btnClose);
  verticalLayout_2->addLayout(horizontalLayout_2);

  verticalLayout->addWidget(firstFrame);

  retranslateUi(host);
  // Slots on the host named on_<objectName>_<signal> are bound here, which ties them to names such
  // as btnGPSOn and btnClose.
  QMetaObject::connectSlotsByName(host);
}

void Ui_FirstPopup::retranslateUi(QWidget* host) {
  const char* context = "FirstPopup";
  host->setWindowTitle(QCoreApplication::translate(context, "Dialog"));
  // Texts come from TextId entries through translated rather than from literal source strings.
  // Calling this again refreshes all five texts but leaves the sizes and sheets as they are.
  label->setText(translated(context, TextId::GpsWelcome));
  label_3->setText(translated(context, TextId::GpsCaption));
  btnGPSOff->setText(translated(context, TextId::Off));
  btnGPSOn->setText(translated(context, TextId::On));
  btnClose->setText(translated(context, TextId::Ok));
}

// Deletes only this builder; the widget tree stays with the host. The object must come from new
// and must not be used after this call.
void Ui_FirstPopup::release() { delete this; }
