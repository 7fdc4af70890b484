// The message box: button sets, result codes, the host's busy state on
// every road out of the box, title drag, and the screen mask.
#include "CountingForms.h"
#include "MessageBox.h"
#include "OrvCameraMainPage.h"
#include "ScreenMaskDlg.h"
#include "RecordingHost.h"

#include "pavisk/IMessageBoxClass.h"
#include "event_wait.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>

namespace {

// Runs `action` on the box once it is up inside ShowModal.
int runBox(CMessageBox& box, std::function<void(CMessageBox&)> action) {
  // The zero-delay timer is queued before ShowModal and fires inside its event loop. It waits
  // until the box is visible, then runs the action, and ShowModal's result code is returned.
  QTimer::singleShot(0, &box, [&box, action] {
    QTRY_VERIFY_WITH_TIMEOUT(box.isVisible(), testsupport::kEventWaitMs);
    action(box);
  });
  return box.ShowModal();
}

// Maps a short name to the form's button. An unknown name yields null from QHash::value.
QPushButton* buttonByName(CMessageBox& box, const QString& name) {
  IMessageBoxClass* f = box.Form();
  const QHash<QString, QPushButton*> buttons{{"close", f->get_btnClose()},
                                             {"ok", f->get_pushButton_OK()},
                                             {"cancel", f->get_pushButton_Cancel()},
                                             {"yes", f->get_pushButton_Yes()},
                                             {"no", f->get_pushButton_No()}};
  return buttons.value(name);
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void buttonSetsAndResults_data();
  void buttonSetsAndResults();
  void richAndPlainText();
  void hostIsBusyWhileOpen();
  void escTellsHostFree();
  void standAloneMakesNoHostCall();
  void titleDragMovesBoxNotMask();
  void maskClickChangesNothing();
  void boxFreesItsFactoryAndForm();
};

// Rows give the button set, the buttons it should show, the one to press and the code expected.
// Set 7 matches none and shows only close. Close and Escape both give 0.
void MessageBoxTest::buttonSetsAndResults_data() {
  QTest::addColumn<int>("buttonSet");
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<QString>("press");
  QTest::addColumn<int>("result");
  QTest::newRow("ok and cancel: ok") << 0 << QStringList{"ok", "cancel"} << "ok" << 1;
  QTest::newRow("ok and cancel: cancel") << 0 << QStringList{"ok", "cancel"} << "cancel" << 2;
  QTest::newRow("yes and no: yes") << 1 << QStringList{"yes", "no"} << "yes" << 3;
  QTest::newRow("yes and no: no") << 1 << QStringList{"yes", "no"} << "no" << 4;
  QTest::newRow("yes and no: close") << 1 << QStringList{"yes", "no"} << "close" << 0;
  QTest::newRow("ok only") << 2 << QStringList{"ok"} << "ok" << 1;
  QTest::newRow("unknown set: close only") << 7 << QStringList{} << "close" << 0;
}

void MessageBoxTest::buttonSetsAndResults() {
  QFETCH(int, buttonSet);
  QFETCH(QStringList, shown);
  QFETCH(QString, press);
  QFETCH(int, result);
  QWidget parent;
  parent.resize(400, 300);
  CMessageBox box(&parent, nullptr);
  box.SetContent(buttonSet, QStringLiteral("ZeloCamera"), QStringLiteral("Question?"));
  QStringList visible;
  const int code = runBox(box, [&](CMessageBox& b) {
    // Visibility is read while the box is open. The loop order fixes the list order, so the
    // comparison also proves no other button is shown.
    for (const char* name : {"ok", "cancel", "yes", "no"})
      if (buttonByName(b, name)->isVisible()) visible << name;
    QVERIFY(buttonByName(b, "close")->isVisible());
    QCOMPARE(b.Form()->get_lbTitle()->text(), QStringLiteral("ZeloCamera"));
    buttonByName(b, press)->click();
  });
  QCOMPARE(visible, shown);
  QCOMPARE(code, result);
}

// Markup in the text is rendered, so the plain text loses its tags. Plain text keeps its line
// break.
void MessageBoxTest::richAndPlainText() {
  CMessageBox box(nullptr, nullptr);
  box.SetContent(2, QString(), QStringLiteral("<b>bold</b> words"));
  box.show();
  QCOMPARE(box.Form()->get_txtText()->toPlainText(), QStringLiteral("bold words"));
  box.hide();
  box.SetContent(2, QString(), QStringLiteral("first line\nsecond line"));
  box.show();
  QCOMPARE(box.Form()->get_txtText()->toPlainText(), QStringLiteral("first line\nsecond line"));
}

void MessageBoxTest::hostIsBusyWhileOpen() {
  RecordingHost host;
  CMessageBox box(nullptr, &host);
  box.SetContent(1, QString(), QStringLiteral("?"));
  QStringList whileOpen;
  const int code = runBox(box, [&](CMessageBox& b) {
    // The host's calls are copied before the click, to catch the state while the box is still
    // open.
    whileOpen = host.calls;
    buttonByName(b, "yes")->click();
  });
  QCOMPARE(code, 3);
  QCOMPARE(whileOpen, QStringList{"SetBusy(-1)"});
  // The host hears exactly one busy call on opening and one free call on closing.
  QCOMPARE(host.calls, (QStringList{"SetBusy(-1)", "SetBusy(0)"}));
}

// Esc ends the box through the dialog's own key handling; the host must
// still hear that the page is free.
void MessageBoxTest::escTellsHostFree() {
  RecordingHost host;
  CMessageBox box(nullptr, &host);
  box.SetContent(0, QString(), QStringLiteral("?"));
  // Escape goes through the dialog's own key handling and still ends with code 0 and the host set
  // free.
  const int code = runBox(box, [](CMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); });
  QCOMPARE(code, 0);
  QCOMPARE(host.calls, (QStringList{"SetBusy(-1)", "SetBusy(0)"}));
}

