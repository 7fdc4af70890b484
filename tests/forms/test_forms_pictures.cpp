// The pictures the forms show per state: the icon each mode and state
// resolves to, and the border picture a button is drawn with when checked,
// unchecked or disabled (compared pixel for pixel with a button of the same
// size that has only the expected picture); and the margins of the capture
// panels' layouts, which place those pictures.
#include "pavisk/IGreenTipsWidgetClass.h"
#include "pavisk/IRecSnapForm.h"
#include "pavisk/IRecordDetail.h"
#include "pavisk/ISelectDeviceClass.h"
#include "pavisk/IToolbar.h"
#include "pavisk/IUIFactory.h"

#include <QtTest/QtTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <functional>
#include <memory>

namespace {

// Prefix of the camera panel pictures that the button rows and camera-switch icon rows append
// their file names to.
const QString kCamera = QStringLiteral(":/WebCam/UI Resources/Camera/");
// Prefix of the toolbar icon files used by the library and settings rows.
const QString kIcons = QStringLiteral(":/WebCam/UI Resources/Common/Icon Button/");

// A form built into its own dialog through a fresh factory.
struct Built {
  // The factory is created before the dialog. The destructor body destroys it while the dialog and
  // its widgets still exist, since members are destroyed after the body runs.
  IUIFactory* factory = create_UIFactory();
  QDialog host;
  explicit Built(const QString& form) { build(form); }
  ~Built() { destroy_UIFactory(factory); }

  // A form name not listed leaves the dialog empty, so the test's findChild returns null and its
  // QVERIFY fails.
  void build(const QString& form) {
    if (form == QLatin1String("RecSnapForm"))
      factory->create_RecSnapForm()->setupUi(&host);
    else if (form == QLatin1String("Toolbar"))
      factory->create_Toolbar()->setupUi(&host);
    else if (form == QLatin1String("SelectDeviceClass"))
      factory->create_SelectDeviceClass()->setupUi(&host);
    else if (form == QLatin1String("RecordDetail"))
      factory->create_RecordDetail()->setupUi(&host);
    else if (form == QLatin1String("GreenTipsWidgetClass"))
      factory->create_GreenTipsWidgetClass()->setupUi(&host);
    // The dialog gets at least 200x400 so laid-out buttons have a real size. A hint of 150x500,
    // for example, becomes 200x500.
    host.resize(host.sizeHint().expandedTo(QSize(200, 400)));
    // Showing the dialog and processing events applies layouts and style sheets before anything is
    // grabbed.
    host.show();
    QApplication::processEvents();
  }
  // Searches the whole dialog tree by objectName and returns null when nothing matches.
  QAbstractButton* button(const QString& name) const {
    return host.findChild<QAbstractButton*>(name);
  }
};

// Both sides of a comparison go through this conversion, so QImage equality compares pixels in the
// same format.
QImage drawn(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A child button of the given size drawn with nothing but the picture.
QImage drawnWith(const QString& picture, const QSize& size) {
  QWidget parent;
  QPushButton reference(&parent);
  reference.setStyleSheet(QStringLiteral("QPushButton{background-color: rgba(255, 255, 255, 0);"
                                         "border-image: url(%1);}")
                              .arg(picture));
  reference.resize(size);
  parent.resize(size);
  parent.show();
  return drawn(&reference);
}

// The pixmap is requested at the file's own size and converted to the file's format, so it can be
// compared with QImage(file) directly.
QImage iconPicture(const QIcon& icon, const QString& file, QIcon::Mode mode, QIcon::State state) {
  const QImage expected(file);
  return icon.pixmap(expected.size(), mode, state).toImage().convertToFormat(expected.format());
}

}  // namespace

// Lets QMargins be a column type in panelLayoutMargins_data.
Q_DECLARE_METATYPE(QMargins)

class FormsPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void buttonPictureByState_data();
  void buttonPictureByState();
  void iconByModeAndState_data();
  void iconByModeAndState();
  void panelLayoutMargins_data();
  void panelLayoutMargins();
};

// The state column names a mode ("photo" or "video") or a button state ("checked", "unchecked" or
// "disabled"). The picture is a file name under kCamera.
void FormsPicturesTest::buttonPictureByState_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("member");
  QTest::addColumn<QString>("state");
  QTest::addColumn<QString>("picture");
  // The same rows run for both forms, so both must draw their mode and capture buttons alike.
  for (const char* form : {"RecSnapForm", "Toolbar"}) {
    // Only the selected mode looks active.
    QTest::addRow("%s photo selected: photo", form) << form << "btnPhoto"
                                                    << "photo"
                                                    << "photo_video_photo_normal.png";
    QTest::addRow("%s photo selected: video", form) << form << "btnVideo"
                                                    << "photo"
                                                    << "photo_video_video_disable.png";
    QTest::addRow("%s video selected: photo", form) << form << "btnPhoto"
                                                    << "video"
                                                    << "photo_video_photo_disable.png";
    QTest::addRow("%s video selected: video", form) << form << "btnVideo"
                                                    << "video"
                                                    << "photo_video_video_normal.png";
    QTest::addRow("%s record checked", form) << form << "btnRecord"
                                             << "checked"
                                             << "video_focus.png";
    QTest::addRow("%s record unchecked", form) << form << "btnRecord"
                                               << "unchecked"
                                               << "video_normal.png";
    QTest::addRow("%s record disabled", form) << form << "btnRecord"
                                              << "disabled"
                                              << "video_disable.png";
    QTest::addRow("%s take photo", form) << form << "btnTakeAPhoto"
                                         << "unchecked"
                                         << "camera_normal.png";
    QTest::addRow("%s take photo disabled", form) << form << "btnTakeAPhoto"
                                                  << "disabled"
                                                  << "camera_disable.png";
  }
}

