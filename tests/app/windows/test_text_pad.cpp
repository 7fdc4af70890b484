// The text input pad: commit only of changed values, restore, navigation
// between fields, required fields, and the touch keyboard it starts.
#include "TextInPutWidget.h"
#include "WinExtras.h"

#include "pavisk/ICTextInPutWidgetClass.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Builds a single-line field with a maximum value. By default allowEmpty is false, which makes the
// field required (see requiredFieldDisablesDone).
EditBoxRecord numberField(const QString& text, int maximum, bool allowEmpty = false) {
  EditBoxRecord record;
  record.text = text;
  record.singleLine = true;
  record.allowEmpty = allowEmpty;
  record.maximum = maximum;
  return record;
}

// A record with only its text set opens on the multi-line text-edit page (see
// restorePutsBackTheText).
EditBoxRecord textField(const QString& text) {
  EditBoxRecord record;
  record.text = text;
  return record;
}

}  // namespace

class TextPadTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs cleanup after each test function. It puts back the tablet flag and the
  // ShellExecute log that keyboardProgram changes, because every pad.show() starts a keyboard and
  // adds to that log.
  void cleanup() {
    winx::setTabletPc(false);
    win32::clearShellExecuteLog();
  }
  void doneCommitsOnlyChanges_data();
  void doneCommitsOnlyChanges();
  void keystrokeAboveMaximumRefused();
  void restorePutsBackTheText();
  void requiredFieldDisablesDone();
  void navigationBetweenFields();
  void singleFieldHasNoNavigation();
  void escEndsWithoutCommit();
  void keyboardProgram_data();
  void keyboardProgram();
};

// Typing the text the field started with, 12, must emit nothing.
void TextPadTest::doneCommitsOnlyChanges_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("emitted");
  QTest::newRow("changed") << "30" << 1;
  QTest::newRow("unchanged") << "12" << 0;
}

void TextPadTest::doneCommitsOnlyChanges() {
  QFETCH(QString, typed);
  QFETCH(int, emitted);
  // The rect given to the constructor becomes the pad's geometry once it is shown.
  CTextInPutWidget pad(QRect(10, 20, 800, 600), nullptr);
  pad.SetEditBoxList({numberField(QStringLiteral("12"), 59)});
  pad.SetCurrentIndex(0);
  // sigText4Index carries the new text and the field's index.
  QSignalSpy commits(&pad, &CTextInPutWidget::sigText4Index);
  pad.show();
  QCOMPARE(pad.geometry(), QRect(10, 20, 800, 600));
  QLineEdit* edit = pad.Form()->get_lnEdBox();
  QCOMPARE(edit->selectedText(), QStringLiteral("12"));
  edit->setText(typed);
  pad.Form()->get_btnDone2()->click();
  QVERIFY(!pad.isVisible());
  // Done accepts the pad even when nothing changed. Only the signal depends on a change.
  QCOMPARE(pad.result(), int(QDialog::Accepted));
  QCOMPARE(commits.count(), emitted);
  if (emitted) {
    QCOMPARE(commits.at(0).at(0).toString(), typed);
    QCOMPARE(commits.at(0).at(1).toInt(), 0);
  }
}

// The maximum is checked on each keystroke. With a maximum of 59, "59" is accepted, but "6"
// followed by 0 would make 60, so the 0 is refused.
void TextPadTest::keystrokeAboveMaximumRefused() {
  CTextInPutWidget pad(QRect(0, 0, 300, 200), nullptr);
  pad.SetEditBoxList({numberField(QString(), 59)});
  pad.show();
  QLineEdit* edit = pad.Form()->get_lnEdBox();
  QTest::keyClicks(edit, QStringLiteral("59"));
  QCOMPARE(edit->text(), QStringLiteral("59"));
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("6"));
  QTest::keyClick(edit, Qt::Key_0);
  QCOMPARE(edit->text(), QStringLiteral("6"));
}

// Restore puts back the text the record was given, not text typed before it.
void TextPadTest::restorePutsBackTheText() {
  CTextInPutWidget pad(QRect(0, 0, 300, 200), nullptr);
  pad.SetEditBoxList({textField(QStringLiteral("original"))});
  pad.show();
  QTextEdit* edit = pad.Form()->get_txtEdBox();
  QCOMPARE(pad.Form()->get_stackedWidget()->currentWidget(), pad.Form()->get_textEditPage());
  edit->setPlainText(QStringLiteral("typed"));
  pad.Form()->get_btnRestore()->click();
  QCOMPARE(edit->toPlainText(), QStringLiteral("original"));
}

