// What the forms do by themselves after setupUi: the settings form's
// connections, the text pad's Done/Cancel and first page, the title bar's
// initial states.
#include "pavisk/IUIFactory.h"
#include "pavisk/QDragTitle.h"
#include "pavisk/TouchPushButton.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>

#include <memory>

namespace {

struct Factory {
  IUIFactory* factory = create_UIFactory();
  ~Factory() { destroy_UIFactory(factory); }
  IUIFactory* operator->() const { return factory; }
};

}  // namespace

class FormsBehaviourTest : public QObject {
  Q_OBJECT

 private slots:
  void recordTimeSpinBoxesSelectTimeLimit_data();
  void recordTimeSpinBoxesSelectTimeLimit();
  void settingsSpinBoxesWrap_data();
  void settingsSpinBoxesWrap();
  void settingsCloseButtonClosesHost();
  void textPadAnswers_data();
  void textPadAnswers();
  void textPadStartsOnTextPage();
  void titleBarInitialState();
  void messageBoxFocusAndBody();
  void cameraPageCentresNoCameraView();
  void toolbarCentresCaptureButtons();
};

// Each row sets one spin box and says whether the record-time radio should end up selected. The
// "same value" row writes 0 to minutes, the value the form is expected to start with, so nothing
// changes. The self-timer box is not tied to the recording radios.
void FormsBehaviourTest::recordTimeSpinBoxesSelectTimeLimit_data() {
  QTest::addColumn<QString>("spinBox");
  QTest::addColumn<int>("value");
  QTest::addColumn<bool>("timeChecked");
  QTest::newRow("hours") << "spinBox_RecordHour" << 2 << true;
  QTest::newRow("minutes") << "spinBox_RecordMin" << 30 << true;
  QTest::newRow("seconds") << "spinBox_RecordSec" << 15 << true;
  QTest::newRow("same value") << "spinBox_RecordMin" << 0 << false;
  QTest::newRow("self-timer") << "spinBox_DelayTime" << 5 << false;
}

void FormsBehaviourTest::recordTimeSpinBoxesSelectTimeLimit() {
  QFETCH(QString, spinBox);
  QFETCH(int, value);
  QFETCH(bool, timeChecked);
  Factory factory;
  QDialog host;
  IDeviceSetting* form = factory->create_DeviceSetting();
  form->setupUi(&host);
  // Counting clicked rather than toggled checks that the form selects the radio as a click would;
  // a bare setChecked would leave the count at zero.
  QSignalSpy clicks(form->get_radio_RecordTime(), &QAbstractButton::clicked);
  host.findChild<QSpinBox*>(spinBox)->setValue(value);
  QCOMPARE(form->get_radio_RecordTime()->isChecked(), timeChecked);
  // The two recording radios must be opposite, so selecting the time limit clears "No limit".
  QCOMPARE(form->get_radio_RecordFree()->isChecked(), !timeChecked);
  QCOMPARE(clicks.count(), timeChecked ? 1 : 0);
  form->release();
}

void FormsBehaviourTest::settingsSpinBoxesWrap_data() {
  QTest::addColumn<QString>("spinBox");
  QTest::addColumn<int>("maximum");
  QTest::newRow("self-timer") << "spinBox_DelayTime" << 10;
  QTest::newRow("hours") << "spinBox_RecordHour" << 99;
  QTest::newRow("minutes") << "spinBox_RecordMin" << 59;
  QTest::newRow("seconds") << "spinBox_RecordSec" << 59;
}

// Each box must run from 0 to its maximum and wrap at both ends. For minutes, 0 steps down to 59,
// and 59 steps up to 0 again. The first step relies on the box starting at 0.
void FormsBehaviourTest::settingsSpinBoxesWrap() {
  QFETCH(QString, spinBox);
  QFETCH(int, maximum);
  Factory factory;
  QDialog host;
  IDeviceSetting* form = factory->create_DeviceSetting();
  form->setupUi(&host);
  auto* box = host.findChild<QSpinBox*>(spinBox);
  QCOMPARE(box->minimum(), 0);
  QCOMPARE(box->maximum(), maximum);
  box->stepDown();
  QCOMPARE(box->value(), maximum);
  box->stepUp();
  QCOMPARE(box->value(), 0);
  form->release();
}