// A box without a host calls none, not even a media host it could reach
// through COM (one is registered here to see it).
void MessageBoxTest::standAloneMakesNoHostCall() {
  RegisteredHost registered;
  QVERIFY(registered.registered());
  CMessageBox box(nullptr, nullptr);
  box.SetContent(2, QString(), QStringLiteral("!"));
  QCOMPARE(runBox(box, [](CMessageBox& b) { b.slot_ClickButtonOK(); }), 1);
  QCOMPARE(registered.host.calls, QStringList());
  // The registered host's reference count is unchanged, so the host-less box took no reference to
  // it.
  QCOMPARE(registered.host.refs, ULONG(1));
}

// The mask is found as a ScreenMaskDlg child of the parent while the box is up.
void MessageBoxTest::titleDragMovesBoxNotMask() {
  QWidget parent;
  parent.setGeometry(50, 50, 500, 400);
  parent.show();
  CMessageBox box(&parent, nullptr);
  box.SetContent(2, QStringLiteral("Title"), QStringLiteral("text"));
  runBox(box, [&](CMessageBox& b) {
    auto* mask = parent.findChild<ScreenMaskDlg*>();
    QVERIFY(mask);
    const QRect maskBefore = mask->geometry();
    QLabel* title = b.Form()->get_lbTitle();
    const QPoint before = b.pos();
    const QPoint start = title->mapToGlobal(QPoint(5, 5));
    // The press, move and release carry local and global positions offset by (30, 20). The box
    // should move by that much while the mask stays put.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), start, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &press);
    // Pressing the title shows the move cursor, and the release restores the arrow.
    QCOMPARE(title->cursor().shape(), Qt::SizeAllCursor);
    QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), start + QPoint(30, 20), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(35, 25), start + QPoint(30, 20),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(title, &release);
    QCOMPARE(title->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(b.pos(), before + QPoint(30, 20));
    QCOMPARE(mask->geometry(), maskBefore);
    b.slot_ClickButtonOK();
  });
}

// The mask is at 0.6 opacity. A click on it emits signalMaskClicked once but leaves the box open.
// After closing, the mask is no longer a child of the parent.
void MessageBoxTest::maskClickChangesNothing() {
  QWidget parent;
  parent.setGeometry(50, 50, 500, 400);
  CMessageBox box(&parent, nullptr);
  box.SetContent(0, QString(), QStringLiteral("?"));
  bool stillOpen = false;
  const int code = runBox(box, [&](CMessageBox& b) {
    auto* mask = parent.findChild<ScreenMaskDlg*>();
    QVERIFY(mask);
    QCOMPARE(mask->windowOpacity(), 0.6);
    QSignalSpy clicked(mask, &ScreenMaskDlg::signalMaskClicked);
    QTest::mouseClick(mask, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    stillOpen = b.isVisible();
    b.slot_ClickButtonCancel();
  });
  QVERIFY(stillOpen);
  QCOMPARE(code, 2);
  QVERIFY(!parent.findChild<ScreenMaskDlg*>());
}

// A box is made for one question: what it takes from the forms library
// goes back with it, however often the program asks.
void MessageBoxTest::boxFreesItsFactoryAndForm() {
  // Live counts are sampled before the loop. Each box must hold exactly one message-box form while
  // it exists, and after three questions both counts must be back to these values.
  const int factories = counting::g_liveFactories;
  const int forms = counting::g_liveMessageBoxForms;
  for (int question = 0; question < 3; ++question) {
    CMessageBox box(nullptr, nullptr);
    box.SetContent(2, QString(), QStringLiteral("?"));
    QCOMPARE(counting::g_liveMessageBoxForms, forms + 1);
    QCOMPARE(runBox(box, [](CMessageBox& b) { buttonByName(b, "ok")->click(); }), 1);
  }
  QCOMPARE(counting::g_liveMessageBoxForms, forms);
  QCOMPARE(counting::g_liveFactories, factories);
}

QTEST_MAIN(MessageBoxTest)
#include "test_message_box.moc"
