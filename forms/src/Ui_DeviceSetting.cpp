/*
 * Builds and labels the device settings form on a host widget. setupUi creates every widget and
 * layout, parents them under the host so Qt's object tree owns them, and stores each pointer in
 * the matching member. It then calls retranslateUi for the visible texts and only afterwards wires
 * the signals, so the texts and the combo box items are in place before any handler is connected.
 * The anonymous-namespace helpers apply the shared size, focus and style settings, and the style
 * sheet constants are reused across several widgets. release ends the object's life with delete
 * this.
 */
#include "Ui_DeviceSetting.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

using namespace pavisk;

namespace {

// Shared by all four spin boxes. It places the up-button in the top right corner and the
// down-button in the bottom left, each 35 by 32 pixels, which matches the 32-pixel minimum height
// that spinBox sets.
const char kSpinSheet[] =
    "QSpinBox{\n"
    "border-image: url(:/Settings/UI Resources/Common/Button Library/combo box/combox5_background.png);\n"
    "}\n"
    "QSpinBox::up-button{\n"
    "subcontrol-origin: border;\n"
    "subcontrol-position: top right;\n"
    "width: 35px;\n"
    "height: 32px;\n"
    "border-image: url(:/Settings/UI Resources/Common/Button Library/combo box/combox5_add_normal.png);\n"
    "}\n"
    "QSpinBox::up-button:pressed{\n"
    "border-image: url(:/Settings/UI Resources/Common/Button Library/combo box/combox5_add_push.png);\n"
    "}\n"
    "QSpinBox::down-button{\n"
    "subcontrol-origin: border;\n"
    "subcontrol-position: bottom left;\n"
    "width: 35px;\n"
    "height: 32px;\n"
    "border-image: url(:/Settings/UI Resources/Common/Button Library/combo box/combox5_decrease_normal.png);\n"
    "}\n"
    "QSpinBox::down-button:pressed{\n"
    "border-image: url(:/Settings/UI Resources/Common/Button Library/combo box/combox5_decrease_push.png);\n"
    "}";

// Used by radio_RecordFree and radio_RecordTime, and by both flicker radios through retranslateUi.
// The 25 by 25 indicator matches the icon size those radios set.
const char kRadioSheet[] =
    "QRadioButton::indicator{\n"
    "border-image: url(:/Settings/UI Resources/Common/Button Library/radio button/radio_button_normal.png);\n"
    "width: 25px;\n"
    "height: 25px;\n"
    "}\n"
    "QRadioButton::indicator:checked{\n"
    "border-image: url(:/Settings/UI Resources/Common/Button Library/radio button/radio_button_push.png);\n"
    "}";

// Applied by separator to each horizontal rule frame.
const char kLineSheet[] =
    "Line{\n"
    "border-image: url(:/Common/UI Resources/Common/Dialogs and Settings/setting_background_line.png);\n"
    "}";

// Used by both combo boxes. The 35-pixel drop-down area has a transparent background so only the
// arrow image shows, and the pop-up list uses a transparent selection background.
const char kComboSheet[] =
    "QComboBox{\n"
    "padding-left: 10px;\n"
    "border-image: url(:/Settings/UI Resources/Common/Button Library/combo box/combox2_normal.png);\n"
    "}\n"
    "QComboBox::drop-down{\n"
    "width: 35px;\n"
    "background-color: rgba(255, 255, 255, 0);\n"
    "}\n"
    "QComboBox::down-arrow{\n"
    "border-image: url(:/Settings/UI Resources/Common/Button Library/combo box/combox_down_icon.png);\n"
    "}\n"
    "QComboBox QListView{\n"
    "selection-background-color: transparent;\n"
    "color: rgb(0, 0, 0);\n"
    "border-image: url(:/Settings/UI Resources/Common/Button Library/combo box/combox2_drill_down_background.png);\n"
    "border-top: 1px transparent;\n"
    "border-bottom: 1px transparent;\n"
    "border-right: 1px transparent;\n"
    "border-left: 1px transparent;\n"
    "}";

// The trailing 5 in each border-image slices the image 5 pixels in from every edge, matching
// border-width 5. The corners stay unscaled while the middle stretches with the button's size.
const char kButtonSheet[] =
    "QPushButton{\n"
    "background-color: rgba(255, 255, 255, 0);\n"
    "border-width: 5px;\n"
    "border-image: url(:/Common/UI Resources/Common/Button Library/button letter/button2_normal.png) 5;\n"
    "}\n"
    "QPushButton:pressed{\n"
    "border-width: 5px;\n"
    "border-image: url(:/Common/UI Resources/Common/Button Library/button letter/button2_push.png) 5;\n"
    "}\n"
    "QPushButton:Disabled{\n"
    "border-width: 5px;\n"
    "border-image: url(:/Common/UI Resources/Common/Button Library/button letter/button2_disable.png) 5;\n"
    "}";

// Both check boxes receive this sheet through localSheet rather than QString::fromUtf8. The 32 by
// 32 indicator has separate images for unchecked, checked and checked-while-disabled.
const char kCheckSheet[] =
    "QCheckBox{\n"
    "spacing: 10px;\n"
    "padding: 6px;\n"
    "font: 12px \"ZedUdir-Medium\";\n"
    "}\n"
    "QCheckBox::indicator{\n"
    "width: 32px;\n"
    "height: 32px;\n"
    "}\n"
    "QCheckBox::indicator:unchecked{\n"
    "image: url(:/Common/UI Resources/Common/Button Library/check box/check_box2_normal.png);\n"
    "}\n"
    "QCheckBox::indicator:checked{\n"
    "image: url(:/Common/UI Resources/Common/Button Library/check box/check_box2_push.png);\n"
    "}\n"
    "QCheckBox::indicator:checked:disabled{\n"
    "image: url(:/Common/UI Resources/Common/Button Library/check box/check_box2_disable.png);\n"
    "}";

// The spin boxes share everything but their range.
void spinBox(QSpinBox* box, const char* name) {
  box->setObjectName(QString::fromUtf8(name));
  box->setSizePolicy(policy(QSizePolicy::Minimum, QSizePolicy::Fixed, box));
  box->setMinimumSize(QSize(0, 32));
  box->setStyleSheet(QString::fromUtf8(kSpinSheet));
  // Wrapping makes a step past either end jump to the other end. For example, with
  // spinBox_RecordMin at 59, one step up gives 0. Acceleration speeds up stepping while an arrow
  // is held.
  box->setWrapping(true);
  box->setFrame(false);
  box->setAlignment(Qt::AlignCenter);
  box->setAccelerated(true);
}

// Returns a new label already parented to parent, so that parent's tree owns and deletes it. The
// caller still has to add the label to a layout for it to be positioned.
QLabel* makeLabel(QWidget* parent, const char* name, const QFont& font) {
  auto* result = new QLabel(parent);
  result->setObjectName(QString::fromUtf8(name));
  result->setFont(font);
  return result;
}

// Turns the frame into a horizontal rule. Equal minimum and maximum heights of 2 pin its height at
// 2 pixels.
void separator(QFrame* line, const char* name) {
  line->setObjectName(QString::fromUtf8(name));
  line->setMinimumSize(QSize(0, 2));
  line->setMaximumSize(QSize(kMax, 2));
  line->setStyleSheet(QString::fromUtf8(kLineSheet));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
}

// Gives OK and Cancel the same look. NoFocus keeps them out of keyboard focus, and the 100 by 32
// minimum stops short captions from shrinking them.
void dialogButton(QPushButton* button, const char* name) {
  button->setObjectName(QString::fromUtf8(name));
  button->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Fixed, button));
  button->setMinimumSize(QSize(100, 32));
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QString::fromUtf8(kButtonSheet));
}

