// The settings dialog: values shown and stored, the size list, flicker,
// the live video-quality change and its cancel, the text pad for the
// number fields, and the host's busy state around the pad.
#include "DeviceSettingDlg.h"
#include "OrvCameraMainPage.h"
#include "ScreenMaskDlg.h"
#include "RecordingHost.h"

#include "pavisk/ICTextInPutWidgetClass.h"
#include "pavisk/IDeviceSetting.h"
#include "event_wait.h"

#include <QSignalSpy>
#include <QtTest>
#include <QtWidgets>

namespace {

// Builds one entry per capability, with widths stepping by 320 and heights at three quarters of
// the width, so every row gets a distinct "W x H" text. For example, sizes({4, 7, 9}) gives
// 320x240 with capability 4, 640x480 with capability 7 and 960x720 with capability 9.
QList<ResolutionEntry> sizes(std::initializer_list<int> capabilities) {
  QList<ResolutionEntry> list;
  int width = 320;
  for (int capability : capabilities) {
    list.append({width, width * 3 / 4, capability});
    width += 320;
  }
  return list;
}

// Clicks the spin box's inner editor, found by Qt's fixed child name "qt_spinbox_lineedit". That
// editor is the spot where padEditsAField expects the text pad to open.
void clickLineEdit(QSpinBox* field) {
  auto* edit = field->findChild<QLineEdit*>(QStringLiteral("qt_spinbox_lineedit"));
  QTest::mouseClick(edit, Qt::LeftButton);
}

}  // namespace

// Each test builds a fresh page and dialog. They share only the stored configuration reached
// through m_settings, which init resets before every test function.
class SettingsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void recordTimeShown_data();
  void recordTimeShown();
  void okStoresTheValues();
  void freeRecordingStoresZero();
  void okThatCannotStoreSaysSo();
  void sizeSelection_data();
  void sizeSelection();
  void flickerRow_data();
  void flickerRow();
  void flipOnlyForInwardCamera();
  void cancelRestoresRecordQuality();
  void numberFieldsAreReadOnly();
  void numberFieldsShowTheirWidestValue();
  void padEditsAField();
  void titleDragLeavesMask();
  void diskInfo();
  void cornersAreRounded();

 private:
  // Tests write values here before building a dialog and read them back after OK or cancel. The
  // dialog shows what was set here and its OK changes what is read here, so both reach the same
  // stored configuration.
  CDeviceConfigInfoMgr m_settings;
};

// Qt Test calls init before each test function. Both preview qualities go back to -1, which the
// "automatic" row of sizeSelection treats as no selected size. Flip is not reset, so a test that
// depends on it sets it itself.
void SettingsDialogTest::init() {
  m_settings.SetScheduleRecordTime(0);
  m_settings.SetRecordQuality(0);
  m_settings.SetCaptureDelay(0);
  m_settings.SetPreviewQuality(0, -1);
  m_settings.SetPreviewQuality(1, -1);
}

// 3725 seconds splits as 3600 + 120 + 5, which is 1 h, 2 min and 5 s, and selects timed recording.
// A stored 0 means free recording, with all three fields at zero.
void SettingsDialogTest::recordTimeShown_data() {
  QTest::addColumn<qint64>("stored");
  QTest::addColumn<QList<int>>("fields");
  QTest::addColumn<bool>("timed");
  QTest::newRow("1 h 2 min 5 s") << qint64(3725) << QList<int>{1, 2, 5} << true;
  QTest::newRow("free") << qint64(0) << QList<int>{0, 0, 0} << false;
}

void SettingsDialogTest::recordTimeShown() {
  QFETCH(qint64, stored);
  QFETCH(QList<int>, fields);
  QFETCH(bool, timed);
  m_settings.SetScheduleRecordTime(stored);
  // The same page serves as the dialog's parent and as the page it reports to.
  COrvCameraMainPage page;
  CDeviceSettingDlg dialog(&page, &page);
  dialog.show();
  IDeviceSetting* f = dialog.Form();
  QCOMPARE((QList<int>{f->get_spinBox_RecordHour()->value(), f->get_spinBox_RecordMin()->value(),
                       f->get_spinBox_RecordSec()->value()}),
           fields);
  QCOMPARE(f->get_radio_RecordTime()->isChecked(), timed);
  QCOMPARE(f->get_radio_RecordFree()->isChecked(), !timed);
  // The screen mask must already stand while the dialog is shown.
  QVERIFY(dialog.Mask()->isVisible());
  // Showing the dialog puts a RecordQualityChanged call at the head of the page's log, because the
  // page is new and its log starts empty.
  QCOMPARE(page.log.first(), QStringLiteral("RecordQualityChanged(0)"));
}

