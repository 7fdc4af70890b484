// The forms access object and the pattern every window follows: a new
// factory and form per window, Esc reaching the page without closing the
// window, anchor-relative placement.
#include "AboutDetailCat.h"
#include "DeviceSettingDlg.h"
#include "ExitFullButtonCat.h"
#include "FirstPopup.h"
#include "FullScreenWnd.h"
#include "MessageBox.h"
#include "TextInPutWidget.h"
#include "TitlebarWidget.h"
#include "FunctionBtnCat.h"
#include "MUICtrler.h"
#include "OrvCameraMainPage.h"
#include "RecordDetailCat.h"
#include "SelectDeviceCat.h"
#include "SnapDetailCat.h"
#include "ToolbarWidget.h"

#include "pavisk/IUIFactory.h"

#include <QShortcut>
#include <QtWidgets>
#include <QtTest>

#include <functional>
#include <memory>

class WindowPatternTest : public QObject {
  Q_OBJECT

 private slots:
  void instanceIsSharedAndNamesTheLibrary();
  void everyFactoryIsNew();
  void twoWindowsHaveTheirOwnForms();
  void escReachesThePageAndKeepsTheWindow_data();
  void escReachesThePageAndKeepsTheWindow();
  void windowFollowsItsAnchor();
  void flagsAndBackground_data();
  void flagsAndBackground();
};

// GetInstance returns the same object on every call, and its FileName is the expected library file
// name.
void WindowPatternTest::instanceIsSharedAndNamesTheLibrary() {
  MUICtrler* first = MUICtrler::GetInstance();
  QCOMPARE(MUICtrler::GetInstance(), first);
  QCOMPARE(first->FileName(), QStringLiteral("ZeloCameraUI.dll"));
}

void WindowPatternTest::everyFactoryIsNew() {
  // Each CreateUIFactory call returns a distinct factory, and each one is given back through
  // DestroyUIFactory.
  IUIFactory* a = MUICtrler::GetInstance()->CreateUIFactory();
  IUIFactory* b = MUICtrler::GetInstance()->CreateUIFactory();
  QVERIFY(a && b);
  QVERIFY(a != b);
  QCOMPARE(QByteArray(a->get_AppName()), QByteArray("ZeloCamera"));
  MUICtrler::GetInstance()->DestroyUIFactory(a);
  MUICtrler::GetInstance()->DestroyUIFactory(b);
}

void WindowPatternTest::twoWindowsHaveTheirOwnForms() {
  COrvCameraMainPage page;
  CRecordDetailCat first(nullptr, &page);
  CRecordDetailCat second(nullptr, &page);
  // Two windows of the same kind each hold their own form.
  QVERIFY(first.Form() != second.Form());
  first.SetDetailText(QStringLiteral("one"), QString(), QString(), QString());
  second.SetDetailText(QStringLiteral("two"), QString(), QString(), QString());
  // The form's widgets sit inside the window that owns the form.
  QCOMPARE(first.Form()->get_labelTitle()->parentWidget()->window(), &first);
  QCOMPARE(first.Form()->get_labelTitle()->text(), QStringLiteral("one"));
  QCOMPARE(second.Form()->get_labelTitle()->text(), QStringLiteral("two"));
}

using WindowMaker = std::function<QWidget*(COrvCameraMainPage*)>;
// Declaring WindowMaker as a metatype lets a std::function be stored in a Qt Test data column.
Q_DECLARE_METATYPE(WindowMaker)

void WindowPatternTest::escReachesThePageAndKeepsTheWindow_data() {
  // Each row builds a window for the given page. The page becomes the window's parent (see
  // flagsAndBackground), so it deletes the window when the test ends.
  QTest::addColumn<WindowMaker>("make");
  QTest::newRow("capture bar") << WindowMaker(
      [](COrvCameraMainPage* p) -> QWidget* { return new CFunctionBtnCat(nullptr, p, p); });
  QTest::newRow("camera switch") << WindowMaker(
      [](COrvCameraMainPage* p) -> QWidget* { return new CSelectDeviceCat(nullptr, p, p, 0); });
  QTest::newRow("snapshot overlay") << WindowMaker(
      [](COrvCameraMainPage* p) -> QWidget* { return new CSnapDetailCat(nullptr, p); });
  QTest::newRow("recording overlay") << WindowMaker(
      [](COrvCameraMainPage* p) -> QWidget* { return new CRecordDetailCat(nullptr, p); });
  QTest::newRow("about panel") << WindowMaker(
      [](COrvCameraMainPage* p) -> QWidget* { return new CAboutDetailCat(nullptr, p); });
}

void WindowPatternTest::escReachesThePageAndKeepsTheWindow() {
  QFETCH(WindowMaker, make);
  COrvCameraMainPage page;
  QWidget* window = make(&page);
  window->show();
  // The window must be exposed and active before the key click can reach it.
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QApplication::setActiveWindow(window);
  QVERIFY(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window, Qt::Key_Escape);
  // Esc must reach the page as exactly one OnEscClicked, and the window must stay open.
  QCOMPARE(page.log, QStringList{QStringLiteral("OnEscClicked")});
  QVERIFY(window->isVisible());
}