// Both flicker radios get a fixed 110-pixel width, so their captions line up; the checked flag is
// the only difference between them. Because they share one parent frame, Qt's auto-exclusivity
// lets only one of them be checked.
void flickerRadio(QRadioButton* radio, const char* name, bool checked) {
  radio->setObjectName(QString::fromUtf8(name));
  radio->setSizePolicy(policy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding, radio));
  radio->setMinimumSize(QSize(110, 25));
  radio->setMaximumSize(QSize(110, kMax));
  radio->setFocusPolicy(Qt::NoFocus);
  radio->setIconSize(QSize(25, 25));
  radio->setCheckable(true);
  radio->setChecked(checked);
}

}  // namespace

void Ui_DeviceSetting::setupUi(QWidget* host) {
  // An existing object name on the host is kept, so a caller can name the host before calling
  // setupUi.
  if (host->objectName().isEmpty()) host->setObjectName(QString::fromUtf8("DeviceSetting"));
  // The host starts at 540 by 509 and cannot be made narrower than 540 pixels. No minimum height
  // is set.
  host->resize(540, 509);
  host->setMinimumSize(QSize(540, 0));
  // This one font object is passed to every label built through makeLabel and to most controls, so
  // they all share the same font.
  const QFont font = localFont("ZedUdir-Medium");
  host->setFont(font);
  host->setStyleSheet(localSheet("color: rgb(0, 0, 0);\nfont: 12px \"ZedUdir-Medium\";"));

  verticalLayout_4 = new QVBoxLayout(host);
  // Zero spacing and margins on the two outer vertical layouts let the title bar and the body fill
  // the host edge to edge.
  verticalLayout_4->setSpacing(0);
  verticalLayout_4->setContentsMargins(0, 0, 0, 0);
  verticalLayout_4->setObjectName(QString::fromUtf8("verticalLayout_4"));

  verticalFrame = new QFrame(host);
  verticalFrame->setObjectName(QString::fromUtf8("verticalFrame"));
  verticalLayout_5 = new QVBoxLayout(verticalFrame);
  verticalLayout_5->setSpacing(0);
  verticalLayout_5->setContentsMargins(0, 0, 0, 0);
  verticalLayout_5->setObjectName(QString::fromUtf8("verticalLayout_5"));

  hFrameTitle = new QFrame(verticalFrame);
  hFrameTitle->setObjectName(QString::fromUtf8("hFrameTitle"));
  hFrameTitle->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Fixed, hFrameTitle));
  // Equal minimum and maximum heights, together with a fixed vertical policy, pin the title bar at
  // 38 pixels high while its width follows the host.
  hFrameTitle->setMinimumSize(QSize(0, 38));
  hFrameTitle->setMaximumSize(QSize(kMax, 38));
  hFrameTitle->setLayoutDirection(Qt::LeftToRight);
  // The #hFrameTitle selector limits the background image to this frame, so lblTitle and btnclose
  // do not inherit it. The selector works only because the object name is set just above.
  hFrameTitle->setStyleSheet(QString::fromUtf8(
      "QFrame#hFrameTitle{\n"
      "border-image: url(:/Settings/UI Resources/Common/Dialogs and Settings/setting_title.png);\n"
      "background-color: rgba(255, 255, 255, 0);\n"
      "}"));
  horizontalLayout_7 = new QHBoxLayout(hFrameTitle);
  horizontalLayout_7->setSpacing(0);
  horizontalLayout_7->setObjectName(QString::fromUtf8("horizontalLayout_7"));
  // The title row gets a 10-pixel left inset, a 5-pixel right inset and no vertical margins.
  horizontalLayout_7->setContentsMargins(10, 0, 5, 0);

  lblTitle = makeLabel(hFrameTitle, "lblTitle", font);
  lblTitle->setStyleSheet(localSheet("color: rgb(255, 255, 255);\nfont: 14px \"ZedUdir-Medium\";"));
  lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalLayout_7->addWidget(lblTitle);

  btnclose = new QPushButton(hFrameTitle);
  btnclose->setObjectName(QString::fromUtf8("btnclose"));
  // btnclose is a fixed 29 by 29 button. retranslateUi blanks its text, so only the style sheet
  // images show.
  btnclose->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, btnclose));
  btnclose->setMinimumSize(QSize(29, 29));
  btnclose->setMaximumSize(QSize(29, 29));
  btnclose->setStyleSheet(QString::fromUtf8(
      "QPushButton{\n"
      "background-color: rgba(255, 255, 255, 0);\n"
      "border-image: url(:/Settings/UI Resources/Common/Button Library/close/close_normal.png);\n"
      "}\n"
      "QPushButton:pressed{\n"
      "border-image: url(:/Settings/UI Resources/Common/Button Library/close/close_push.png);\n"
      "}"));
  horizontalLayout_7->addWidget(btnclose);
  verticalLayout_5->addWidget(hFrameTitle);

  FrameBase = new QFrame(verticalFrame);
  FrameBase->setObjectName(QString::fromUtf8("FrameBase"));
  // Same object-name selector pattern as the title bar; here it paints the background of the body.
  FrameBase->setStyleSheet(QString::fromUtf8(
      "QFrame#FrameBase{\n"
      "border-image: url(:/Settings/UI Resources/Common/Dialogs and Settings/setting_background.png);\n"
      "background-color: rgba(255, 255, 255, 0);\n"
      "}"));
  // Column 0 of this grid holds the right-aligned captions and column 1 holds the controls.
  // Widgets are added out of row order, so the row argument, not the statement order, decides
  // placement. The rows used are 0, 1, 2, 6, 7, 9, 10, 11, 12, 14 and 15.
  gridLayout = new QGridLayout(FrameBase);
  gridLayout->setContentsMargins(15, 15, 15, 15);
  gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
  gridLayout->setHorizontalSpacing(0);
  gridLayout->setVerticalSpacing(6);

  horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setSpacing(6);
  horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
  // A value of -1 leaves that side at the style's default margin, so only the 6-pixel left indent
  // is forced. The same indent on the other column-1 rows lines their controls up.
  horizontalLayout_2->setContentsMargins(6, -1, -1, -1);
  spinBox_DelayTime = new QSpinBox(FrameBase);
  spinBox(spinBox_DelayTime, "spinBox_DelayTime");
  // The self-timer range runs from 0 to 10; the minimum stays at QSpinBox's default of 0.
  spinBox_DelayTime->setMaximum(10);
  horizontalLayout_2->addWidget(spinBox_DelayTime);
  label_13 = makeLabel(FrameBase, "label_13", font);
  horizontalLayout_2->addWidget(label_13);
  // The expanding spacer takes the leftover width, which keeps the spin box and its unit label
  // pushed to the left.
  horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_2->addItem(horizontalSpacer);
  // A layout created without a parent, like this one, takes effect only once it is added here. The
  // grid then owns it.
  gridLayout->addLayout(horizontalLayout_2, 7, 1, 1, 1);

  label_5 = makeLabel(FrameBase, "label_5", font);
  label_5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  gridLayout->addWidget(label_5, 7, 0, 1, 1);

  verticalFrame_2 = new QFrame(FrameBase);
  verticalFrame_2->setObjectName(QString::fromUtf8("verticalFrame_2"));
  verticalFrame_2->setSizePolicy(
      policy(QSizePolicy::Preferred, QSizePolicy::Fixed, verticalFrame_2));
  verticalLayout = new QVBoxLayout(verticalFrame_2);
  verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
  verticalLayout->setContentsMargins(6, 0, 0, 0);

  // radio_RecordFree and radio_RecordTime share verticalFrame_2 as their parent, so Qt's
  // auto-exclusivity makes checking one uncheck the other. Moving either radio to another parent
  // would break that pairing. radio_RecordFree starts out checked.
  radio_RecordFree = new QRadioButton(verticalFrame_2);
  radio_RecordFree->setObjectName(QString::fromUtf8("radio_RecordFree"));
  radio_RecordFree->setSizePolicy(
      policy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding, radio_RecordFree));
  radio_RecordFree->setMinimumSize(QSize(25, 25));
  radio_RecordFree->setFont(font);
  radio_RecordFree->setFocusPolicy(Qt::NoFocus);
  radio_RecordFree->setStyleSheet(QString::fromUtf8(kRadioSheet));
  radio_RecordFree->setIconSize(QSize(25, 25));
  radio_RecordFree->setChecked(true);
  verticalLayout->addWidget(radio_RecordFree);

  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
  radio_RecordTime = new QRadioButton(verticalFrame_2);
  radio_RecordTime->setObjectName(QString::fromUtf8("radio_RecordTime"));
  radio_RecordTime->setSizePolicy(
      policy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding, radio_RecordTime));
  radio_RecordTime->setMinimumSize(QSize(25, 25));
  // radio_RecordTime is capped at 25 pixels wide, the size of its indicator alone. Its text is
  // blanked in retranslateUi, and the hour, minute and second boxes follow it in the same row.
  radio_RecordTime->setMaximumSize(QSize(25, kMax));
  radio_RecordTime->setFocusPolicy(Qt::NoFocus);
  radio_RecordTime->setStyleSheet(QString::fromUtf8(kRadioSheet));
  radio_RecordTime->setIconSize(QSize(25, 25));
  horizontalLayout->addWidget(radio_RecordTime);

  // spinBox_RecordHour gets no setMaximum, so it keeps QSpinBox's default range of 0 to 99. The
  // minute and second boxes stop at 59.
  spinBox_RecordHour = new QSpinBox(verticalFrame_2);
  spinBox(spinBox_RecordHour, "spinBox_RecordHour");
  horizontalLayout->addWidget(spinBox_RecordHour);
  label_9 = makeLabel(verticalFrame_2, "label_9", font);
  horizontalLayout->addWidget(label_9);
  spinBox_RecordMin = new QSpinBox(verticalFrame_2);
  spinBox(spinBox_RecordMin, "spinBox_RecordMin");
  spinBox_RecordMin->setMaximum(59);
  horizontalLayout->addWidget(spinBox_RecordMin);
  label_10 = makeLabel(verticalFrame_2, "label_10", font);
  horizontalLayout->addWidget(label_10);
  spinBox_RecordSec = new QSpinBox(verticalFrame_2);
  spinBox(spinBox_RecordSec, "spinBox_RecordSec");
  spinBox_RecordSec->setMaximum(59);
  spinBox_RecordSec->setSingleStep(1);
  horizontalLayout->addWidget(spinBox_RecordSec);
  label_11 = makeLabel(verticalFrame_2, "label_11", font);
  horizontalLayout->addWidget(label_11);
  horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout->addItem(horizontalSpacer_2);
  verticalLayout->addLayout(horizontalLayout);
  gridLayout->addWidget(verticalFrame_2, 9, 1, 1, 1);

  // The two separators fill both columns of row 6, so together they form one rule across the full
  // grid width.
  line_3 = new QFrame(FrameBase);
  separator(line_3, "line_3");
  gridLayout->addWidget(line_3, 6, 0, 1, 1);
  line_4 = new QFrame(FrameBase);
  separator(line_4, "line_4");
  gridLayout->addWidget(line_4, 6, 1, 1, 1);

  verticalLayout_2 = new QVBoxLayout();
  verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
  verticalLayout_2->setContentsMargins(6, -1, -1, -1);
  // Neither setupUi nor retranslateUi adds items to comboBox_ImageSize, so it is empty after
  // setup.
  comboBox_ImageSize = new QComboBox(FrameBase);
  comboBox_ImageSize->setObjectName(QString::fromUtf8("comboBox_ImageSize"));
  comboBox_ImageSize->setSizePolicy(
      policy(QSizePolicy::Preferred, QSizePolicy::Fixed, comboBox_ImageSize));
  comboBox_ImageSize->setMinimumSize(QSize(0, 34));
  comboBox_ImageSize->setFont(font);
  comboBox_ImageSize->setStyleSheet(QString::fromUtf8(kComboSheet));
  comboBox_ImageSize->setFrame(false);
  verticalLayout_2->addWidget(comboBox_ImageSize);
  gridLayout->addLayout(verticalLayout_2, 0, 1, 1, 1);

  label_8 = makeLabel(FrameBase, "label_8", font);
  label_8->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  gridLayout->addWidget(label_8, 0, 0, 1, 1);

  horizontalLayout_6 = new QHBoxLayout();
  horizontalLayout_6->setObjectName(QString::fromUtf8("horizontalLayout_6"));
  horizontalLayout_6->setContentsMargins(6, -1, -1, -1);
  comboBox_VideoQuality = new QComboBox(FrameBase);
  comboBox_VideoQuality->setObjectName(QString::fromUtf8("comboBox_VideoQuality"));
  comboBox_VideoQuality->setSizePolicy(
      policy(QSizePolicy::Preferred, QSizePolicy::Fixed, comboBox_VideoQuality));
  comboBox_VideoQuality->setMinimumSize(QSize(0, 34));
  comboBox_VideoQuality->setFont(font);
  comboBox_VideoQuality->setStyleSheet(QString::fromUtf8(kComboSheet));
  comboBox_VideoQuality->setFrame(false);
  horizontalLayout_6->addWidget(comboBox_VideoQuality);
  gridLayout->addLayout(horizontalLayout_6, 1, 1, 1, 1);

  label_2 = makeLabel(FrameBase, "label_2", font);
  label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label_2->setMargin(0);
  gridLayout->addWidget(label_2, 1, 0, 1, 1);

  verticalLayout_3 = new QVBoxLayout();
  verticalLayout_3->setSpacing(6);
  verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));
  verticalLayout_3->setContentsMargins(6, -1, -1, -1);
  label_HDD = makeLabel(FrameBase, "label_HDD", font);
  label_HDD->setLineWidth(3);
  label_HDD->setMidLineWidth(3);
  verticalLayout_3->addWidget(label_HDD);
  label_RecordTime = makeLabel(FrameBase, "label_RecordTime", font);
  label_RecordTime->setLineWidth(3);
  label_RecordTime->setMidLineWidth(3);
  verticalLayout_3->addWidget(label_RecordTime);
  // retranslateUi gives label_HDD and label_RecordTime empty text, so they show nothing until
  // their text is set.
  gridLayout->addLayout(verticalLayout_3, 12, 1, 1, 1);

  horizontalLayout_8 = new QHBoxLayout();
  horizontalLayout_8->setSpacing(6);
  horizontalLayout_8->setObjectName(QString::fromUtf8("horizontalLayout_8"));
  horizontalLayout_8->setContentsMargins(-1, 0, -1, -1);
  // The leading expanding spacer pushes OK and Cancel to the right end of row 15.
  horizontalSpacer_3 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_8->addItem(horizontalSpacer_3);
  btnOk_2 = new QPushButton(FrameBase);
  dialogButton(btnOk_2, "btnOk_2");
  horizontalLayout_8->addWidget(btnOk_2);
  btnCancel_2 = new QPushButton(FrameBase);
  dialogButton(btnCancel_2, "btnCancel_2");
  horizontalLayout_8->addWidget(btnCancel_2);
  gridLayout->addLayout(horizontalLayout_8, 15, 1, 1, 1);

  // The vertical spacer in row 14 takes any extra height. That keeps the dialog buttons at the
  // bottom when the host grows taller than 509 pixels.
  verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
  gridLayout->addItem(verticalSpacer, 14, 1, 1, 1);

  chkFlip = new QCheckBox(FrameBase);
  chkFlip->setObjectName(QString::fromUtf8("chkFlip"));
  chkFlip->setFocusPolicy(Qt::NoFocus);
  chkFlip->setStyleSheet(localSheet(kCheckSheet));
  gridLayout->addWidget(chkFlip, 10, 1, 1, 1);

  chkAutoEnhance = new QCheckBox(FrameBase);
  chkAutoEnhance->setObjectName(QString::fromUtf8("chkAutoEnhance"));
  chkAutoEnhance->setFocusPolicy(Qt::NoFocus);
  chkAutoEnhance->setStyleSheet(localSheet(kCheckSheet));
  gridLayout->addWidget(chkAutoEnhance, 11, 1, 1, 1);

  // label is not given the shared font. It inherits the host's font instead, and the host was
  // given that same font above.
  label = new QLabel(FrameBase);
  label->setObjectName(QString::fromUtf8("label"));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  gridLayout->addWidget(label, 2, 0, 1, 1);

  label_6 = makeLabel(FrameBase, "label_6", font);
  // AlignTop keeps the recording-time caption level with radio_RecordFree, the first line of the
  // two-line block beside it in row 9.
  label_6->setAlignment(Qt::AlignRight | Qt::AlignTop);
  gridLayout->addWidget(label_6, 9, 0, 1, 1);

  FlickerFrame = new QFrame(FrameBase);
  FlickerFrame->setObjectName(QString::fromUtf8("FlickerFrame"));
  horizontalLayout_3 = new QHBoxLayout(FlickerFrame);
  horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
  horizontalLayout_3->setContentsMargins(6, -1, -1, -1);
  radio_Flicker1 = new QRadioButton(FlickerFrame);
  flickerRadio(radio_Flicker1, "radio_Flicker1", true);
  horizontalLayout_3->addWidget(radio_Flicker1);
  radio_Flicker2 = new QRadioButton(FlickerFrame);
  flickerRadio(radio_Flicker2, "radio_Flicker2", false);
  horizontalLayout_3->addWidget(radio_Flicker2);
  horizontalSpacer_4 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_3->addItem(horizontalSpacer_4);
  gridLayout->addWidget(FlickerFrame, 2, 1, 1, 1);

  verticalLayout_5->addWidget(FrameBase);
  verticalLayout_4->addWidget(verticalFrame);

  // retranslateUi fills comboBox_VideoQuality, which emits index-change signals. Running it before
  // connectSlotsByName keeps any on_comboBox_VideoQuality_ handler in the host from firing during
  // setup.
  retranslateUi(host);
  // These connections use string-based SIGNAL and SLOT. A misspelled signature is reported only at
  // run time, as a warning, and the connection is then missing.
  QObject::connect(btnclose, SIGNAL(clicked()), host, SLOT(close()));
  // Any value change in the three recording boxes clicks radio_RecordTime; this selects timed
  // recording and, through exclusivity, unchecks radio_RecordFree. valueChanged also fires when
  // code calls setValue with a different value, so loading stored values into these boxes selects
  // timed recording too.
  QObject::connect(spinBox_RecordHour, SIGNAL(valueChanged(int)), radio_RecordTime, SLOT(click()));
  QObject::connect(spinBox_RecordMin, SIGNAL(valueChanged(int)), radio_RecordTime, SLOT(click()));
  QObject::connect(spinBox_RecordSec, SIGNAL(valueChanged(QString)), radio_RecordTime,
                   SLOT(click()));
  // connectSlotsByName connects host slots named on_<objectName>_<signal> to the children created
  // above. Every setObjectName string must therefore keep its exact spelling.
  QMetaObject::connectSlotsByName(host);
}

