#include "Ui_RecSnapForm.h"

#include "FormBuild.h"
#include "LanguageBuild.h"

#include <QtCore/QMetaObject>
#include <QtGui/QPalette>

using namespace pavisk;

namespace {

QString modeButtonSheet(const char* picture)
{
    const QString path = QStringLiteral(":/WebCam/UI Resources/Camera/photo_video_%1_").arg(QLatin1String(picture));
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

// White text on a transparent button, in every colour group.
QPalette shutterPalette()
{
    QPalette palette;
    const QBrush text(QColor(255, 255, 255, 255), Qt::SolidPattern);
    const QBrush clear(QColor(255, 255, 255, 0), Qt::SolidPattern);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::WindowText, text);
        palette.setBrush(group, QPalette::Button, clear);
        palette.setBrush(group, QPalette::Text, text);
        palette.setBrush(group, QPalette::ButtonText, text);
        palette.setBrush(group, QPalette::Base, clear);
        palette.setBrush(group, QPalette::Window, clear);
    }
    return palette;
}

} // namespace

void Ui_RecSnapForm::setupUi(QWidget* host)
{
    if (host->objectName().isEmpty())
        host->setObjectName(QString::fromUtf8("RecSnapForm"));
    host->resize(102, 320);
    host->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding, host));
    host->setAutoFillBackground(false);
    host->setStyleSheet(localSheet(
        "QPushButton{\n"
        "font: 32px \"ZedUdir-Medium\";\n"
        "background-color: rgba(255, 255, 255, 0);\n"
        "color: white;\n"
        "}\n"
        "QPushButton#btnTakeAPhoto{\n"
        "border-image: url(:/WebCam/UI Resources/Camera/camera_normal.png);\n"
        "}\n"
        "QPushButton#btnTakeAPhoto:pressed{\n"
        "border-image: url(:/WebCam/UI Resources/Camera/camera_push.png);\n"
        "}\n"
        "QPushButton#btnTakeAPhoto:disabled{\n"
        "border-image: url(:/WebCam/UI Resources/Camera/camera_disable.png);\n"
        "}"));

    const QFont font = localFont("ZedUdir-Medium");

    verticalLayout = new QVBoxLayout(host);
    verticalLayout->setSpacing(0);
    verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 12, 0);

    verticalLayout_6 = new QVBoxLayout();
    verticalLayout_6->setObjectName(QString::fromUtf8("verticalLayout_6"));
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setSpacing(0);
    horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
    verticalLayout_3 = new QVBoxLayout();
    verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));

    btnTakeAPhoto = new QPushButton(host);
    btnTakeAPhoto->setObjectName(QString::fromUtf8("btnTakeAPhoto"));
    btnTakeAPhoto->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, btnTakeAPhoto));
    btnTakeAPhoto->setMinimumSize(QSize(84, 84));
    btnTakeAPhoto->setMaximumSize(QSize(84, 84));
    btnTakeAPhoto->setPalette(shutterPalette());
    btnTakeAPhoto->setFont(font);
    btnTakeAPhoto->setStyleSheet(QString::fromUtf8(""));
    btnTakeAPhoto->setCheckable(false);
    btnTakeAPhoto->setChecked(false);
    verticalLayout_3->addWidget(btnTakeAPhoto);

    btnRecord = new QPushButton(host);
    btnRecord->setObjectName(QString::fromUtf8("btnRecord"));
    btnRecord->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Fixed, btnRecord));
    btnRecord->setMinimumSize(QSize(84, 84));
    btnRecord->setMaximumSize(QSize(84, 84));
    btnRecord->setStyleSheet(QString::fromUtf8(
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
        "}"));
    btnRecord->setCheckable(true);
    verticalLayout_3->addWidget(btnRecord);

    horizontalLayout->addLayout(verticalLayout_3);
    verticalLayout_6->addLayout(horizontalLayout);

    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_6->addItem(verticalSpacer);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));

    frame111 = new QFrame(host);
    frame111->setObjectName(QString::fromUtf8("frame111"));
    frame111->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, frame111));
    frame111->setMinimumSize(QSize(54, 0));
    frame111->setMaximumSize(QSize(54, kMax));
    frame111->setStyleSheet(QString::fromUtf8(
        "QFrame{\n"
        "border-image: url(:/WebCam/UI Resources/Camera/photo_video_background.png);\n"
        "background-color: rgba(255, 255, 255, 0);\n"
        "}"));
    verticalLayout_2 = new QVBoxLayout(frame111);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
    verticalLayout_2->setSizeConstraint(QLayout::SetNoConstraint);
    verticalLayout_2->setContentsMargins(4, 3, 2, 3);

    btnPhoto = new QPushButton(frame111);
    btnPhoto->setObjectName(QString::fromUtf8("btnPhoto"));
    btnPhoto->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, btnPhoto));
    btnPhoto->setMinimumSize(QSize(48, 40));
    btnPhoto->setMaximumSize(QSize(48, 40));
    btnPhoto->setBaseSize(QSize(0, 0));
    btnPhoto->setFont(font);
    btnPhoto->setFocusPolicy(Qt::NoFocus);
    btnPhoto->setContextMenuPolicy(Qt::NoContextMenu);
    btnPhoto->setStyleSheet(modeButtonSheet("photo"));
    btnPhoto->setCheckable(true);
    btnPhoto->setChecked(false);
    btnPhoto->setAutoExclusive(true);
    btnPhoto->setAutoDefault(false);
    btnPhoto->setDefault(false);
    btnPhoto->setFlat(true);
    verticalLayout_2->addWidget(btnPhoto);

    btnVideo = new QPushButton(frame111);
    btnVideo->setObjectName(QString::fromUtf8("btnVideo"));
    btnVideo->setSizePolicy(policy(QSizePolicy::Preferred, QSizePolicy::Preferred, btnVideo));
    btnVideo->setMinimumSize(QSize(48, 40));
    btnVideo->setMaximumSize(QSize(48, 40));
    btnVideo->setFont(font);
    btnVideo->setFocusPolicy(Qt::NoFocus);
    btnVideo->setStyleSheet(modeButtonSheet("video"));
    btnVideo->setCheckable(true);
    btnVideo->setChecked(true);
    btnVideo->setAutoExclusive(true);
    btnVideo->setFlat(true);
    verticalLayout_2->addWidget(btnVideo);

    horizontalLayout_2->addWidget(frame111);
    verticalLayout_6->addLayout(horizontalLayout_2);
    verticalLayout->addLayout(verticalLayout_6);

    retranslateUi(host);
    QMetaObject::connectSlotsByName(host);
}

void Ui_RecSnapForm::retranslateUi(QWidget* host)
{
    host->setWindowTitle(QString());
    btnTakeAPhoto->setText(QString());
    btnRecord->setToolTip(QString());
    btnRecord->setText(QString());
    btnPhoto->setText(QString());
    btnVideo->setText(QString());
}

void Ui_RecSnapForm::release()
{
    delete this;
}