void SettingsDialogTest::okStoresTheValues() {
  COrvCameraMainPage page;
  // Marks camera 1 as inward. SetResolutionList's second argument picks camera 1 next, so the flip
  // box is in play (see flipOnlyForInwardCamera).
  page.inwardIndexes = {1};
  CDeviceSettingDlg dialog(&page, &page);
  dialog.SetResolutionList(0, 1, sizes({4, 7, 9}));
  dialog.show();
  IDeviceSetting* f = dialog.Form();
  f->get_spinBox_DelayTime()->setValue(5);
  // Row 1 of sizes({4, 7, 9}) carries capability 7. Preview quality 1 is later expected to hold 7,
  // so OK stores the row's capability, not its index.
  f->get_comboBox_ImageSize()->setCurrentIndex(1);
  f->get_radio_RecordTime()->setChecked(true);
  f->get_spinBox_RecordHour()->setValue(1);
  f->get_spinBox_RecordMin()->setValue(1);
  f->get_spinBox_RecordSec()->setValue(1);
  f->get_chkFlip()->setChecked(false);
  f->get_chkAutoEnhance()->setChecked(true);
  // The log is cleared just before the video-quality change, so the expected log covers only that
  // change and the OK that follows.
  page.log.clear();
  f->get_comboBox_VideoQuality()->setCurrentIndex(2);
  f->get_btnOk_2()->click();
  QVERIFY(!dialog.isVisible());
  int value = 0;
  qint64 seconds = 0;
  m_settings.GetCaptureDelay(&value);
  QCOMPARE(value, 5);
  m_settings.GetPreviewQuality(1, &value);
  QCOMPARE(value, 7);
  m_settings.GetRecordQuality(&value);
  QCOMPARE(value, 2);
  m_settings.GetScheduleRecordTime(&seconds);
  // 1 h + 1 min + 1 s = 3600 + 60 + 1 = 3661 seconds.
  QCOMPARE(seconds, qint64(3661));
  m_settings.GetFlip(&value);
  QCOMPARE(value, 0);
  m_settings.GetAutoEnhance(&value);
  QCOMPARE(value, 1);
  QCOMPARE(page.log, (QStringList{"RecordQualityChanged(0)", "RecordQualityChanged(1)",
                                  "PreviewQualityChanged"}));
}

void SettingsDialogTest::freeRecordingStoresZero() {
  // A nonzero time is stored first, so reading back 0 proves that OK wrote it.
  m_settings.SetScheduleRecordTime(100);
  COrvCameraMainPage page;
  CDeviceSettingDlg dialog(&page, &page);
  dialog.show();
  dialog.Form()->get_spinBox_RecordMin()->setValue(9);
  // The minute field still reads 9 when free recording is chosen. OK must ignore the fields and
  // store 0.
  dialog.Form()->get_radio_RecordFree()->setChecked(true);
  dialog.btnOKClicked();
  // The value starts at -1, so a Get that writes nothing cannot pass as 0.
  qint64 seconds = -1;
  m_settings.GetScheduleRecordTime(&seconds);
  QCOMPARE(seconds, qint64(0));
}

// A settings file that cannot be written (a folder in its place, which
// even root cannot write over): OK says so, for whoever runs the dialog to
// tell the user once the dialog is gone (not the page from inside OK, while
// the dialog's mask still stands).
void SettingsDialogTest::okThatCannotStoreSaysSo() {
  COrvCameraMainPage page;
  CDeviceSettingDlg dialog(&page, &page);
  QSignalSpy notSaved(&dialog, &CDeviceSettingDlg::signalSettingsNotSaved);
  dialog.show();
  // A directory is created at the settings file's own path, which makes the file impossible to
  // write.
  const QString path = m_settings.FilePath();
  QFile::remove(path);
  QVERIFY(QDir().mkdir(path));
  page.log.clear();
  dialog.Form()->get_spinBox_DelayTime()->setValue(5);
  dialog.btnOKClicked();
  // The directory is removed before any check. A failing QCOMPARE returns early and would
  // otherwise leave it in place for later tests.
  QVERIFY(QDir().rmdir(path));
  // OK must emit signalSettingsNotSaved exactly once. The page must not get ReportSettingsNotSaved
  // from inside OK.
  QCOMPARE(notSaved.count(), 1);
  QVERIFY2(!page.log.contains(QStringLiteral("ReportSettingsNotSaved")),
           qPrintable(page.log.join(' ')));
}

