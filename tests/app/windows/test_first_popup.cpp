// The first-run GPS prompt: the last GPS choice wins, any close ends the
// first run, and the prompt spans its anchor within the screen's work area.
#include "FirstPopup.h"
#include "ScreenMaskDlg.h"

#include "pavisk/IFirstPopup.h"

#include <QtTest>
#include <QtWidgets>

// The fixture reads back through its own CDeviceConfigInfoMgr the GPS and first-run settings that
// the popup writes. init sets both to 1 before every test, so no row inherits another's choices.
class FirstPopupTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void choicesAndClose_data();
  void choicesAndClose();
  void escClosesLikeOk();
  void spansTheAnchor();
  void staysWithinTheWorkAreaOverAWiderAnchor();
  void followsItsAnchor();
  void minimisedAnchorKeepsPosition();

 private:
  // The value starts at -1, so a getter that writes nothing shows up as -1 rather than as a valid
  // 0 or 1.
  int supportGps() {
    int value = -1;
    m_settings.GetSupportGPS(&value);
    return value;
  }
  int firstRun() {
    int value = -1;
    m_settings.GetFirstRun(&value);
    return value;
  }
  CDeviceConfigInfoMgr m_settings;
};

void FirstPopupTest::init() {
  const int on = 1;
  m_settings.SetSupportGPS(&on);
  m_settings.SetFirstRun(&on);
}

// The last GPS button pressed decides the stored value. Closing without any press keeps the 1 set
// by init.
void FirstPopupTest::choicesAndClose_data() {
  QTest::addColumn<QStringList>("presses");
  QTest::addColumn<int>("gps");
  QTest::newRow("on, off, close") << QStringList{"on", "off"} << 0;
  QTest::newRow("off, on") << QStringList{"off", "on"} << 1;
  QTest::newRow("close only keeps the setting") << QStringList{} << 1;
}

void FirstPopupTest::choicesAndClose() {
  QFETCH(QStringList, presses);
  QFETCH(int, gps);
  QWidget parent;
  parent.resize(800, 600);
  CFirstPopup popup(&parent, &parent);
  popup.show();
  QVERIFY(popup.Mask()->isVisible());
  for (const QString& press : presses)
    (press == QLatin1String("on") ? popup.Form()->get_btnGPSOn() : popup.Form()->get_btnGPSOff())
        ->click();
  // Pressing the GPS buttons neither closes the prompt nor ends the first run; only the close
  // button does both.
  QVERIFY(popup.isVisible());
  QCOMPARE(firstRun(), 1);
  popup.Form()->get_btnClose()->click();
  QVERIFY(!popup.isVisible());
  QVERIFY(!popup.Mask()->isVisible());
  QCOMPARE(supportGps(), gps);
  QCOMPARE(firstRun(), 0);
}

void FirstPopupTest::escClosesLikeOk() {
  CFirstPopup popup(nullptr, nullptr);
  // A zero-delay timer fires only once exec has started its loop, so the Escape key reaches a
  // running modal prompt. Escape ends the first run but leaves GPS as init set it.
  QTimer::singleShot(0, &popup, [&popup] { QTest::keyClick(&popup, Qt::Key_Escape); });
  popup.exec();
  QCOMPARE(firstRun(), 0);
  QCOMPARE(supportGps(), 1);
}

void FirstPopupTest::spansTheAnchor() {
  QWidget anchor;
  anchor.setGeometry(40, 30, 700, 500);
  anchor.show();
  CFirstPopup popup(&anchor, &anchor);
  popup.show();
  const QPoint g = anchor.mapToGlobal(QPoint(0, 0));
  QCOMPARE(popup.width(), 700);
  // The prompt takes the anchor's width and left edge and is centred vertically. For example, a
  // 200 px prompt over the 500 px anchor sits 150 px below its top.
  QCOMPARE(popup.pos(), QPoint(g.x(), g.y() + (500 - popup.height()) / 2));
}

// An anchor wider than the screen's work area (a full-screen window left
// at the size of a larger screen) would take the close button beyond the
// edge: the prompt keeps within the work area.
void FirstPopupTest::staysWithinTheWorkAreaOverAWiderAnchor() {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget anchor;
  // This anchor starts 100 px left of the work area and is 300 px wider, so it overhangs the right
  // edge by 200 px.
  anchor.setGeometry(area.x() - 100, area.y(), area.width() + 300, area.height());
  anchor.show();
  CFirstPopup popup(&anchor, &anchor);
  popup.show();
  QVERIFY2(area.contains(popup.frameGeometry()), qPrintable(QStringLiteral("prompt at %1,%2 %3x%4")
                                                                .arg(popup.x())
                                                                .arg(popup.y())
                                                                .arg(popup.width())
                                                                .arg(popup.height())));
  // The width is clamped to the work area's width instead of following the anchor.
  QCOMPARE(popup.width(), area.width());
}

// Shown, the prompt and its mask follow the anchor when it changes size.
void FirstPopupTest::followsItsAnchor() {
  QWidget anchor;
  anchor.setGeometry(40, 30, 700, 500);
  anchor.show();
  CFirstPopup popup(&anchor, &anchor);
  popup.show();
  // The anchor is resized after the prompt is shown, and the prompt and mask follow it with no
  // further call.
  anchor.setGeometry(20, 10, 600, 400);
  const QPoint g = anchor.mapToGlobal(QPoint(0, 0));
  QCOMPARE(popup.width(), 600);
  QCOMPARE(popup.pos(), QPoint(g.x(), g.y() + (400 - popup.height()) / 2));
  QCOMPARE(popup.Mask()->geometry(), anchor.frameGeometry());
}

void FirstPopupTest::minimisedAnchorKeepsPosition() {
  QWidget anchor;
  // -32000,-32000 is where Windows places minimised windows. AdjustPosition must then keep the
  // prompt's own position while still taking the anchor's width.
  anchor.setGeometry(-32000, -32000, 640, 480);
  CFirstPopup popup(&anchor, nullptr);
  popup.move(77, 88);
  popup.AdjustPosition();
  QCOMPARE(popup.pos(), QPoint(77, 88));
  QCOMPARE(popup.width(), 640);
}

QTEST_MAIN(FirstPopupTest)
#include "test_first_popup.moc"
