// The forms access object and the pattern every window follows: a new
// factory and form per window, Esc reaching the page without closing the
// window, anchor-relative placement.
#include "AboutDetailCat.h"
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
};

void WindowPatternTest::instanceIsSharedAndNamesTheLibrary() {
  MUICtrler* first = MUICtrler::GetInstance();
  QCOMPARE(MUICtrler::GetInstance(), first);
  QCOMPARE(first->FileName(), QStringLiteral("ZeloCameraUI.dll"));
}

void WindowPatternTest::everyFactoryIsNew() {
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
  QVERIFY(first.Form() != second.Form());
  first.SetDetailText(QStringLiteral("one"), QString(), QString(), QString());
  second.SetDetailText(QStringLiteral("two"), QString(), QString(), QString());
  QCOMPARE(first.Form()->get_labelTitle()->parentWidget()->window(), &first);
  QCOMPARE(first.Form()->get_labelTitle()->text(), QStringLiteral("one"));
  QCOMPARE(second.Form()->get_labelTitle()->text(), QStringLiteral("two"));
}

using WindowMaker = std::function<QWidget*(COrvCameraMainPage*)>;
Q_DECLARE_METATYPE(WindowMaker)

void WindowPatternTest::escReachesThePageAndKeepsTheWindow_data() {
  QTest::addColumn<WindowMaker>("make");
  QTest::newRow("capture bar") << WindowMaker([](COrvCameraMainPage* p) -> QWidget* {
    return new CFunctionBtnCat(nullptr, p, p);
  });
  QTest::newRow("camera switch") << WindowMaker([](COrvCameraMainPage* p) -> QWidget* {
    return new CSelectDeviceCat(nullptr, p, p, 0);
  });
  QTest::newRow("snapshot overlay") << WindowMaker([](COrvCameraMainPage* p) -> QWidget* {
    return new CSnapDetailCat(nullptr, p);
  });
  QTest::newRow("recording overlay") << WindowMaker([](COrvCameraMainPage* p) -> QWidget* {
    return new CRecordDetailCat(nullptr, p);
  });
  QTest::newRow("about panel") << WindowMaker([](COrvCameraMainPage* p) -> QWidget* {
    return new CAboutDetailCat(nullptr, p);
  });
}

void WindowPatternTest::escReachesThePageAndKeepsTheWindow() {
  QFETCH(WindowMaker, make);
  COrvCameraMainPage page;
  QWidget* window = make(&page);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QApplication::setActiveWindow(window);
  QVERIFY(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window, Qt::Key_Escape);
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
  CAboutDetailCat about(anchor, nullptr);
  about.show();
  const QPoint g = anchor->mapToGlobal(QPoint(0, 0));
  QCOMPARE(about.pos(), QPoint(g.x() - about.width() - 10, g.y()));
  about.hide();
  anchor->move(100, 80);
  about.show();
  const QPoint moved = anchor->mapToGlobal(QPoint(0, 0));
  QCOMPARE(about.pos(), QPoint(moved.x() - about.width() - 10, moved.y()));
}

QTEST_MAIN(WindowPatternTest)
#include "test_window_pattern.moc"