// Rows trace the size choice. A stored 9 matches the capability of row 1 and stays 9. A stored 2
// matches no capability among 4, 5, 6 and 7, so it is taken as row 2, and OK then stores that
// row's 6. With only two rows, row 2 is clamped to row 1, giving 5. A stored -1 selects no row
// (index -1), and OK stores 0.
void SettingsDialogTest::sizeSelection_data() {
  QTest::addColumn<int>("stored");
  QTest::addColumn<QList<int>>("capabilities");
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("storedAfterOk");
  QTest::newRow("matching capability") << 9 << QList<int>{4, 9, 2} << 1 << 9;
  QTest::newRow("stored taken as a row") << 2 << QList<int>{4, 5, 6, 7} << 2 << 6;
  QTest::newRow("row clamped to the last") << 2 << QList<int>{4, 5} << 1 << 5;
  QTest::newRow("automatic: no row") << -1 << QList<int>{4, 5} << -1 << 0;
}

void SettingsDialogTest::sizeSelection() {
  QFETCH(int, stored);
  QFETCH(QList<int>, capabilities);
  QFETCH(int, row);
  QFETCH(int, storedAfterOk);
  m_settings.SetPreviewQuality(0, stored);
  COrvCameraMainPage page;
  CDeviceSettingDlg dialog(&page, &page);
  QList<ResolutionEntry> list;
  // Every entry here is 640x480, so only the capabilities tell the rows apart.
  for (int capability : capabilities) list.append({640, 480, capability});
  dialog.SetResolutionList(0, 0, list);
  QComboBox* combo = dialog.Form()->get_comboBox_ImageSize();
  QCOMPARE(combo->count(), capabilities.size());
  QCOMPARE(combo->itemText(0), QStringLiteral("640 x 480"));
  // The row is checked before show, so SetResolutionList makes the selection itself.
  QCOMPARE(combo->currentIndex(), row);
  dialog.show();
  dialog.btnOKClicked();
  int value = 0;
  m_settings.GetPreviewQuality(0, &value);
  QCOMPARE(value, storedAfterOk);
}

// When flicker is unsupported the row stays hidden and OK sets nothing. A known value shows the
// row and OK sends it back. A value of 0 shows the row but leaves the first radio uncheckable. An
// unknown 7 hides the row, yet OK still sends SetFlicker(1).
void SettingsDialogTest::flickerRow_data() {
  QTest::addColumn<int>("supported");
  QTest::addColumn<int>("flicker");
  QTest::addColumn<bool>("rowShown");
  QTest::addColumn<QString>("setOnOk");
  QTest::newRow("not supported") << 0 << 1 << false << QString();
  QTest::newRow("50 Hz") << 1 << 1 << true << "SetFlicker(1)";
  QTest::newRow("60 Hz") << 1 << 2 << true << "SetFlicker(2)";
  QTest::newRow("none: not checkable") << 1 << 0 << true << "SetFlicker(0)";
  QTest::newRow("unknown value") << 1 << 7 << false << "SetFlicker(1)";
}

void SettingsDialogTest::flickerRow() {
  QFETCH(int, supported);
  QFETCH(int, flicker);
  QFETCH(bool, rowShown);
  QFETCH(QString, setOnOk);
  COrvCameraMainPage page;
  // The dialog reads flicker support and the current flicker value from the page.
  page.flickerSupported = supported;
  page.flicker = flicker;
  CDeviceSettingDlg dialog(&page, &page);
  dialog.SetResolutionList(0, 0, sizes({0}));
  dialog.show();
  QCOMPARE(dialog.Form()->get_FlickerFrame()->isVisible(), rowShown);
  QCOMPARE(dialog.Form()->get_label()->isVisible(), rowShown);
  if (flicker == 0) {
    QVERIFY(!dialog.Form()->get_radio_Flicker1()->isCheckable());
    QVERIFY(!dialog.Form()->get_radio_Flicker2()->isChecked());
  }
  page.log.clear();
  dialog.btnOKClicked();
  // Only the SetFlicker entries are compared. An empty setOnOk means OK must make no SetFlicker
  // call.
  QCOMPARE(page.log.filter(QStringLiteral("SetFlicker")),
           setOnOk.isEmpty() ? QStringList() : QStringList{setOnOk});
}

