/*
 * Builds a title bar 44 pixels high on a host widget that the caller supplies; its width can
 * change. A QDragTitle frame is split into left, middle and right frames. The left frame holds an
 * icon label and a fixed title, pushed left by a spacer. The middle frame holds a logo. The right
 * frame pushes the about and help buttons and a 110-pixel group of minimize, window-mode and close
 * buttons to the right edge. setupUi fills every field, then calls retranslateUi, which sets the
 * tooltips and the help button's sheet, and then connectSlotsByName.
 */
#include "Ui_TitlebarWidget.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtGui/QPixmap>

using namespace pavisk;

namespace {

// A frame of the title bar: no frame drawn, raised shadow.
void plainFrame(QFrame* frame, const char* name) {
  frame->setObjectName(QString::fromUtf8(name));
  frame->setFrameShape(QFrame::NoFrame);
  frame->setFrameShadow(QFrame::Raised);
}

// Each title-bar button gets a fixed 35x33 size and never takes keyboard focus.
void titleButton(TouchPushButton* button, const char* name) {
  button->setObjectName(QString::fromUtf8(name));
  button->setMinimumSize(QSize(35, 33));
  button->setMaximumSize(QSize(35, 33));
  button->setFocusPolicy(Qt::NoFocus);
}

// Applied in retranslateUi through QCoreApplication::translate instead of in setupUi, so a
// translation can substitute the help button's images. With no translation, translate returns this
// text as it is.
const char kHelpSheet[] =
    "QPushButton{\n"
    "border-image: url(:/TitleBar/UI Resources/Home Screen/title function/help/title_help_normal.png);\n"
    "}\n"
    "QPushButton:Pressed{\n"
    "border-image: url(:/TitleBar/UI Resources/Home Screen/title function/help/title_help_push.png);\n"
    "}\n"
    "QPushButton:Disabled{\n"
    "border-image: url(:/TitleBar/UI Resources/Home Screen/title function/help/title_help_disable.png);\n"
    "}";

}  // namespace