void FormsBehaviourTest::settingsCloseButtonClosesHost() {
  Factory factory;
  QDialog host;
  IDeviceSetting* form = factory->create_DeviceSetting();
  form->setupUi(&host);
  // The host must be visible first, or the not-visible check after the click would pass without
  // the close button doing anything.
  host.show();
  form->get_btnclose()->click();
  QVERIFY(!host.isVisible());
  QCOMPARE(form->get_comboBox_ImageSize()->count(), 0);
  QCOMPARE(form->get_btnclose()->focusPolicy(), Qt::StrongFocus);
  QCOMPARE(form->get_btnOk_2()->focusPolicy(), Qt::NoFocus);
  QCOMPARE(form->get_chkFlip()->focusPolicy(), Qt::NoFocus);
  form->release();
}

void FormsBehaviourTest::textPadAnswers_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("result");
  QTest::newRow("btnDone") << "btnDone" << int(QDialog::Accepted);
  QTest::newRow("btnDone2") << "btnDone2" << int(QDialog::Accepted);
  QTest::newRow("btnCancel") << "btnCancel" << int(QDialog::Rejected);
  QTest::newRow("btnCancel2") << "btnCancel2" << int(QDialog::Rejected);
}

void FormsBehaviourTest::textPadAnswers() {
  QFETCH(QString, button);
  QFETCH(int, result);
  Factory factory;
  QDialog host;
  ICTextInPutWidgetClass* form = factory->create_CTextInPutWidgetClass();
  form->setupUi(&host);
  // -1 is neither Accepted (1) nor Rejected (0), so the result checked below can only come from
  // the button's handler.
  host.setResult(-1);
  host.show();
  auto* pushButton = host.findChild<QPushButton*>(button);
  QVERIFY(pushButton);
  // A handler the window connects later runs after the dialog's answer.
  int resultSeenByLaterHandler = -2;
  // Connected after setupUi, this lambda runs after the form's own connection to the same signal,
  // so it sees the result the form already set; a value of -2 would show it never ran.
  QObject::connect(pushButton, &QPushButton::clicked,
                   [&] { resultSeenByLaterHandler = host.result(); });
  pushButton->click();
  QCOMPARE(host.result(), result);
  QCOMPARE(resultSeenByLaterHandler, result);
  QVERIFY(!host.isVisible());
  form->release();
}

