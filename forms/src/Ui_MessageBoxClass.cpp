/*
 * Builds a message box: a title bar with a label and a close button, above a body that holds a
 * read-only rich-text area and a right-aligned row of OK, Yes, No and Cancel buttons. Two local
 * constants hold the empty body document and the shared answer-button sheet, and answerButton
 * gives every answer button one name-and-size setup. setupUi creates the tree into the member
 * fields. retranslateUi then blanks the title, resets the body to the empty document and fills the
 * four button texts through translated.
 */
#include "Ui_MessageBoxClass.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

using namespace pavisk;

namespace {

// The rich-text document of an empty body, already carrying the body font.
const char kEmptyBody[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
    "p, li { white-space: pre-wrap; }\n"
    "</style></head><body style=\" font-family:'ZedUdir-Medium'; font-weight:400; font-style:normal;\">\n"
    "<p style=\"-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; "
    "margin-right:0px; -qt-block-indent:0; text-indent:0px;\"><br /></p></body></html>";

// Shared by all four answer buttons: 10 px padding on the left and right, a 5 px border holding
// the button image, and a separate image while pressed.
const char kAnswerSheet[] =
    "QPushButton{\n"
    "font: 12px \"ZedUdir-Medium\";\n"
    "color: black;\n"
    "padding: 0 10 0 10;\n"
    "border: 5px;\n"
    "border-image: url(:/Common/UI Resources/Common/Button Library/button letter/button2_normal.png);\n"
    "}\n"
    "QPushButton:pressed{\n"
    "border-image: url(:/Common/UI Resources/Common/Button Library/button letter/button2_push.png);\n"
    "}";

// One of the four 100 x 32 answer buttons.
void answerButton(QPushButton* button, const char* name) {
  // Sets only the name and the size; the caller adds the sheet and, for pushButton_OK, the focus
  // policy.
  button->setObjectName(QString::fromUtf8(name));
  button->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, button));
  button->setMinimumSize(QSize(100, 32));
  button->setMaximumSize(QSize(100, 32));
}

}  // namespace