void FormsPicturesTest::buttonPictureByState() {
  QFETCH(QString, form);
  QFETCH(QString, member);
  QFETCH(QString, state);
  QFETCH(QString, picture);
  Built built(form);
  QAbstractButton* button = built.button(member);
  QVERIFY(button);
  // In mode rows only the chosen mode's button is checked. The member being drawn may be the other
  // button, which is then expected to show its disable picture.
  if (state == QLatin1String("photo") || state == QLatin1String("video")) {
    built
        .button(state == QLatin1String("photo") ? QStringLiteral("btnPhoto")
                                                : QStringLiteral("btnVideo"))
        ->setChecked(true);
  } else {
    // Made checkable first, because setChecked has no effect on a button that is not checkable.
    button->setCheckable(true);
    button->setChecked(state == QLatin1String("checked"));
    // Only "disabled" rows disable the button, so "unchecked" rows draw an enabled, unchecked
    // button.
    button->setEnabled(state != QLatin1String("disabled"));
  }
  button->show();
  // An empty size would compare two empty grabs and prove nothing.
  QVERIFY(!button->size().isEmpty());
  QCOMPARE(drawn(button), drawnWith(kCamera + picture, button->size()));
}

void FormsPicturesTest::iconByModeAndState_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("member");
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("state");
  QTest::addColumn<QString>("file");
  // Maps each camera button to the word in its icon file names.
  const struct {
    const char* member;
    const char* facing;
  } cameras[] = {{"btnForward", "outward"}, {"btnBackward", "inward"}};
  for (const auto& camera : cameras) {
    // Each file name is built from this base plus the state. For btnForward, for example, the
    // chosen row expects "icon_outward_normal.png".
    const QString base = kCamera + QStringLiteral("icon_%1_").arg(QLatin1String(camera.facing));
    // The camera's own picture only while it is chosen and enabled.
    QTest::addRow("%s chosen", camera.member)
        << "SelectDeviceClass" << camera.member << int(QIcon::Normal) << int(QIcon::On)
        << base + "normal.png";
    QTest::addRow("%s not chosen", camera.member)
        << "SelectDeviceClass" << camera.member << int(QIcon::Normal) << int(QIcon::Off)
        << base + "disable.png";
    // A disabled camera shows the same file as an unchosen one, even while it is chosen.
    QTest::addRow("%s disabled chosen", camera.member)
        << "SelectDeviceClass" << camera.member << int(QIcon::Disabled) << int(QIcon::On)
        << base + "disable.png";
  }
  // Toolbar icons are checked only in the Off state.
  QTest::newRow("library") << "Toolbar"
                           << "btnGotoLibrary" << int(QIcon::Normal) << int(QIcon::Off)
                           << kIcons + "library.png";
  QTest::newRow("settings") << "Toolbar"
                            << "btnSetting" << int(QIcon::Normal) << int(QIcon::Off)
                            << kIcons + "setting.png";
  QTest::newRow("settings disabled")
      << "Toolbar"
      << "btnSetting" << int(QIcon::Disabled) << int(QIcon::Off) << kIcons + "setting_disable.png";
}

void FormsPicturesTest::iconByModeAndState() {
  QFETCH(QString, form);
  QFETCH(QString, member);
  QFETCH(int, mode);
  QFETCH(int, state);
  QFETCH(QString, file);
  Built built(form);
  QAbstractButton* button = built.button(member);
  QVERIFY(button);
  const QImage expected(file);
  // A missing resource fails here, rather than a null pixmap being compared with a null image.
  QVERIFY(!expected.isNull());
  QCOMPARE(iconPicture(button->icon(), file, QIcon::Mode(mode), QIcon::State(state)), expected);
}

void FormsPicturesTest::panelLayoutMargins_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("layout");
  QTest::addColumn<QMargins>("margins");
  // QMargins takes left, top, right, bottom, so this bar has only a 12-pixel right margin.
  QTest::newRow("capture bar") << "RecSnapForm"
                               << "verticalLayout" << QMargins(0, 0, 12, 0);
  QTest::newRow("capture bar modes") << "RecSnapForm"
                                     << "verticalLayout_2" << QMargins(4, 3, 2, 3);
  QTest::newRow("camera switch") << "SelectDeviceClass"
                                 << "horizontalLayout" << QMargins(0, 0, 0, 0);
  QTest::newRow("camera switch buttons") << "SelectDeviceClass"
                                         << "verticalLayout" << QMargins(4, 3, 2, 3);
  QTest::newRow("recording panel") << "RecordDetail"
                                   << "verticalLayout" << QMargins(0, 0, 0, 0);
  QTest::newRow("recording panel frame") << "RecordDetail"
                                         << "verticalLayout_3" << QMargins(15, 15, 15, 15);
  QTest::newRow("status badge") << "GreenTipsWidgetClass"
                                << "verticalLayout_2" << QMargins(0, 0, 0, 0);
  QTest::newRow("status badge frame") << "GreenTipsWidgetClass"
                                      << "verticalLayout" << QMargins(0, 6, 0, 0);
}

void FormsPicturesTest::panelLayoutMargins() {
  QFETCH(QString, form);
  QFETCH(QString, layout);
  QFETCH(QMargins, margins);
  Built built(form);
  // Layouts are found by objectName anywhere under the dialog, so a renamed layout fails the
  // QVERIFY before its margins are checked.
  auto* found = built.host.findChild<QLayout*>(layout);
  QVERIFY(found);
  QCOMPARE(found->contentsMargins(), margins);
}

QTEST_MAIN(FormsPicturesTest)
#include "test_forms_pictures.moc"