void Ui_TitlebarWidget::setupUi(QWidget* host) {
  // Keeps a name the caller already set; only an empty name gets the default.
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("TitlebarWidget"));
  host->resize(708, 44);
  host->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Fixed, host));
  // Equal minimum and maximum heights pin the bar at 44 pixels while its width can vary.
  host->setMinimumSize(QSize(0, 44));
  host->setMaximumSize(QSize(kMax, 44));
  host->setStyleSheet(QString::fromUtf8("QToolTip{\n}"));

  horizontalLayout = new QHBoxLayout(host);
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));

  titleFrame = new QDragTitle(host);
  titleFrame->setObjectName(QString::fromUtf8("titleFrame"));
  titleFrame->setEnabled(true);
  titleFrame->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Minimum, titleFrame));
  titleFrame->setMinimumSize(QSize(0, 32));
  titleFrame->setMaximumSize(QSize(kMax, kMax));
  // The #titleFrame selector depends on the frame's object name and keeps the background image off
  // the QFrame children nested inside.
  titleFrame->setStyleSheet(QString::fromUtf8(
      "QFrame#titleFrame{\n"
      "border-image: url(:/TitleBar/UI Resources/Home Screen/title bar/camera_Title_BG.png);\n"
      "}"));
  // Zero margins and spacing on the nested layouts let the frames meet with no gaps.
  horizontalLayout_5 = new QHBoxLayout(titleFrame);
  horizontalLayout_5->setSpacing(0);
  horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_5->setObjectName(QString::fromUtf8("horizontalLayout_5"));

  frame_Left = new QFrame(titleFrame);
  plainFrame(frame_Left, "frame_Left");
  frame_Left->setStyleSheet(QString::fromUtf8(""));
  horizontalLayout_4 = new QHBoxLayout(frame_Left);
  horizontalLayout_4->setSpacing(0);
  horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_4->setObjectName(QString::fromUtf8("horizontalLayout_4"));

  frame_Source = new QFrame(frame_Left);
  plainFrame(frame_Source, "frame_Source");
  horizontalLayout_7 = new QHBoxLayout(frame_Source);
  horizontalLayout_7->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_7->setObjectName(QString::fromUtf8("horizontalLayout_7"));

  frame_2 = new QFrame(frame_Source);
  plainFrame(frame_2, "frame_2");
  horizontalLayout_12 = new QHBoxLayout(frame_2);
  horizontalLayout_12->setSpacing(6);
  horizontalLayout_12->setObjectName(QString::fromUtf8("horizontalLayout_12"));
  // Only the left margin is set, which indents the icon 4 pixels from the edge; the icon and title
  // are 6 pixels apart.
  horizontalLayout_12->setContentsMargins(4, 0, 0, 0);

  lbPluginIcon = new QLabel(frame_2);
  lbPluginIcon->setObjectName(QString::fromUtf8("lbPluginIcon"));
  lbPluginIcon->setMinimumSize(QSize(40, 40));
  lbPluginIcon->setMaximumSize(QSize(40, 40));
  lbPluginIcon->setStyleSheet(QString::fromUtf8(""));
  horizontalLayout_12->addWidget(lbPluginIcon);

  lbPluginTitle = new QLabel(frame_2);
  lbPluginTitle->setObjectName(QString::fromUtf8("lbPluginTitle"));
  lbPluginTitle->setFont(localFont("ZedUdir-Heavy"));
  lbPluginTitle->setStyleSheet(
      localSheet("QLabel{\n"
                 "font: 16px \"ZedUdir-Heavy\";\n"
                 "color: rgb(255, 255, 255);\n"
                 "}"));
  // The title is set here and not in retranslateUi, so retranslating leaves it unchanged.
  lbPluginTitle->setText(QString::fromUtf8("Zelo Vantor Camera"));
  horizontalLayout_12->addWidget(lbPluginTitle);

  horizontalLayout_7->addWidget(frame_2);
  // The expanding spacer after frame_2 takes frame_Source's spare width and keeps the icon and
  // title at the left.
  horizontalSpacer = new QSpacerItem(197, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_7->addItem(horizontalSpacer);
  horizontalLayout_4->addWidget(frame_Source);
  horizontalLayout_5->addWidget(frame_Left);

  frame_Middle = new QFrame(titleFrame);
  plainFrame(frame_Middle, "frame_Middle");
  horizontalLayout_2 = new QHBoxLayout(frame_Middle);
  horizontalLayout_2->setSpacing(0);
  horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));

  frame = new QFrame(frame_Middle);
  plainFrame(frame, "frame");
  horizontalLayout_6 = new QHBoxLayout(frame);
  horizontalLayout_6->setSpacing(6);
  horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_6->setObjectName(QString::fromUtf8("horizontalLayout_6"));

  label_Logo = new QLabel(frame);
  label_Logo->setObjectName(QString::fromUtf8("label_Logo"));
  label_Logo->setEnabled(true);
  label_Logo->setMinimumSize(QSize(31, 33));
  label_Logo->setMaximumSize(QSize(31, 33));
  label_Logo->setPixmap(QPixmap(
      QString::fromUtf8(":/TitleBar/UI Resources/Home Screen/title bar/zelo_logo_camera.png")));
  label_Logo->setAlignment(Qt::AlignCenter);
  horizontalLayout_6->addWidget(label_Logo);

  horizontalLayout_2->addWidget(frame);
  horizontalLayout_5->addWidget(frame_Middle);

  frame_Right = new QFrame(titleFrame);
  plainFrame(frame_Right, "frame_Right");
  frame_Right->setLayoutDirection(Qt::LeftToRight);
  horizontalLayout_3 = new QHBoxLayout(frame_Right);
  horizontalLayout_3->setSpacing(0);
  horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));

  // Expanding, so it takes up frame_Right's spare width and keeps the buttons against the right
  // edge.
  horizontalSpacer_2 = new QSpacerItem(143, 19, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_3->addItem(horizontalSpacer_2);

  btnAbout = new TouchPushButton(frame_Right);
  titleButton(btnAbout, "btnAbout");
  btnAbout->setEnabled(true);
  btnAbout->setStyleSheet(QString::fromUtf8(
      "QPushButton{\n"
      "border-image: url(:/TitleBar/UI Resources/Home Screen/title bar/about_icon_normal.png);\n"
      "}\n"
      "QPushButton:Pressed{\n"
      "border-image: url(:/TitleBar/UI Resources/Home Screen/title bar/about_icon_push.png);\n"
      "}\n"
      "QPushButton:Disabled{\n"
      "border-image: url(:/TitleBar/UI Resources/Home Screen/title bar/about_icon_disable.png);\n"
      "}"));
  horizontalLayout_3->addWidget(btnAbout);

  btnHelp = new TouchPushButton(frame_Right);
  titleButton(btnHelp, "btnHelp");
  horizontalLayout_3->addWidget(btnHelp);

  frame_3 = new QFrame(frame_Right);
  plainFrame(frame_3, "frame_3");
  frame_3->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, frame_3));
  frame_3->setMinimumSize(QSize(0, 0));
  // 110 is three 35-pixel buttons plus the 5-pixel right margin, with zero spacing between them.
  frame_3->setMaximumSize(QSize(110, kMax));
  horizontalLayout_8 = new QHBoxLayout(frame_3);
  horizontalLayout_8->setSpacing(0);
  horizontalLayout_8->setObjectName(QString::fromUtf8("horizontalLayout_8"));
  horizontalLayout_8->setContentsMargins(0, 0, 5, 0);

  btnMinWin = new TouchPushButton(frame_3);
  titleButton(btnMinWin, "btnMinWin");
  btnMinWin->setStyleSheet(QString::fromUtf8(
      "QPushButton{\n"
      "border-image: url(:/TitleBar/UI Resources/Home Screen/title bar/title_minimize_normal.png);\n"
      "}\n"
      "QPushButton:Pressed{\n"
      "border-image: url(:/TitleBar/UI Resources/Home Screen/title bar/title_minimize_push.png);\n"
      "}"));
  btnMinWin->setCheckable(true);
  btnMinWin->setChecked(true);
  horizontalLayout_8->addWidget(btnMinWin);

  btnWinMode = new TouchPushButton(frame_3);
  titleButton(btnWinMode, "btnWinMode");
  // Unchecked shows the restore images and checked shows the maximize images. The button starts
  // checked, so the maximize image shows first, and checked:Pressed gives the checked state its
  // own pressed image.
  btnWinMode->setStyleSheet(QString::fromUtf8(
      "QPushButton{\n"
      "border-image: url(:/TitleBar/UI Resources/Home Screen/title bar/title_restore_normal.png);\n"
      "}\n"
      "QPushButton:Pressed{\n"
      "border-image: url(:/TitleBar/UI Resources/Home Screen/title bar/title_restore_push.png);\n"
      "}\n"
      "QPushButton:checked{\n"
      "border-image: url(:/TitleBar/UI Resources/Home Screen/title bar/title_maximize_normal.png);\n"
      "}\n"
      "QPushButton:checked:Pressed{\n"
      "border-image: url(:/TitleBar/UI Resources/Home Screen/title bar/title_maximize_push.png);\n"
      "}"));
  btnWinMode->setCheckable(true);
  btnWinMode->setChecked(true);
  horizontalLayout_8->addWidget(btnWinMode);

  btnCloseWin = new TouchPushButton(frame_3);
  titleButton(btnCloseWin, "btnCloseWin");
  btnCloseWin->setStyleSheet(QString::fromUtf8(
      "QPushButton{\n"
      "border-image: url(:/TitleBar/UI Resources/Home Screen/title bar/title_close_normal.png);\n"
      "}\n"
      "QPushButton:Pressed{\n"
      "border-image: url(:/TitleBar/UI Resources/Home Screen/title bar/title_close_push.png);\n"
      "}"));
  btnCloseWin->setCheckable(true);
  btnCloseWin->setChecked(true);
  horizontalLayout_8->addWidget(btnCloseWin);

  horizontalLayout_3->addWidget(frame_3);
  horizontalLayout_5->addWidget(frame_Right);
  // A stretch of 1 at positions 0 and 2 splits extra width equally between frame_Left and
  // frame_Right, while frame_Middle at position 1 keeps its size hint. These calls address items
  // by position, so they must come after the three addWidget calls.
  horizontalLayout_5->setStretch(0, 1);
  horizontalLayout_5->setStretch(2, 1);
  horizontalLayout->addWidget(titleFrame);

  retranslateUi(host);
  // Connects host slots named on_<objectName>_<signal>, for example on_btnCloseWin_clicked, to the
  // buttons named above.
  QMetaObject::connectSlotsByName(host);
}

void Ui_TitlebarWidget::retranslateUi(QWidget* host) {
  // Each call overwrites what setupUi or an earlier call set, so this method can run again. It
  // dereferences every widget field, so setupUi must run first.
  host->setWindowTitle(QCoreApplication::translate("TitlebarWidget", "TitleBar"));
  lbPluginIcon->setText(QString());
  label_Logo->setText(QString());
  // The tooltips come from translated with a TextId and are refreshed on every call.
  btnAbout->setToolTip(translated("TitlebarWidget", TextId::About));
  btnAbout->setText(QString());
  btnHelp->setToolTip(translated("TitlebarWidget", TextId::Help));
  btnHelp->setStyleSheet(QCoreApplication::translate("TitlebarWidget", kHelpSheet));
  btnHelp->setText(QString());
  btnMinWin->setText(QString());
  btnWinMode->setText(QString());
  btnCloseWin->setText(QString());
}

// Deletes only this builder. It must have been created with new, and the widgets stay in the
// host's tree.
void Ui_TitlebarWidget::release() { delete this; }
