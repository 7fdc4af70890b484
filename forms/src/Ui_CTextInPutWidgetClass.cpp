/*
 * Builds a text input panel on a typing background. A centered column holds a header row (name
 * label, previous and next buttons) above a stacked widget. Page 0 holds a multi-line editor and
 * page 1 a single-line editor, each with restore, cancel and done buttons. setupUi must run before
 * retranslateUi, because retranslateUi writes to the member pointers that setupUi fills. Done and
 * Cancel on both pages feed the host's accept and reject slots.
 */
#include "Ui_CTextInPutWidgetClass.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

using namespace pavisk;

namespace {

// All three states share one picture set. The font names a product family, so callers pass this
// sheet through localSheet and the build's replacement family lands in it.
const char kButtonSheet[] =
    "QPushButton{\n"
    "color: rgb(190, 190, 190);\n"
    "padding: 0 10 0 10;\n"
    "border: 5px;\n"
    "font: 12px \"ZedUdir-Medium\";\n"
    "border-image: url(:/Common/UI Resources/Common/Button Library/button letter/button1_normal.png);\n"
    "}\n"
    "QPushButton:pressed{\n"
    "border-image: url(:/Common/UI Resources/Common/Button Library/button letter/button1_push.png);\n"
    "}\n"
    "QPushButton:disabled{\n"
    "border-image: url(:/Common/UI Resources/Common/Button Library/button letter/button1_disable.png);\n"
    "}";

// The editor background is transparent so its border picture shows. The vertical scroll bar is 8
// pixels wide, with its arrow buttons collapsed to zero height so only the handle shows. The
// handle never gets shorter than 20 pixels.
const char kTextEditSheet[] =
    "QTextEdit{\n"
    "background-color: rgba(255, 255, 255, 0);\n"
    "font: 12px \"ZedUdir-Medium\";\n"
    "border-image: url(:/Common/UI Resources/Common/Button Library/text box/text_box2.png);\n"
    "}\n"
    "QScrollBar:vertical{\n"
    "background: transparent;\n"
    "width: 8px;\n"
    "margin: 0px 0 0px 0;\n"
    "}\n"
    "QScrollBar::handle:vertical{\n"
    "border-image: url(:/Common/UI Resources/Common/Scroll Bar/scroll_bar3_slider_normal.png);\n"
    "min-height: 20px;\n"
    "}\n"
    "QScrollBar::handle:vertical:hover{\n"
    "border-image: url(:/Common/UI Resources/Common/Scroll Bar/scroll_bar3_slider_push.png);\n"
    "min-height: 20px;\n"
    "}\n"
    "QScrollBar::add-line:vertical{\n"
    "height: 0px;\n"
    "}\n"
    "QScrollBar::add-line:vertical:hover{\n"
    "height: 0px;\n"
    "}\n"
    "QScrollBar::sub-line:vertical{\n"
    "height: 0px;\n"
    "}\n"
    "QScrollBar::sub-line:vertical:hover{\n"
    "height: 0px;\n"
    "}\n"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical{\n"
    "background: none;\n"
    "}";

// A frame with no frame drawn and a raised shadow.
void plainFrame(QFrame* frame, const char* name) {
  frame->setObjectName(QString::fromUtf8(name));
  frame->setFrameShape(QFrame::NoFrame);
  frame->setFrameShadow(QFrame::Raised);
}

// The pad's buttons: enabled, 100 x 32 at least, never focused.
void padButton(QPushButton* button, const char* name, bool fixedPolicy) {
  button->setObjectName(QString::fromUtf8(name));
  button->setEnabled(true);
  // Only btnRestore passes false. It keeps its default policy and can grow wider than its minimum.
  if (fixedPolicy) button->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, button));
  button->setMinimumSize(QSize(100, 32));
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(localSheet(kButtonSheet));
}

QVBoxLayout* vbox(QWidget* owner, const char* name, int spacing, int margin) {
  auto* layout = new QVBoxLayout(owner);
  // A negative spacing keeps the layout's default. Every call here passes 0 or 6.
  if (spacing >= 0) layout->setSpacing(spacing);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setObjectName(QString::fromUtf8(name));
  return layout;
}

}  // namespace

