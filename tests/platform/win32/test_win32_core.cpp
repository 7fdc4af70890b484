#include <windows.h>

#include <QtTest>

class TestWin32Core : public QObject {
  Q_OBJECT
 private slots:
  void lastErrorIsPerThread();
  void wideStringCopy();
};

void TestWin32Core::lastErrorIsPerThread() {
  SetLastError(ERROR_ALREADY_EXISTS);
  DWORD other = 1;
  QThread* t = QThread::create([&] { other = GetLastError(); });
  t->start();
  t->wait();
  delete t;
  QCOMPARE(other, ERROR_SUCCESS);
  QCOMPARE(GetLastError(), ERROR_ALREADY_EXISTS);
}

void TestWin32Core::wideStringCopy() {
  WCHAR buf[4];
  QVERIFY(win32::wcopy(buf, 4, QStringLiteral("abc")));
  QCOMPARE(win32::toQString(buf), QStringLiteral("abc"));
  QVERIFY(!win32::wcopy(buf, 3, QStringLiteral("abc")));
  QCOMPARE(buf[0], u'\0');
  QCOMPARE(win32::wcompareNoCase(u"ABC", u"abc"), 0);
}

QTEST_GUILESS_MAIN(TestWin32Core)
#include "test_win32_core.moc"