// Can run again after a language change. It resets every visible text, using DeviceSetting as the
// translation context.
void Ui_DeviceSetting::retranslateUi(QWidget* host) {
  const char* context = "DeviceSetting";
  host->setWindowTitle(QCoreApplication::translate(context, "Form"));
  lblTitle->setText(translated(context, TextId::SettingsTitle));
  btnclose->setText(QString());
  label_13->setText(translated(context, TextId::Seconds));
  label_5->setText(translated(context, TextId::SelfTimer));
  radio_RecordFree->setText(translated(context, TextId::NoLimit));
  // radio_RecordTime, btnclose, label_HDD and label_RecordTime are all given empty text.
  radio_RecordTime->setText(QString());
  label_9->setText(translated(context, TextId::HourMark));
  label_10->setText(translated(context, TextId::MinuteMark));
  label_11->setText(translated(context, TextId::SecondMark));
  label_8->setText(translated(context, TextId::ImageSize));
  // Clearing first stops repeated calls from stacking duplicate entries. Because the list is
  // refilled from empty, the current choice returns to the first item, QualityHigh, after each
  // call.
  comboBox_VideoQuality->clear();
  comboBox_VideoQuality->insertItems(0, QStringList() << translated(context, TextId::QualityHigh)
                                                      << translated(context, TextId::QualityMedium)
                                                      << translated(context, TextId::QualityLow));
  label_2->setText(translated(context, TextId::VideoQuality));
  label_HDD->setText(QString());
  label_RecordTime->setText(QString());
  btnOk_2->setText(translated(context, TextId::Ok));
  btnCancel_2->setText(translated(context, TextId::Cancel));
  chkFlip->setText(translated(context, TextId::MirrorPreview));
  chkAutoEnhance->setText(translated(context, TextId::AutoEnhance));
  label->setText(translated(context, TextId::Flickerless));
  label_6->setText(translated(context, TextId::RecordingTime));
  radio_Flicker1->setStyleSheet(QCoreApplication::translate(context, kRadioSheet));
  radio_Flicker1->setText(translated(context, TextId::Flicker50));
  radio_Flicker2->setStyleSheet(QCoreApplication::translate(context, kRadioSheet));
  radio_Flicker2->setText(translated(context, TextId::Flicker60));
}

// delete this requires the object to have been created with new and not to be used afterwards. The
// widgets survive, because the members are plain pointers and the host's tree owns the widgets.
void Ui_DeviceSetting::release() { delete this; }