void FormsBehaviourTest::textPadStartsOnTextPage() {
  Factory factory;
  QDialog host;
  ICTextInPutWidgetClass* form = factory->create_CTextInPutWidgetClass();
  form->setupUi(&host);
  QStackedWidget* stack = form->get_stackedWidget();
  // The stack holds two pages and must open on the text editor page rather than the other one.
  QCOMPARE(stack->count(), 2);
  QCOMPARE(stack->currentWidget(), form->get_textEditPage());
  QCOMPARE(form->get_txtEdBox()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QVERIFY(form->get_lbAttention()->isEnabled());
  for (QPushButton* b :
       {form->get_btnDone(), form->get_btnRestore2(), form->get_btnPreviousEditBox()})
    QCOMPARE(b->focusPolicy(), Qt::NoFocus);
  form->release();
}

void FormsBehaviourTest::titleBarInitialState() {
  Factory factory;
  QWidget window;
  // The form is set up on a child widget, so the drag check proves the title frame moves the
  // top-level window, not the widget it was built into.
  auto* host = new QWidget(&window);
  ITitlebarWidget* form = factory->create_TitlebarWidget();
  form->setupUi(host);
  QCOMPARE(form->get_titleFrame()->dragWindow(), &window);
  QVERIFY(!form->get_label_Logo()->pixmap(Qt::ReturnByValue).isNull());
  // The three window buttons start both checkable and checked.
  for (TouchPushButton* b :
       {form->get_btnMinWin(), form->get_btnWinMode(), form->get_btnCloseWin()}) {
    QVERIFY(b->isCheckable());
    QVERIFY(b->isChecked());
  }
  QVERIFY(!form->get_btnAbout()->isCheckable());
  QVERIFY(!form->get_btnHelp()->styleSheet().isEmpty());
  // Stretches of 1, 0 and 1 keep the middle item at its natural width, with equal spare space on
  // both sides.
  QCOMPARE(form->get_horizontalLayout_5()->stretch(0), 1);
  QCOMPARE(form->get_horizontalLayout_5()->stretch(1), 0);
  QCOMPARE(form->get_horizontalLayout_5()->stretch(2), 1);
  form->release();
}

void FormsBehaviourTest::messageBoxFocusAndBody() {
  Factory factory;
  QDialog host;
  IMessageBoxClass* form = factory->create_MessageBoxClass();
  form->setupUi(&host);
  QCOMPARE(form->get_pushButton_OK()->focusPolicy(), Qt::NoFocus);
  QCOMPARE(form->get_btnClose()->focusPolicy(), Qt::NoFocus);
  QCOMPARE(form->get_pushButton_Yes()->focusPolicy(), Qt::StrongFocus);
  QVERIFY(form->get_txtText()->isReadOnly());
  QVERIFY(form->get_txtText()->toPlainText().isEmpty());
  // Although the body holds no plain text, its HTML must still carry the font family name.
  QVERIFY(form->get_txtText()->toHtml().contains(QLatin1String("ZedUdir-Medium")));
  form->release();
}

void FormsBehaviourTest::cameraPageCentresNoCameraView() {
  Factory factory;
  QWidget host;
  IWebCamWidgetClass* form = factory->create_WebCamWidgetClass();
  form->setupUi(&host);
  // Showing at 900x500 and waiting for exposure gives the layouts real geometry before anything is
  // measured.
  host.resize(900, 500);
  host.show();
  QVERIFY(QTest::qWaitForWindowExposed(&host));
  QGraphicsView* view = form->get_noCameraView();
  QFrame* video = form->get_videoframe();
  QVERIFY(view->isVisible());
  QCOMPARE(view->size(), QSize(112, 112));
  // Compares the view's centre, in its parent's coordinates, with the video frame's own centre;
  // one pixel of slack covers integer halving of odd widths.
  QVERIFY(qAbs(view->geometry().center().x() - video->rect().center().x()) <= 1);
  QCOMPARE(form->get_frame_rightpanel()->width(), 113);
  QCOMPARE(form->get_verticalLayout_12()->count(), 0);
  form->release();
}

void FormsBehaviourTest::toolbarCentresCaptureButtons() {
  Factory factory;
  QWidget host;
  IToolbar* form = factory->create_Toolbar();
  form->setupUi(&host);
  host.resize(300, 700);
  host.show();
  QVERIFY(QTest::qWaitForWindowExposed(&host));
  // The host was resized to 300 wide yet must be 113, so the toolbar's width is fixed by the form.
  QCOMPARE(host.width(), 113);
  // QRect::bottom() is top + height - 1, so both gaps count one row more than the empty space; the
  // difference between them is unaffected.
  const int above =
      form->get_btnTakeAPhoto()->geometry().top() - form->get_frameOffsetTop()->geometry().bottom();
  const int below =
      form->get_frameOffsetBom()->geometry().top() - form->get_btnRecord()->geometry().bottom();
  QVERIFY2(qAbs(above - below) <= 1,
           qPrintable(QStringLiteral("%1 above, %2 below").arg(above).arg(below)));
  // Requiring more than 40 pixels rules out both gaps being zero, which would also pass the
  // balance check.
  QVERIFY(above > 40);
  QVERIFY(!form->get_btnTakeAPhoto()->isCheckable());
  QVERIFY(form->get_btnRecord()->isCheckable());
  QCOMPARE(form->get_btnGotoLibrary()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  QVERIFY(!form->get_btnGotoLibrary()->icon().isNull());
  QCOMPARE(form->get_btnPhoto()->contextMenuPolicy(), Qt::NoContextMenu);
  QCOMPARE(form->get_btnVideo()->contextMenuPolicy(), Qt::DefaultContextMenu);
  form->release();
}

// Generates main(): it creates the application object and runs every private slot, feeding each
// one the rows of its _data slot.
QTEST_MAIN(FormsBehaviourTest)
#include "test_forms_behaviour.moc"