void TextPadTest::requiredFieldDisablesDone() {
  CTextInPutWidget pad(QRect(0, 0, 300, 200), nullptr);
  pad.SetEditBoxList({numberField(QStringLiteral("3"), 10)});
  pad.show();
  // The attention label is disabled while the required field holds text.
  QVERIFY(!pad.Form()->get_lbAttention()->isEnabled());
  // Clearing a required field disables both Done buttons. Any text enables them again.
  pad.Form()->get_lnEdBox()->clear();
  QVERIFY(!pad.Form()->get_btnDone()->isEnabled());
  QVERIFY(!pad.Form()->get_btnDone2()->isEnabled());
  pad.Form()->get_lnEdBox()->setText(QStringLiteral("4"));
  QVERIFY(pad.Form()->get_btnDone2()->isEnabled());
}

void TextPadTest::navigationBetweenFields() {
  CTextInPutWidget pad(QRect(0, 0, 300, 200), nullptr);
  // The number fields allow empty text, so only navigation and commits are tested here.
  pad.SetEditBoxList({numberField("1", 9, true), textField("two"), numberField("3", 9, true)});
  QSignalSpy commits(&pad, &CTextInPutWidget::sigText4Index);
  pad.show();
  QVERIFY(!pad.Form()->get_btnPreviousEditBox()->isEnabled());
  QVERIFY(pad.Form()->get_btnNextEditBox()->isEnabled());
  pad.Form()->get_lnEdBox()->setText(QStringLiteral("5"));
  // Next commits the changed first field as ("5", 0) and then shows field 1 on the text page.
  pad.Form()->get_btnNextEditBox()->click();
  QCOMPARE(commits.count(), 1);
  QCOMPARE(commits.at(0), (QList<QVariant>{QStringLiteral("5"), 0}));
  QCOMPARE(pad.Form()->get_txtEdBox()->toPlainText(), QStringLiteral("two"));
  QVERIFY(pad.Form()->get_btnPreviousEditBox()->isEnabled());
  pad.Form()->get_btnNextEditBox()->click();
  // On the last field Next is disabled, just as Previous is on the first.
  QVERIFY(!pad.Form()->get_btnNextEditBox()->isEnabled());
  pad.Form()->get_btnPreviousEditBox()->click();
  pad.Form()->get_btnPreviousEditBox()->click();
  QCOMPARE(pad.Form()->get_lnEdBox()->text(), QStringLiteral("5"));
  // The pad's own record of field 0 now holds "5". Coming back to it adds no commit, because the
  // other fields were never changed.
  QCOMPARE(pad.EditBoxes().at(0).text, QStringLiteral("5"));
  QCOMPARE(commits.count(), 1);
}

void TextPadTest::singleFieldHasNoNavigation() {
  CTextInPutWidget pad(QRect(0, 0, 300, 200), nullptr);
  pad.SetEditBoxList({numberField("1", 9)});
  pad.show();
  QVERIFY(!pad.Form()->get_btnPreviousEditBox()->isEnabled());
  QVERIFY(!pad.Form()->get_btnNextEditBox()->isEnabled());
}

void TextPadTest::escEndsWithoutCommit() {
  CTextInPutWidget pad(QRect(0, 0, 300, 200), nullptr);
  pad.SetEditBoxList({numberField("1", 9)});
  QSignalSpy commits(&pad, &CTextInPutWidget::sigText4Index);
  // exec starts a modal loop. The timer makes the edit and presses Esc inside that loop.
  QTimer::singleShot(0, &pad, [&pad] {
    pad.Form()->get_lnEdBox()->setText(QStringLiteral("8"));
    QTest::keyClick(&pad, Qt::Key_Escape);
  });
  // Esc rejects the pad, and the changed text 8 is not committed.
  QCOMPARE(pad.exec(), int(QDialog::Rejected));
  QCOMPARE(commits.count(), 0);
}

void TextPadTest::keyboardProgram_data() {
  QTest::addColumn<bool>("tablet");
  QTest::addColumn<QString>("program");
  // On a machine flagged as a tablet PC the pad starts tabtip.exe; on other machines it starts
  // osk.exe.
  QTest::newRow("tablet PC") << true << "tabtip.exe";
  QTest::newRow("other machine") << false << "osk.exe";
}

void TextPadTest::keyboardProgram() {
  QFETCH(bool, tablet);
  QFETCH(QString, program);
  winx::setTabletPc(tablet);
  win32::clearShellExecuteLog();
  CTextInPutWidget pad(QRect(0, 0, 300, 200), nullptr);
  pad.SetEditBoxList({numberField("1", 9)});
  pad.show();
  const auto log = win32::shellExecuteLog();
  // Showing the pad starts exactly one program, opened with SW_SHOW.
  QCOMPARE(log.size(), 1);
  QCOMPARE(log.at(0).operation, QStringLiteral("open"));
  QCOMPARE(log.at(0).file, program);
  QCOMPARE(log.at(0).showCommand, SW_SHOW);
}

QTEST_MAIN(TextPadTest)
#include "test_text_pad.moc"