void Ui_MessageBoxClass::setupUi(QWidget* host) {
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("MessageBoxClass"));
  host->resize(500, 175);

  verticalLayout = new QVBoxLayout(host);
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));

  verticalFrame = new QFrame(host);
  verticalFrame->setObjectName(QString::fromUtf8("verticalFrame"));
  verticalFrame->setSizePolicy(
      policy(QSizePolicy::Preferred, QSizePolicy::Preferred, verticalFrame));
  verticalFrame->setStyleSheet(QString::fromUtf8(""));
  verticalLayout_2 = new QVBoxLayout(verticalFrame);
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));

  frmTitle = new QFrame(verticalFrame);
  frmTitle->setObjectName(QString::fromUtf8("frmTitle"));
  frmTitle->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, frmTitle));
  // Equal 38 px minimum and maximum heights hold the title bar height steady, while its width
  // follows the host.
  frmTitle->setMinimumSize(QSize(0, 38));
  frmTitle->setMaximumSize(QSize(kMax, 38));
  frmTitle->setStyleSheet(QString::fromUtf8(
      "QFrame#frmTitle{\n"
      "border: 5px;\n"
      "border-image: url(:/Settings/UI Resources/Common/Dialogs and Settings/setting_title.png);\n"
      "}"));
  horizontalLayout_2 = new QHBoxLayout(frmTitle);
  horizontalLayout_2->setSpacing(0);
  horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));

  lbTitle = new QLabel(frmTitle);
  lbTitle->setObjectName(QString::fromUtf8("lbTitle"));
  lbTitle->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, lbTitle));
  lbTitle->setStyleSheet(
      localSheet("QLabel{\n"
                 "font: 14px \"ZedUdir-Heavy\";\n"
                 "color: rgb(255, 255, 255);\n"
                 "padding-left: 5px;\n"
                 "}"));
  lbTitle->setText(QString::fromUtf8(""));
  // lbTitle can grow while btnClose is locked at 29 x 29, so the label takes the remaining width
  // and the button sits at the right end of the bar.
  lbTitle->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
  horizontalLayout_2->addWidget(lbTitle);

  btnClose = new QPushButton(frmTitle);
  btnClose->setObjectName(QString::fromUtf8("btnClose"));
  btnClose->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, btnClose));
  btnClose->setMinimumSize(QSize(29, 29));
  btnClose->setMaximumSize(QSize(29, 29));
  btnClose->setFocusPolicy(Qt::NoFocus);
  btnClose->setStyleSheet(QString::fromUtf8(
      "QPushButton{\n"
      "border-image: url(:/Settings/UI Resources/Common/Button Library/close/close_normal.png);\n"
      "}\n"
      "QPushButton:pressed{\n"
      "border-image: url(:/Settings/UI Resources/Common/Button Library/close/close_push.png);\n"
      "}"));
  horizontalLayout_2->addWidget(btnClose);
  verticalLayout_2->addWidget(frmTitle);

  frmBody = new QFrame(verticalFrame);
  frmBody->setObjectName(QString::fromUtf8("frmBody"));
  // The #frmBody selector keeps the body image off the nested QTextEdit, which is itself a QFrame.
  frmBody->setStyleSheet(QString::fromUtf8(
      "QFrame#frmBody{\n"
      "border: 5px;\n"
      "border-image: url(:/Settings/UI Resources/Common/Dialogs and Settings/setting_background.png);\n"
      "}"));
  verticalLayout_3 = new QVBoxLayout(frmBody);
  verticalLayout_3->setSpacing(6);
  verticalLayout_3->setContentsMargins(11, 11, 11, 11);
  verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));

  txtText = new QTextEdit(frmBody);
  txtText->setObjectName(QString::fromUtf8("txtText"));
  txtText->setEnabled(true);
  txtText->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, txtText));
  txtText->setMaximumSize(QSize(kMax, kMax));
  // The transparent background lets the body image show behind the text, and the #txtText selector
  // limits these rules to this editor.
  txtText->setStyleSheet(
      localSheet("QTextEdit#txtText{\n"
                 "background-color: rgba(0, 0, 0, 0);\n"
                 "font: 12px \"ZedUdir-Medium\";\n"
                 "color:black;\n"
                 "border-width:3\n"
                 "}"));
  txtText->setFrameShape(QFrame::NoFrame);
  // The user cannot edit the message; it changes only through code such as retranslateUi.
  txtText->setReadOnly(true);
  verticalLayout_3->addWidget(txtText);

  // The expanding spacer takes the spare height, keeping the answer row at the bottom of the body.
  verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
  verticalLayout_3->addItem(verticalSpacer);

  horizontalLayout_14 = new QHBoxLayout();
  horizontalLayout_14->setSpacing(6);
  horizontalLayout_14->setObjectName(QString::fromUtf8("horizontalLayout_14"));
  // The leading expanding spacer right-aligns the answer buttons, and the row spacing of 6
  // separates them.
  horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_14->addItem(horizontalSpacer);

  pushButton_OK = new QPushButton(frmBody);
  answerButton(pushButton_OK, "pushButton_OK");
  // Only pushButton_OK is set to NoFocus; Yes, No and Cancel keep the default QPushButton focus
  // policy.
  pushButton_OK->setFocusPolicy(Qt::NoFocus);
  pushButton_OK->setStyleSheet(localSheet(kAnswerSheet));
  horizontalLayout_14->addWidget(pushButton_OK);
  pushButton_Yes = new QPushButton(frmBody);
  answerButton(pushButton_Yes, "pushButton_Yes");
  pushButton_Yes->setStyleSheet(localSheet(kAnswerSheet));
  horizontalLayout_14->addWidget(pushButton_Yes);
  pushButton_No = new QPushButton(frmBody);
  answerButton(pushButton_No, "pushButton_No");
  pushButton_No->setStyleSheet(localSheet(kAnswerSheet));
  horizontalLayout_14->addWidget(pushButton_No);
  pushButton_Cancel = new QPushButton(frmBody);
  answerButton(pushButton_Cancel, "pushButton_Cancel");
  pushButton_Cancel->setStyleSheet(localSheet(kAnswerSheet));
  horizontalLayout_14->addWidget(pushButton_Cancel);

  verticalLayout_3->addLayout(horizontalLayout_14);
  verticalLayout_2->addWidget(frmBody);
  // Everything is added to verticalFrame, and verticalFrame is added to the host's layout last, so
  // the whole tree is in place before retranslateUi runs.
  verticalLayout->addWidget(verticalFrame);

  retranslateUi(host);
  QMetaObject::connectSlotsByName(host);
}

void Ui_MessageBoxClass::retranslateUi(QWidget* host) {
  const char* context = "MessageBoxClass";
  // The window title and the close-button text are cleared on every pass.
  host->setWindowTitle(QString());
  btnClose->setText(QString());
  // Each pass replaces the body with the empty document from kEmptyBody, so any message set
  // earlier is lost when this runs again. The document goes through translate and then localSheet
  // before setHtml.
  txtText->setHtml(localSheet(QCoreApplication::translate(context, kEmptyBody)));
  // Button texts come from TextId entries through translated, under the same MessageBoxClass
  // context.
  pushButton_OK->setText(translated(context, TextId::Ok));
  pushButton_Yes->setText(translated(context, TextId::Yes));
  pushButton_No->setText(translated(context, TextId::No));
  pushButton_Cancel->setText(translated(context, TextId::Cancel));
}

// Deletes only this builder; the dialog's widgets remain owned by the host.
void Ui_MessageBoxClass::release() { delete this; }