void Ui_CTextInPutWidgetClass::setupUi(QWidget* host) {
  // A name the caller already chose is kept. Only a nameless host gets the default.
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("CTextInPutWidgetClass"));
  host->resize(592, 1024);
  host->setStyleSheet(QString::fromUtf8(""));

  // With zero margins, frame_12 fills the whole host.
  verticalLayout_5 = vbox(host, "verticalLayout_5", 0, 0);

  frame_12 = new QFrame(host);
  plainFrame(frame_12, "frame_12");
  frame_12->setMinimumSize(QSize(0, 50));
  // The ID selector keeps the typing background on frame_12 and off the frames nested inside it.
  frame_12->setStyleSheet(QString::fromUtf8(
      "QFrame#frame_12{\n"
      "border-image: url(:/Common/UI Resources/Common/Button Library/text box/typing background.png);\n"
      "}"));
  verticalLayout_4 = vbox(frame_12, "verticalLayout_4", 0, 0);

  // A fixed 96-pixel gap holds the content down from the top of the background.
  verticalSpacer = new QSpacerItem(17, 96, QSizePolicy::Minimum, QSizePolicy::Fixed);
  verticalLayout_4->addItem(verticalSpacer);

  // This layout has no parent until it is added to verticalLayout_4 near the end. The expanding
  // spacers on both sides of frame_5 center it horizontally.
  horizontalLayout_3 = new QHBoxLayout();
  horizontalLayout_3->setSpacing(0);
  horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
  horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_3->addItem(horizontalSpacer);

  frame_5 = new QFrame(frame_12);
  plainFrame(frame_5, "frame_5");
  horizontalLayout_2 = new QHBoxLayout(frame_5);
  horizontalLayout_2->setSpacing(0);
  horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));

  frame_8 = new QFrame(frame_5);
  plainFrame(frame_8, "frame_8");
  // This left column places the attention mark: a fixed 38-pixel gap, the 30x30 frame, then a
  // fixed 189-pixel gap.
  verticalLayout_9 = vbox(frame_8, "verticalLayout_9", 0, 0);
  verticalSpacer_2 = new QSpacerItem(20, 38, QSizePolicy::Minimum, QSizePolicy::Fixed);
  verticalLayout_9->addItem(verticalSpacer_2);

  frame_13 = new QFrame(frame_8);
  plainFrame(frame_13, "frame_13");
  frame_13->setMinimumSize(QSize(30, 30));
  frame_13->setMaximumSize(QSize(30, 30));
  verticalLayout_10 = new QVBoxLayout(frame_13);
  verticalLayout_10->setObjectName(QString::fromUtf8("verticalLayout_10"));
  // A -1 keeps the style's margin for the top and bottom. The 15-pixel left margin plus the
  // 11-pixel label still fits the 30-pixel frame.
  verticalLayout_10->setContentsMargins(15, -1, 0, -1);
  lbAttention = new QLabel(frame_13);
  lbAttention->setObjectName(QString::fromUtf8("lbAttention"));
  lbAttention->setEnabled(true);
  lbAttention->setMinimumSize(QSize(11, 11));
  lbAttention->setMaximumSize(QSize(11, 11));
  // The picture is set only for the disabled state. While the label is enabled it draws nothing,
  // so the mark appears only when the label is disabled.
  lbAttention->setStyleSheet(QString::fromUtf8(
      "QLabel{\n"
      "}\n"
      "QLabel:disabled{\n"
      "border-image: url(:/Common/UI Resources/Common/Button Library/text box/must fill.png);\n"
      "}"));
  verticalLayout_10->addWidget(lbAttention);
  verticalLayout_9->addWidget(frame_13);

  verticalSpacer_3 = new QSpacerItem(11, 189, QSizePolicy::Minimum, QSizePolicy::Fixed);
  verticalLayout_9->addItem(verticalSpacer_3);
  horizontalLayout_2->addWidget(frame_8);

  frame_4 = new QFrame(frame_5);
  plainFrame(frame_4, "frame_4");
  // The content column is 560 to 600 pixels wide and may grow within that range.
  frame_4->setSizePolicy(policy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed, frame_4));
  frame_4->setMinimumSize(QSize(560, 0));
  frame_4->setMaximumSize(QSize(600, 600));
  verticalLayout = vbox(frame_4, "verticalLayout", 6, 0);

  frame = new QFrame(frame_4);
  plainFrame(frame, "frame");
  frame->setSizePolicy(policy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed, frame));
  // The header row is fixed at 33 pixels high.
  frame->setMinimumSize(QSize(560, 33));
  frame->setMaximumSize(QSize(600, 33));
  horizontalLayout = new QHBoxLayout(frame);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));

  lbEdBoxName = new QLabel(frame);
  lbEdBoxName->setObjectName(QString::fromUtf8("lbEdBoxName"));
  lbEdBoxName->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, lbEdBoxName));
  lbEdBoxName->setMinimumSize(QSize(200, 32));
  // Passed through localSheet so the build's replacement family takes the product family's place.
  lbEdBoxName->setStyleSheet(
      localSheet("font: 14px \"ZedUdir-Medium\";\ncolor: rgb(190, 190, 190);"));
  horizontalLayout->addWidget(lbEdBoxName);

  horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout->addItem(horizontalSpacer_2);

  btnPreviousEditBox = new QPushButton(frame);
  padButton(btnPreviousEditBox, "btnPreviousEditBox", true);
  horizontalLayout->addWidget(btnPreviousEditBox);
  btnNextEditBox = new QPushButton(frame);
  padButton(btnNextEditBox, "btnNextEditBox", true);
  horizontalLayout->addWidget(btnNextEditBox);
  verticalLayout->addWidget(frame);

  // Pages are added in order, so index 0 is the text editor page and index 1 the line editor page.
  stackedWidget = new QStackedWidget(frame_4);
  stackedWidget->setObjectName(QString::fromUtf8("stackedWidget"));
  stackedWidget->setMinimumSize(QSize(0, 192));

  // The page is created without a parent. addWidget on the stacked widget reparents it.
  textEditPage = new QWidget();
  textEditPage->setObjectName(QString::fromUtf8("textEditPage"));
  verticalLayout_6 = vbox(textEditPage, "verticalLayout_6", 6, 0);

  frame_6 = new QFrame(textEditPage);
  plainFrame(frame_6, "frame_6");
  frame_6->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, frame_6));
  frame_6->setMinimumSize(QSize(0, 57));
  frame_6->setMaximumSize(QSize(600, 57));
  frame_6->setStyleSheet(QString::fromUtf8(""));
  horizontalLayout_5 = new QHBoxLayout(frame_6);
  horizontalLayout_5->setSpacing(0);
  horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_5->setObjectName(QString::fromUtf8("horizontalLayout_5"));
  // The sheet goes through localSheet for the same family swap as the buttons.
  txtEdBox = new QTextEdit(frame_6);
  txtEdBox->setObjectName(QString::fromUtf8("txtEdBox"));
  txtEdBox->setStyleSheet(localSheet(kTextEditSheet));
  txtEdBox->setFrameShape(QFrame::NoFrame);
  // The editor never shows a horizontal scroll bar.
  txtEdBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  horizontalLayout_5->addWidget(txtEdBox);
  verticalLayout_6->addWidget(frame_6);

  frame_10 = new QFrame(textEditPage);
  plainFrame(frame_10, "frame_10");
  frame_10->setMinimumSize(QSize(0, 32));
  horizontalLayout_6 = new QHBoxLayout(frame_10);
  horizontalLayout_6->setSpacing(6);
  horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_6->setObjectName(QString::fromUtf8("horizontalLayout_6"));
  // Restore sits on the left, and the spacer pushes Cancel and Done to the right edge.
  btnRestore = new QPushButton(frame_10);
  padButton(btnRestore, "btnRestore", false);
  horizontalLayout_6->addWidget(btnRestore);
  horizontalSpacer_3 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_6->addItem(horizontalSpacer_3);
  btnCancel = new QPushButton(frame_10);
  padButton(btnCancel, "btnCancel", true);
  horizontalLayout_6->addWidget(btnCancel);
  btnDone = new QPushButton(frame_10);
  padButton(btnDone, "btnDone", true);
  horizontalLayout_6->addWidget(btnDone);
  verticalLayout_6->addWidget(frame_10);

  // This spacer takes the leftover page height, so the editor and buttons stay at the top.
  verticalSpacer_4 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
  verticalLayout_6->addItem(verticalSpacer_4);
  stackedWidget->addWidget(textEditPage);

  lineEditPage = new QWidget();
  lineEditPage->setObjectName(QString::fromUtf8("lineEditPage"));
  verticalLayout_7 = vbox(lineEditPage, "verticalLayout_7", 0, 0);

  frame_7 = new QFrame(lineEditPage);
  plainFrame(frame_7, "frame_7");
  verticalLayout_8 = vbox(frame_7, "verticalLayout_8", 6, 0);

  frame_2 = new QFrame(frame_7);
  plainFrame(frame_2, "frame_2");
  frame_2->setMinimumSize(QSize(0, 32));
  frame_2->setMaximumSize(QSize(kMax, 32));
  // frame_2 draws the text box picture behind the transparent line edit. Its 4-pixel right margin
  // keeps the text off the picture's edge.
  frame_2->setStyleSheet(QString::fromUtf8(
      "QFrame{\n"
      "background-color: rgba(255, 255, 255, 0);\n"
      "border-image: url(:/Common/UI Resources/Common/Button Library/text box/text_box1.png);\n"
      "}"));
  horizontalLayout_4 = new QHBoxLayout(frame_2);
  horizontalLayout_4->setSpacing(2);
  horizontalLayout_4->setObjectName(QString::fromUtf8("horizontalLayout_4"));
  horizontalLayout_4->setContentsMargins(0, 0, 4, 0);
  lnEdBox = new QLineEdit(frame_2);
  lnEdBox->setObjectName(QString::fromUtf8("lnEdBox"));
  // The line edit matches frame_2's 32-pixel height. With its own frame turned off, only frame_2's
  // picture outlines it.
  lnEdBox->setMinimumSize(QSize(0, 32));
  lnEdBox->setMaximumSize(QSize(kMax, 32));
  lnEdBox->setStyleSheet(
      localSheet("QLineEdit{\n"
                 "background-color: rgba(255, 255, 255, 0);\n"
                 "font: 12px \"ZedUdir-Medium\";\n"
                 "}"));
  lnEdBox->setFrame(false);
  horizontalLayout_4->addWidget(lnEdBox);
  verticalLayout_8->addWidget(frame_2);

  frame_11 = new QFrame(frame_7);
  plainFrame(frame_11, "frame_11");
  frame_11->setMinimumSize(QSize(0, 34));
  horizontalLayout_7 = new QHBoxLayout(frame_11);
  horizontalLayout_7->setSpacing(6);
  horizontalLayout_7->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_7->setObjectName(QString::fromUtf8("horizontalLayout_7"));
  btnRestore2 = new QPushButton(frame_11);
  // Unlike btnRestore on the first page, this one has a fixed size policy.
  padButton(btnRestore2, "btnRestore2", true);
  horizontalLayout_7->addWidget(btnRestore2);
  horizontalSpacer_4 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_7->addItem(horizontalSpacer_4);
  btnCancel2 = new QPushButton(frame_11);
  padButton(btnCancel2, "btnCancel2", true);
  horizontalLayout_7->addWidget(btnCancel2);
  btnDone2 = new QPushButton(frame_11);
  padButton(btnDone2, "btnDone2", true);
  horizontalLayout_7->addWidget(btnDone2);
  verticalLayout_8->addWidget(frame_11);

  // The expanding spacer keeps the line editor and its buttons at the top of the page.
  verticalSpacer_5 = new QSpacerItem(20, 155, QSizePolicy::Minimum, QSizePolicy::Expanding);
  verticalLayout_8->addItem(verticalSpacer_5);
  verticalLayout_7->addWidget(frame_7);
  stackedWidget->addWidget(lineEditPage);
  verticalLayout->addWidget(stackedWidget);

  horizontalLayout_2->addWidget(frame_4);
  horizontalLayout_3->addWidget(frame_5);

  horizontalSpacer_5 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_3->addItem(horizontalSpacer_5);
  verticalLayout_4->addLayout(horizontalLayout_3);

  verticalSpacer_6 = new QSpacerItem(20, 173, QSizePolicy::Minimum, QSizePolicy::Expanding);
  verticalLayout_4->addItem(verticalSpacer_6);
  verticalLayout_5->addWidget(frame_12);

  // Texts are set only once every widget exists, because retranslateUi writes to all of them.
  retranslateUi(host);
  // The dialog's own slots; a host that is no dialog gets no connection.
  QObject::connect(btnDone2, SIGNAL(clicked()), host, SLOT(accept()));
  QObject::connect(btnDone, SIGNAL(clicked()), host, SLOT(accept()));
  QObject::connect(btnCancel2, SIGNAL(clicked()), host, SLOT(reject()));
  QObject::connect(btnCancel, SIGNAL(clicked()), host, SLOT(reject()));
  // The text editor page shows first.
  stackedWidget->setCurrentIndex(0);
  // Connects host slots named on_<objectName>_<signal>. This relies on the object names set above.
  QMetaObject::connectSlotsByName(host);
}

void Ui_CTextInPutWidgetClass::retranslateUi(QWidget* host) {
  // Each text is looked up in this context, so translations must be filed under the same name.
  const char* context = "CTextInPutWidgetClass";
  host->setWindowTitle(QCoreApplication::translate(context, "CTextInPutWidget"));
  // The attention label shows only its picture and never text.
  lbAttention->setText(QString());
  // The name label starts with a fixed translatable text rather than one of the build's texts.
  lbEdBoxName->setText(QCoreApplication::translate(context, "xxxxxxx"));
  btnPreviousEditBox->setText(translated(context, TextId::Previous));
  btnNextEditBox->setText(translated(context, TextId::Next));
  btnRestore->setText(translated(context, TextId::Restore));
  btnCancel->setText(translated(context, TextId::Cancel));
  btnDone->setText(translated(context, TextId::Done));
  // The second page repeats the first page's button texts.
  btnRestore2->setText(translated(context, TextId::Restore));
  btnCancel2->setText(translated(context, TextId::Cancel));
  btnDone2->setText(translated(context, TextId::Done));
}

// The object must have been created with new, as the factory does, and it must not be used after
// this call.
void Ui_CTextInPutWidgetClass::release() { delete this; }
