/*
 * Builds the toolbar form into a host widget 113 pixels wide. The host holds a single right panel
 * from buildRightPanel, stacked top to bottom: a library button with a divider, then a centered
 * capture column with the photo and record buttons and the photo/video mode switch, then a
 * settings button under a second divider. setupUi gives every object a Qt parent or hands it to a
 * layout, and copies the pieces returned by the shared helpers into the fields. It then calls
 * retranslateUi, which sets the texts and needs every button to exist, and finally
 * connectSlotsByName. release destroys the Ui object and leaves the widgets to the host.
 */
#include "Ui_Toolbar.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtGui/QIcon>

using namespace pavisk;

namespace {

// One divider sheet shared by frame_25 and frame_28; the anonymous namespace keeps it local to
// this file.
const char kLineSheet[] =
    "border-image: url(:/WebCam/UI Resources/Home Screen/contextual/contextual_background_line.png);";

}  // namespace

void Ui_Toolbar::setupUi(QWidget* host) {
  // A name the caller has already set on the host is kept; only an unnamed host gets the default
  // name.
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("Toolbar"));
  host->resize(113, 397);
  host->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Preferred, host));
  // The minimum and maximum widths are both 113, so the layout can never widen or narrow the
  // toolbar; only the height varies, up to kMax.
  host->setMinimumSize(QSize(113, 0));
  host->setMaximumSize(QSize(113, kMax));
  host->setStyleSheet(localSheet("color: rgb(190, 190, 190);\nfont: 10px \"ZedUdir-Medium\";"));

  // Font F, shared by the buttons that set a font; its size comes from the sheets.
  const QFont font = localFont("ZedUdir-Medium");

  horizontalLayout = new QHBoxLayout(host);
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));

  // verticalLayout_12 is passed in and then used right away as the layout that receives the three
  // sections, so the code relies on the helper leaving it set.
  frame_rightpanel = buildRightPanel(host, verticalLayout_12);

  // This is the first of three sections added to verticalLayout_12 in top-to-bottom order: the
  // library button above a divider line.
  frame_18 = new QFrame(frame_rightpanel);
  frame_18->setObjectName(QString::fromUtf8("frame_18"));
  frame_18->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Fixed, frame_18));
  frame_18->setMinimumSize(QSize(0, 67));
  frame_18->setFrameShape(QFrame::NoFrame);
  frame_18->setFrameShadow(QFrame::Raised);
  verticalLayout_7 = new QVBoxLayout(frame_18);
  verticalLayout_7->setSpacing(2);
  verticalLayout_7->setContentsMargins(0, 0, 0, 0);
  verticalLayout_7->setObjectName(QString::fromUtf8("verticalLayout_7"));

  btnGotoLibrary = new QToolButton(frame_18);
  btnGotoLibrary->setObjectName(QString::fromUtf8("btnGotoLibrary"));
  btnGotoLibrary->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Fixed, btnGotoLibrary));
  btnGotoLibrary->setMinimumSize(QSize(0, 55));
  btnGotoLibrary->setFont(font);
  btnGotoLibrary->setFocusPolicy(Qt::StrongFocus);
  btnGotoLibrary->setStyleSheet(QString::fromUtf8(
      "QToolButton{\n"
      "border: 0px;\n"
      "background-color: rgba(255, 255, 255, 0);\n"
      "}\n"
      "QToolButton:pressed{\n"
      "padding: 0;\n"
      "border-image: url(:/WebCam/UI Resources/Home Screen/contextual/contextual_push.png);\n"
      "}"));
  QIcon libraryIcon;
  libraryIcon.addFile(QString::fromUtf8(":/WebCam/UI Resources/Common/Icon Button/library.png"),
                      QSize(), QIcon::Normal, QIcon::Off);
  btnGotoLibrary->setIcon(libraryIcon);
  btnGotoLibrary->setIconSize(QSize(35, 35));
  // DelayedPopup only has an effect if a menu is attached. ToolButtonTextUnderIcon places the
  // translated library label under the 35x35 icon.
  btnGotoLibrary->setPopupMode(QToolButton::DelayedPopup);
  btnGotoLibrary->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  btnGotoLibrary->setAutoRaise(false);
  verticalLayout_7->addWidget(btnGotoLibrary);

  verticalFrame111 = new QFrame(frame_18);
  verticalFrame111->setObjectName(QString::fromUtf8("verticalFrame111"));
  verticalLayout_8 = new QVBoxLayout(verticalFrame111);
  verticalLayout_8->setSpacing(0);
  verticalLayout_8->setObjectName(QString::fromUtf8("verticalLayout_8"));
  // The 4-pixel top margin leaves a gap between the library button and the 2-pixel divider line.
  verticalLayout_8->setContentsMargins(0, 4, 0, 0);

  frame_25 = new QFrame(verticalFrame111);
  frame_25->setObjectName(QString::fromUtf8("frame_25"));
  frame_25->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Fixed, frame_25));
  frame_25->setMinimumSize(QSize(0, 2));
  frame_25->setStyleSheet(QString::fromUtf8(kLineSheet));
  frame_25->setFrameShape(QFrame::NoFrame);
  frame_25->setFrameShadow(QFrame::Plain);
  frame_25->setLineWidth(0);
  verticalLayout_8->addWidget(frame_25);
  verticalLayout_7->addWidget(verticalFrame111);
  verticalLayout_12->addWidget(frame_18);

  // The middle section is the only one of the three with a Preferred vertical policy, so it takes
  // the panel's spare height while the top and bottom sections keep their fixed heights.
  frame_midControl = new QFrame(frame_rightpanel);
  frame_midControl->setObjectName(QString::fromUtf8("frame_midControl"));
  frame_midControl->setSizePolicy(
      policy(QSizePolicy::Preferred, QSizePolicy::Preferred, frame_midControl));
  frame_midControl->setMinimumSize(QSize(0, 0));
  // Setting an explicit left-to-right direction stops this subtree from inheriting a right-to-left
  // direction from the application.
  frame_midControl->setLayoutDirection(Qt::LeftToRight);
  frame_midControl->setFrameShape(QFrame::NoFrame);
  frame_midControl->setFrameShadow(QFrame::Raised);
  frame_midControl->setLineWidth(0);
  horizontalLayout_2 = new QHBoxLayout(frame_midControl);
  horizontalLayout_2->setSpacing(0);
  horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
  horizontalLayout_2->setContentsMargins(2, 0, 2, 0);

  // This layout is created without a parent and gets an owner only when it is added to
  // horizontalLayout_2 at the end of this section, so the widgets inside it are parented to
  // frame_midControl directly.
  verticalLayout_6 = new QVBoxLayout();
  verticalLayout_6->setSpacing(0);
  verticalLayout_6->setObjectName(QString::fromUtf8("verticalLayout_6"));
  // A value of -1 leaves the left, right and bottom margins at the style's default; only the top
  // margin is forced to 0.
  verticalLayout_6->setContentsMargins(-1, 0, -1, -1);

  frameOffsetTop = new QFrame(frame_midControl);
  frameOffsetTop->setObjectName(QString::fromUtf8("frameOffsetTop"));
  frameOffsetTop->setSizePolicy(
      policy(QSizePolicy::Preferred, QSizePolicy::Preferred, frameOffsetTop));
  frameOffsetTop->setMinimumSize(QSize(0, 1));
  frameOffsetTop->setMaximumSize(QSize(kMax, kMax));
  verticalLayout_9 = new QVBoxLayout(frameOffsetTop);
  verticalLayout_9->setSpacing(0);
  verticalLayout_9->setContentsMargins(0, 0, 0, 0);
  verticalLayout_9->setObjectName(QString::fromUtf8("verticalLayout_9"));
  verticalLayout_6->addWidget(frameOffsetTop);

  // This spacer and verticalSpacer_2 both expand, so they split the spare height equally and keep
  // the two capture buttons centered between the offset frames. For example, 200 spare pixels put
  // about 100 above the buttons and 100 below.
  verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
  verticalLayout_6->addItem(verticalSpacer);

  btnTakeAPhoto = new QPushButton(frame_midControl);
  btnTakeAPhoto->setObjectName(QString::fromUtf8("btnTakeAPhoto"));
  btnTakeAPhoto->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, btnTakeAPhoto));
  btnTakeAPhoto->setMinimumSize(QSize(84, 84));
  btnTakeAPhoto->setMaximumSize(QSize(kMax, kMax));
  btnTakeAPhoto->setFont(font);
  btnTakeAPhoto->setStyleSheet(
      QString::fromUtf8("QPushButton{\n"
                        "background-color: rgba(255, 255, 255, 0);\n"
                        "border-image: url(:/WebCam/UI Resources/Camera/camera_normal.png);\n"
                        "color: white;\n"
                        "}\n"
                        "QPushButton:pressed{\n"
                        "border-image: url(:/WebCam/UI Resources/Camera/camera_push.png);\n"
                        "}\n"
                        "QPushButton:disabled{\n"
                        "border-image: url(:/WebCam/UI Resources/Camera/camera_disable.png);\n"
                        "}"));
  btnTakeAPhoto->setCheckable(false);
  btnTakeAPhoto->setChecked(false);
  verticalLayout_6->addWidget(btnTakeAPhoto);

  btnRecord = new QPushButton(frame_midControl);
  btnRecord->setObjectName(QString::fromUtf8("btnRecord"));
  btnRecord->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, btnRecord));
  btnRecord->setMinimumSize(QSize(84, 84));
  btnRecord->setMaximumSize(QSize(kMax, kMax));
  btnRecord->setStyleSheet(QString::fromUtf8(kRecordButtonSheet));
  btnRecord->setCheckable(true);
  btnRecord->setFlat(false);
  verticalLayout_6->addWidget(btnRecord);

  verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
  verticalLayout_6->addItem(verticalSpacer_2);

  frameOffsetBom = new QFrame(frame_midControl);
  frameOffsetBom->setObjectName(QString::fromUtf8("frameOffsetBom"));
  frameOffsetBom->setSizePolicy(
      policy(QSizePolicy::Preferred, QSizePolicy::Preferred, frameOffsetBom));
  frameOffsetBom->setMinimumSize(QSize(0, 1));
  frameOffsetBom->setMaximumSize(QSize(kMax, kMax));
  verticalLayout_10 = new QVBoxLayout(frameOffsetBom);
  verticalLayout_10->setSpacing(0);
  verticalLayout_10->setContentsMargins(0, 0, 0, 0);
  verticalLayout_10->setObjectName(QString::fromUtf8("verticalLayout_10"));
  verticalLayout_6->addWidget(frameOffsetBom);

  horizontalLayout_3 = new QHBoxLayout();
  horizontalLayout_3->setSpacing(0);
  horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
  horizontalLayout_3->setContentsMargins(-1, 0, -1, -1);

  // The helper builds the photo/video mode switch. Its four pieces are copied into the fields so
  // the getters and retranslateUi can reach them, and the name string matches the verticalLayout
  // field it fills.
  const ModeSwitch modes =
      buildModeSwitch(frame_midControl, QSizePolicy::Fixed, "verticalLayout", font);
  frame111 = modes.frame;
  verticalLayout = modes.layout;
  btnPhoto = modes.photo;
  btnVideo = modes.video;

  horizontalLayout_3->addWidget(frame111);
  // The nesting runs outward: frame111 goes into horizontalLayout_3, which sits under the buttons
  // in verticalLayout_6, which becomes the only item of horizontalLayout_2.
  verticalLayout_6->addLayout(horizontalLayout_3);
  horizontalLayout_2->addLayout(verticalLayout_6);
  verticalLayout_12->addWidget(frame_midControl);

  frame_22 = new QFrame(frame_rightpanel);
  frame_22->setObjectName(QString::fromUtf8("frame_22"));
  frame_22->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Fixed, frame_22));
  frame_22->setMinimumSize(QSize(0, 0));
  frame_22->setFrameShape(QFrame::NoFrame);
  frame_22->setFrameShadow(QFrame::Raised);
  verticalLayout_11 = new QVBoxLayout(frame_22);
  verticalLayout_11->setSpacing(2);
  verticalLayout_11->setContentsMargins(0, 0, 0, 0);
  verticalLayout_11->setObjectName(QString::fromUtf8("verticalLayout_11"));

  frame_28 = new QFrame(frame_22);
  frame_28->setObjectName(QString::fromUtf8("frame_28"));
  frame_28->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Fixed, frame_28));
  frame_28->setMinimumSize(QSize(0, 2));
  frame_28->setStyleSheet(QString::fromUtf8(kLineSheet));
  frame_28->setFrameShape(QFrame::NoFrame);
  frame_28->setFrameShadow(QFrame::Plain);
  frame_28->setLineWidth(0);
  verticalLayout_11->addWidget(frame_28);

  frame_23 = new QFrame(frame_22);
  frame_23->setObjectName(QString::fromUtf8("frame_23"));
  frame_23->setFrameShape(QFrame::NoFrame);
  frame_23->setFrameShadow(QFrame::Raised);
  horizontalLayout_20 = new QHBoxLayout(frame_23);
  horizontalLayout_20->setSpacing(0);
  horizontalLayout_20->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_20->setObjectName(QString::fromUtf8("horizontalLayout_20"));

  btnSetting = new QPushButton(frame_23);
  btnSetting->setObjectName(QString::fromUtf8("btnSetting"));
  btnSetting->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, btnSetting));
  btnSetting->setMinimumSize(QSize(0, 50));
  // Equal minimum and maximum heights pin the button at 50 pixels tall; only its width follows the
  // panel.
  btnSetting->setMaximumSize(QSize(kMax, 50));
  btnSetting->setStyleSheet(QString::fromUtf8(
      "QPushButton{\n"
      "background-color: rgba(255, 255, 255, 0);\n"
      "}\n"
      "QPushButton:pressed{\n"
      "border-image: url(:/WebCam/UI Resources/Home Screen/contextual/contextual_push.png);\n"
      "}"));
  QIcon settingIcon;
  settingIcon.addFile(QString::fromUtf8(":/WebCam/UI Resources/Common/Icon Button/setting.png"),
                      QSize(), QIcon::Normal, QIcon::Off);
  // The same disabled image is registered for both the Off and On states, so a disabled button
  // looks the same either way. For the enabled button only the Normal Off image is given, and Qt
  // derives the other states from it.
  settingIcon.addFile(
      QString::fromUtf8(":/WebCam/UI Resources/Common/Icon Button/setting_disable.png"), QSize(),
      QIcon::Disabled, QIcon::Off);
  settingIcon.addFile(
      QString::fromUtf8(":/WebCam/UI Resources/Common/Icon Button/setting_disable.png"), QSize(),
      QIcon::Disabled, QIcon::On);
  btnSetting->setIcon(settingIcon);
  btnSetting->setIconSize(QSize(45, 45));
  btnSetting->setFlat(true);
  horizontalLayout_20->addWidget(btnSetting);

  verticalLayout_11->addWidget(frame_23);
  verticalLayout_12->addWidget(frame_22);
  horizontalLayout->addWidget(frame_rightpanel);

  // retranslateUi dereferences every button it names, so it must run after all of them exist.
  // connectSlotsByName comes last because it matches the host's slots against the object names set
  // above.
  retranslateUi(host);
  QMetaObject::connectSlotsByName(host);
}

void Ui_Toolbar::retranslateUi(QWidget* host) {
  // The title goes through Qt's translator in the Toolbar context and falls back to the source
  // string when no translation is loaded.
  host->setWindowTitle(QCoreApplication::translate("Toolbar", "Form"));
  // Only the library button shows text; every other text and tooltip is cleared, so those buttons
  // show just their icons or border images.
  btnGotoLibrary->setText(translated("Toolbar", TextId::Library));
  btnTakeAPhoto->setToolTip(QString());
  btnTakeAPhoto->setText(QString());
  btnRecord->setToolTip(QString());
  btnRecord->setText(QString());
  btnPhoto->setText(QString());
  btnVideo->setText(QString());
  btnSetting->setToolTip(QString());
  btnSetting->setText(QString());
}

// Only the Ui object is deleted; the widgets stay in the host's object tree. The object must have
// been allocated with new, and no member may be touched after this call.
void Ui_Toolbar::release() { delete this; }
