// The wait indicator, the busy cursor and the private fonts.
#include "event_wait.h"
#include "BusyCursor.h"
#include "PrivateFonts.h"
#include "WaitWindow.h"

#include <windows.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QWidget>
#include <QtTest>

class TestWaitWindow : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();

  void nestedObjectsShareOneThread();
  void destroyedAtOnceEndsItsThread();
  void animationCyclesThroughTheFrames();
  void hiddenWhileOwnerIsMaximised();
  void lateThreadKeepsItsOwnStopToken();
  void busyCursorNests();
  void privateFontsFromFontList();
  void shippedFontsCarryTheFormsFamilies();
};

void TestWaitWindow::cleanup() {
  CWaitWindow::SetThreadStartDelay(0);
  QTRY_COMPARE_WITH_TIMEOUT(CWaitWindow::LiveThreadCount(), 0, testsupport::kEventWaitMs);
}

void TestWaitWindow::nestedObjectsShareOneThread() {
  QWidget owner;
  owner.setGeometry(100, 100, 400, 300);
  owner.show();
  {
    CWaitWindow outer(win32::hwndOf(&owner));
    {
      CWaitWindow inner(win32::hwndOf(&owner));
      QCOMPARE(CWaitWindow::NestingCount(), 2);
      QCOMPARE(CWaitWindow::LiveThreadCount(), 1);
    }
    QCOMPARE(CWaitWindow::NestingCount(), 1);
    QCOMPARE(CWaitWindow::LiveThreadCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(CWaitWindow::IsIndicatorVisible(), testsupport::kEventWaitMs);
  }
  QCOMPARE(CWaitWindow::NestingCount(), 0);
  QTRY_COMPARE_WITH_TIMEOUT(CWaitWindow::LiveThreadCount(), 0, testsupport::kEventWaitMs);
  QCOMPARE(CWaitWindow::LastExitCode(), 8);
}

void TestWaitWindow::destroyedAtOnceEndsItsThread() {
  { CWaitWindow wait(nullptr); }
  QTRY_COMPARE_WITH_TIMEOUT(CWaitWindow::LiveThreadCount(), 0, testsupport::kEventWaitMs);
  QVERIFY(CWaitWindow::LastExitCode() == 3 || CWaitWindow::LastExitCode() == 8);
  QVERIFY(!CWaitWindow::IsIndicatorVisible());
}

void TestWaitWindow::animationCyclesThroughTheFrames() {
  // The program folder holds frames 1 to 12; each tick shows the next.
  QVERIFY(QFile::exists(win32::programFolder() + QStringLiteral("WaitImage/Loading_12.png")));
  CWaitWindow wait(nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(CWaitWindow::FramesShown() >= 3, testsupport::kEventWaitMs);
}

void TestWaitWindow::hiddenWhileOwnerIsMaximised() {
  QWidget owner;
  owner.setGeometry(100, 100, 400, 300);
  owner.show();
  CWaitWindow wait(win32::hwndOf(&owner));
  QTRY_VERIFY_WITH_TIMEOUT(CWaitWindow::IsIndicatorVisible(), testsupport::kEventWaitMs);
  owner.showMaximized();
  QTRY_VERIFY_WITH_TIMEOUT(!CWaitWindow::IsIndicatorVisible(), testsupport::kEventWaitMs);
  owner.showNormal();
  QTRY_VERIFY_WITH_TIMEOUT(CWaitWindow::IsIndicatorVisible(), testsupport::kEventWaitMs);
}

// A thread that starts late (after its run was stopped and a new run began)
// must still see its own run's stop and end.
void TestWaitWindow::lateThreadKeepsItsOwnStopToken() {
  CWaitWindow::SetThreadStartDelay(300);
  { CWaitWindow first(nullptr); }  // stopped before its thread did anything
  CWaitWindow::SetThreadStartDelay(0);
  {
    CWaitWindow second(nullptr);
    // The first run's thread wakes up while the second run goes on, and
    // ends; one holding on to the second run's stop token would stay.
    QTRY_COMPARE_WITH_TIMEOUT(CWaitWindow::LiveThreadCount(), 1, testsupport::kEventWaitMs);
  }
  QTRY_COMPARE_WITH_TIMEOUT(CWaitWindow::LiveThreadCount(), 0, testsupport::kEventWaitMs);
}

void TestWaitWindow::busyCursorNests() {
  {
    CBusyCursor outer;
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      CBusyCursor inner;
      QCOMPARE(CBusyCursor::Count(), 2);
    }
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  QVERIFY(!QApplication::overrideCursor());
  CBusyCursor::Adjust(-1);
  QCOMPARE(CBusyCursor::Count(), 0);
  QVERIFY(!QApplication::overrideCursor());
}

void TestWaitWindow::privateFontsFromFontList() {
  QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/FontList"));
  QVERIFY(!fonts.exists() || fonts.removeRecursively());
  {
    CPrivateFonts none;
    QCOMPARE(CPrivateFonts::RegisteredCount(), 0);
  }
  // A font file of the system, when one is there, registers and goes again.
  const QStringList candidates = {
      QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")};
  QString font;
  for (const QString& c : candidates)
    if (QFile::exists(c)) font = c;
  if (font.isEmpty()) QSKIP("no font file of the system to register");
  QVERIFY(fonts.mkpath(QStringLiteral(".")));
  QVERIFY(QFile::copy(font, fonts.filePath(QStringLiteral("Test.ttf"))));
  {
    CPrivateFonts registered;
    QCOMPARE(CPrivateFonts::RegisteredCount(), 1);
  }
  QCOMPARE(CPrivateFonts::RegisteredCount(), 0);
  QVERIFY(fonts.removeRecursively());
}

// The program folder's FontList holds the two families that the forms'
// style sheets name.
void TestWaitWindow::shippedFontsCarryTheFormsFamilies() {
  const QDir fonts(QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")) + QStringLiteral("/FontList"));
  QStringList families;
  for (const QFileInfo& file : fonts.entryInfoList(QDir::Files)) {
    const int id = QFontDatabase::addApplicationFont(file.filePath());
    QVERIFY2(id >= 0, qPrintable(file.fileName()));
    families << QFontDatabase::applicationFontFamilies(id);
    QFontDatabase::removeApplicationFont(id);
  }
  families.sort();
  QCOMPARE(families,
           (QStringList{QStringLiteral("ZedUdir-Heavy"), QStringLiteral("ZedUdir-Medium")}));
}

QTEST_MAIN(TestWaitWindow)
#include "test_wait_window.moc"
