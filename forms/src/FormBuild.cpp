/*
 * Builds pieces shared by several forms' setupUi code: the record button sheet, the photo/video
 * mode switch and the right-hand panel. Each builder creates its widgets as children of the given
 * parent and returns raw pointers, so ownership stays with Qt's parent chain. The caller still has
 * to add the returned frame to one of its own layouts.
 */
#include "FormBuild.h"

#include <QtGui/QFont>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace pavisk {

// One picture set covers every state: normal at rest, push while pressed, disable when disabled
// and focus when checked.
const char kRecordButtonSheet[] =
    "QPushButton{\n"
    "background-color: rgba(255, 255, 255, 0);\n"
    "color: white;\n"
    "border-image: url(:/WebCam/UI Resources/Camera/video_normal.png);\n"
    "}\n"
    "QPushButton:pressed{\n"
    "border-image: url(:/WebCam/UI Resources/Camera/video_push.png);\n"
    "}\n"
    "QPushButton:disabled{\n"
    "border-image: url(:/WebCam/UI Resources/Camera/video_disable.png);\n"
    "}\n"
    "QPushButton:checked{\n"
    "border-image: url(:/WebCam/UI Resources/Camera/video_focus.png);\n"
    "}";

// Every picture path comes from one prefix, so for "photo" the checked state uses
// photo_video_photo_normal.png. An unchecked enabled button shows the disable picture, the same as
// a disabled one, so only the checked mode looks lit.
QString modeButtonSheet(const char* picture) {
  const QString path =
      QStringLiteral(":/WebCam/UI Resources/Camera/photo_video_%1_").arg(QLatin1String(picture));
  return QStringLiteral(
             "QPushButton{\n"
             "background-color: rgba(255, 255, 255, 0);\n"
             "border-image: url(%1disable.png);\n"
             "}\n"
             "QPushButton:pressed{\n"
             "border-image: url(%1push.png);\n"
             "}\n"
             "QPushButton:checked{\n"
             "border-image: url(%1normal.png);\n"
             "}\n"
             "QPushButton:disabled{\n"
             "border-image: url(%1disable.png);\n"
             "}\n"
             "QPushButton:checked:disabled{\n"
             "border-image: url(%1disable.png);\n"
             "}")
      .arg(path);
}

ModeSwitch buildModeSwitch(QWidget* parent, QSizePolicy::Policy framePolicy, const char* layoutName,
                           const QFont& font) {
  QFrame* frame = new QFrame(parent);
  frame->setObjectName(QString::fromUtf8("frame111"));
  // Both directions take the caller's policy. The next two lines still pin the width to 54, which
  // is the left margin 4 plus the button width 48 plus the right margin 2.
  frame->setSizePolicy(policy(framePolicy, framePolicy, frame));
  frame->setMinimumSize(QSize(54, 0));
  frame->setMaximumSize(QSize(54, kMax));
  frame->setStyleSheet(QString::fromUtf8(
      "QFrame{\n"
      "border-image: url(:/WebCam/UI Resources/Camera/photo_video_background.png);\n"
      "background-color: rgba(255, 255, 255, 0);\n"
      "}"));
  // Giving the frame as parent makes this the frame's layout. Zero spacing stacks the buttons
  // directly, so the minimum height is 3 + 40 + 40 + 3 = 86.
  QVBoxLayout* layout = new QVBoxLayout(frame);
  layout->setSpacing(0);
  layout->setObjectName(QString::fromUtf8(layoutName));
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->setContentsMargins(4, 3, 2, 3);

  QPushButton* photo = new QPushButton(frame);
  photo->setObjectName(QString::fromUtf8("btnPhoto"));
  photo->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, photo));
  photo->setMinimumSize(QSize(48, 40));
  photo->setMaximumSize(QSize(48, 40));
  photo->setBaseSize(QSize(0, 0));
  photo->setFont(font);
  // Without focus, switching modes leaves keyboard focus where it was.
  photo->setFocusPolicy(Qt::NoFocus);
  photo->setContextMenuPolicy(Qt::NoContextMenu);
  photo->setStyleSheet(modeButtonSheet("photo"));
  photo->setCheckable(true);
  photo->setChecked(false);
  photo->setAutoExclusive(true);
  photo->setAutoDefault(false);
  photo->setDefault(false);
  photo->setFlat(true);
  layout->addWidget(photo);

  QPushButton* video = new QPushButton(frame);
  video->setObjectName(QString::fromUtf8("btnVideo"));
  video->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, video));
  video->setMinimumSize(QSize(48, 40));
  video->setMaximumSize(QSize(48, 40));
  video->setFont(font);
  video->setFocusPolicy(Qt::NoFocus);
  video->setStyleSheet(modeButtonSheet("video"));
  video->setCheckable(true);
  // The two buttons are auto-exclusive siblings, so checking one unchecks the other. Starting
  // video checked leaves photo unchecked.
  video->setChecked(true);
  video->setAutoExclusive(true);
  video->setFlat(true);
  layout->addWidget(video);

  return {frame, layout, photo, video};
}

QFrame* buildRightPanel(QWidget* parent, QVBoxLayout*& column) {
  QFrame* panel = new QFrame(parent);
  panel->setObjectName(QString::fromUtf8("frame_rightpanel"));
  panel->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Preferred, panel));
  panel->setMinimumSize(QSize(113, 0));
  // The ID selector keeps the background picture on the panel itself rather than on every QFrame
  // placed inside it.
  panel->setStyleSheet(QString::fromUtf8(
      "QFrame#frame_rightpanel{\n"
      "border-image: url(:/WebCam/UI Resources/Home Screen/contextual/contextual_background.png);\n"
      "}"));
  panel->setFrameShape(QFrame::NoFrame);
  panel->setFrameShadow(QFrame::Raised);
  // The column goes out through the reference so the caller can fill it. The panel owns it.
  column = new QVBoxLayout(panel);
  column->setSpacing(0);
  column->setContentsMargins(4, 4, 4, 4);
  column->setObjectName(QString::fromUtf8("verticalLayout_12"));
  return panel;
}

}  // namespace pavisk