void WindowPatternTest::windowFollowsItsAnchor() {
  QWidget anchorWindow;
  anchorWindow.setGeometry(300, 200, 400, 300);
  auto* anchor = new QWidget(&anchorWindow);
  anchor->setGeometry(200, 40, 60, 30);
  anchorWindow.show();
  QVERIFY(QTest::qWaitForWindowExposed(&anchorWindow));
  // The About panel is placed against the anchor widget. Its page is null.
  CAboutDetailCat about(anchor, nullptr);
  about.show();
  const QPoint g = anchor->mapToGlobal(QPoint(0, 0));
  // The panel's right edge sits 10 pixels left of the anchor's global left edge, and its top sits
  // level with the anchor's top.
  QCOMPARE(about.pos(), QPoint(g.x() - about.width() - 10, g.y()));
  about.hide();
  anchor->move(100, 80);
  // The position is worked out again at each show, so after the anchor moves the panel follows it.
  about.show();
  const QPoint moved = anchor->mapToGlobal(QPoint(0, 0));
  QCOMPARE(about.pos(), QPoint(moved.x() - about.width() - 10, moved.y()));
}

void WindowPatternTest::flagsAndBackground_data() {
  QTest::addColumn<WindowMaker>("make");
  QTest::addColumn<bool>("topLevel");
  QTest::addColumn<bool>("frameless");
  QTest::addColumn<bool>("translucent");
  // This helper adds one row. Column order: top-level, frameless, translucent background.
  auto row = [](const char* name, WindowMaker make, bool top, bool frameless, bool translucent) {
    QTest::newRow(name) << make << top << frameless << translucent;
  };
  row(
      "About panel",
      [](COrvCameraMainPage* p) -> QWidget* { return new CAboutDetailCat(nullptr, p); }, true, true,
      true);
  row(
      "settings dialog",
      [](COrvCameraMainPage* p) -> QWidget* { return new CDeviceSettingDlg(p, p); }, true, true,
      false);
  row(
      "exit overlay",
      [](COrvCameraMainPage* p) -> QWidget* { return new CExitFullButtonCat(nullptr, p, p); }, true,
      true, true);
  row(
      "GPS prompt", [](COrvCameraMainPage* p) -> QWidget* { return new CFirstPopup(p, p); }, true,
      true, true);
  row(
      "snapshot overlay",
      [](COrvCameraMainPage* p) -> QWidget* { return new CSnapDetailCat(nullptr, p); }, true, true,
      true);
  row(
      "full-screen window",
      [](COrvCameraMainPage* p) -> QWidget* { return new CFullScreenWnd(nullptr, p); }, true, true,
      false);
  row(
      "message box", [](COrvCameraMainPage* p) -> QWidget* { return new CMessageBox(p, nullptr); },
      true, true, true);
  row(
      "capture bar",
      [](COrvCameraMainPage* p) -> QWidget* { return new CFunctionBtnCat(nullptr, p, p); }, true,
      true, true);
  row(
      "recording overlay",
      [](COrvCameraMainPage* p) -> QWidget* { return new CRecordDetailCat(nullptr, p); }, true,
      true, true);
  // The camera switch is the only top-level row without the frameless hint.
  row(
      "camera switch",
      [](COrvCameraMainPage* p) -> QWidget* { return new CSelectDeviceCat(nullptr, p, p, 0); },
      true, false, true);
  row(
      "text pad",
      [](COrvCameraMainPage* p) -> QWidget* { return new CTextInPutWidget(QRect(), p); }, true,
      true, true);
  // The title bar and the tool bar are child widgets, not windows.
  row(
      "title bar", [](COrvCameraMainPage* p) -> QWidget* { return new TitlebarWidget(p); }, false,
      false, false);
  row(
      "tool bar",
      [](COrvCameraMainPage* p) -> QWidget* { return new CToolbarWidget(nullptr, p, 0); }, false,
      true, true);
}

void WindowPatternTest::flagsAndBackground() {
  QFETCH(WindowMaker, make);
  QFETCH(bool, topLevel);
  QFETCH(bool, frameless);
  QFETCH(bool, translucent);
  COrvCameraMainPage page;
  QWidget* window = make(&page);
  QCOMPARE(window->isWindow(), topLevel);
  // Every window has the page as its parent, including those built with nullptr as their first
  // argument, so the page deletes them.
  QCOMPARE(window->parent(), &page);
  QCOMPARE(bool(window->windowFlags() & Qt::FramelessWindowHint), frameless);
  QCOMPARE(window->testAttribute(Qt::WA_TranslucentBackground), translucent);
}

QTEST_MAIN(WindowPatternTest)
#include "test_window_pattern.moc"