void SettingsDialogTest::flipOnlyForInwardCamera() {
  // SetFlip takes a pointer to the value.
  const int on = 1;
  m_settings.SetFlip(&on);
  COrvCameraMainPage page;
  page.inwardIndexes = {1};
  CDeviceSettingDlg dialog(&page, &page);
  dialog.SetResolutionList(0, 0, sizes({0}));
  dialog.show();
  QVERIFY(!dialog.Form()->get_chkFlip()->isVisible());
  // Switching to camera 1, which is marked inward, must show the flip box. Camera 0 hides it.
  dialog.SetResolutionList(0, 1, sizes({0}));
  QVERIFY(dialog.Form()->get_chkFlip()->isVisible());
  // OK is pressed while camera 0 is current and the box is hidden. The stored flip must stay 1, so
  // a hidden box does not overwrite it.
  dialog.SetResolutionList(0, 0, sizes({0}));
  dialog.btnOKClicked();
  int flip = 0;
  m_settings.GetFlip(&flip);
  QCOMPARE(flip, 1);
}

void SettingsDialogTest::cancelRestoresRecordQuality() {
  m_settings.SetRecordQuality(1);
  COrvCameraMainPage page;
  CDeviceSettingDlg dialog(&page, &page);
  dialog.show();
  page.log.clear();
  // Changing the video quality stores the new value at once, before OK or cancel.
  dialog.Form()->get_comboBox_VideoQuality()->setCurrentIndex(2);
  int stored = 0;
  m_settings.GetRecordQuality(&stored);
  QCOMPARE(stored, 2);
  // The key click reaches the dialog only once its window is active.
  QApplication::setActiveWindow(&dialog);
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  QTest::keyClick(&dialog, Qt::Key_Escape);
  QVERIFY(!dialog.isVisible());
  m_settings.GetRecordQuality(&stored);
  QCOMPARE(stored, 1);
  // Two entries are expected: one from the live change and one from the restore that Esc triggers.
  QCOMPARE(page.log, (QStringList{"RecordQualityChanged(0)", "RecordQualityChanged(0)"}));
}

// Every spin box's editor is read-only and has no context menu. Values can then change only
// through the buttons or the text pad. The dialog need not be shown, because findChildren walks
// the widget tree anyway.
void SettingsDialogTest::numberFieldsAreReadOnly() {
  COrvCameraMainPage page;
  CDeviceSettingDlg dialog(&page, &page);
  for (QSpinBox* field : dialog.findChildren<QSpinBox*>()) {
    auto* edit = field->findChild<QLineEdit*>(QStringLiteral("qt_spinbox_lineedit"));
    QVERIFY(edit->isReadOnly());
    QCOMPARE(field->contextMenuPolicy(), Qt::NoContextMenu);
  }
}

// The skin puts the minus button left and the plus button right of the
// number; the fields were laid out with room for one button only and the
// number was hidden between the two.
void SettingsDialogTest::numberFieldsShowTheirWidestValue() {
  COrvCameraMainPage page;
  CDeviceSettingDlg dialog(&page, &page);
  dialog.show();
  const QList<QSpinBox*> fields = dialog.findChildren<QSpinBox*>();
  QCOMPARE(fields.size(), 4);
  for (QSpinBox* field : fields) {
    // Fills the option much as QSpinBox does for itself. The style can then report the width left
    // for the number once both buttons are placed.
    QStyleOptionSpinBox option;
    option.initFrom(field);
    option.rect = field->rect();
    option.subControls = QStyle::SC_All;
    option.frame = field->hasFrame();
    const QRect number = field->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                        QStyle::SC_SpinBoxEditField, field);
    // The widest text a field can show is its maximum value. The edit area must be at least that
    // wide.
    const int widest = field->fontMetrics().horizontalAdvance(QString::number(field->maximum()));
    QVERIFY2(number.width() >= widest, qPrintable(field->objectName()));
  }
}

void SettingsDialogTest::padEditsAField() {
  RecordingHost host;
  COrvCameraMainPage page;
  page.pluginHost = &host;
  CDeviceSettingDlg dialog(&page, &page);
  dialog.show();
  IDeviceSetting* f = dialog.Form();
  f->get_spinBox_RecordMin()->setValue(12);
  QStringList hostWhileOpen;
  bool selected = false;
  // clickLineEdit does not return while the pad is open. This timer therefore runs inside the
  // pad's event loop, waits until the pad is visible, and then drives it. A failing check in it
  // returns only from the lambda.
  QTimer::singleShot(0, &dialog, [&] {
    QTRY_VERIFY_WITH_TIMEOUT(dialog.TextPad() && dialog.TextPad()->isVisible(),
                             testsupport::kEventWaitMs);
    // The host's calls are recorded while the pad stands, to check the busy state during editing.
    hostWhileOpen = host.calls;
    QLineEdit* edit = dialog.TextPad()->Form()->get_lnEdBox();
    // The pad opens with the field's current text, 12, selected, so typing replaces it.
    selected = edit->selectedText() == QStringLiteral("12");
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("75"));
    // The second keystroke would make 75, which is above the minute field's maximum and is
    // refused, leaving "7".
    QCOMPARE(edit->text(), QStringLiteral("7"));
    edit->setText(QStringLiteral("30"));
    dialog.TextPad()->Form()->get_btnDone2()->click();
  });
  clickLineEdit(f->get_spinBox_RecordMin());
  // The pad is gone once Done closes it.
  QVERIFY(!dialog.TextPad());
  QVERIFY(selected);
  // The host is set busy with -1 while the pad is open and back to 0 after it closes.
  QCOMPARE(hostWhileOpen, QStringList{"SetBusy(-1)"});
  QCOMPARE(host.calls, (QStringList{"SetBusy(-1)", "SetBusy(0)"}));
  QCOMPARE(f->get_spinBox_RecordMin()->value(), 30);
  // Editing a time field through the pad selects timed recording.
  QVERIFY(f->get_radio_RecordTime()->isChecked());
}

void SettingsDialogTest::titleDragLeavesMask() {
  // maskParent is the dialog's parent and the widget the mask covers. The page is a separate
  // widget that the dialog only reports to.
  QWidget maskParent;
  maskParent.setGeometry(0, 0, 900, 700);
  maskParent.show();
  COrvCameraMainPage page;
  CDeviceSettingDlg dialog(&maskParent, &page);
  dialog.show();
  const QRect maskBefore = dialog.Mask()->geometry();
  const QPoint before = dialog.pos();
  QLabel* title = dialog.Form()->get_lblTitle();
  const QPoint start = title->mapToGlobal(QPoint(3, 3));
  // Press and move are sent straight to the title label. The move carries a held left button and a
  // global offset of 10 pixels to the right.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), start, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(title, &press);
  QMouseEvent move(QEvent::MouseMove, QPointF(13, 3), start + QPoint(10, 0), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(title, &move);
  QCOMPARE(dialog.pos(), before + QPoint(10, 0));
  QCOMPARE(dialog.Mask()->geometry(), maskBefore);
  // The mask covers maskParent in global coordinates, both before and after the drag.
  QCOMPARE(maskBefore, QRect(maskParent.mapToGlobal(QPoint(0, 0)), maskParent.size()));
}

void SettingsDialogTest::diskInfo() {
  // The dialog can be built with neither parent nor page.
  CDeviceSettingDlg dialog(nullptr, nullptr);
  dialog.SetDiskInfo(QStringLiteral("12 GB"), QStringLiteral("3 h"));
  // An empty free-space text leaves the earlier "12 GB" in place, while the recording-time text is
  // replaced.
  dialog.SetDiskInfo(QString(), QStringLiteral("2 h"));
  QCOMPARE(dialog.Form()->get_label_HDD()->text(), QStringLiteral("12 GB"));
  QCOMPARE(dialog.Form()->get_label_RecordTime()->text(), QStringLiteral("2 h"));
}

// The skin's corner masks cut the dialog's four corners round.
void SettingsDialogTest::cornersAreRounded() {
  COrvCameraMainPage page;
  CDeviceSettingDlg dialog(&page, &page);
  // The shape is read before show, so it is set up at construction.
  const QRegion shape = dialog.mask();
  const QRect r = dialog.rect();
  for (const QPoint& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
    QVERIFY2(!shape.contains(corner),
             qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
  // The centre and the midpoints of all four edges stay inside the shape, so only the corners are
  // cut.
  for (const QPoint& inside :
       {r.center(), QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom()),
        QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y())})
    QVERIFY(shape.contains(inside));
}

QTEST_MAIN(SettingsDialogTest)
#include "test_settings_dialog.moc"
