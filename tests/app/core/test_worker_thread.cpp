// The page's worker thread, the still-image event and the engine message
// filter.
#include "event_wait.h"
#include "MyThread.h"
#include "OrvCameraMainPage.h"
#include "StillImageEvent.h"

#include <windows.h>

#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// Passed to CountTick through a void*. onGuiThread starts true and is only ever ANDed, so a single
// tick off the GUI thread keeps it false.
struct TickLog {
  int ticks = 0;
  bool onGuiThread = true;
};

// Used as the worker's timer callback, with the TickLog as its data. It counts each tick and notes
// whether every tick ran on the application's main thread.
void CountTick(void* data) {
  auto* log = static_cast<TickLog*>(data);
  ++log->ticks;
  log->onGuiThread = log->onGuiThread && QThread::currentThread() == qApp->thread();
}

// Receives the messages of one window.
class MessageSink : public win32::MessageWidget<QWidget> {
 public:
  // Copies of every message winEvent saw for this widget, in arrival order.
  QVector<MSG> received;

 protected:
  // Returning false passes the message on to normal handling, so the sink only observes.
  bool winEvent(MSG* message, long*) override {
    received.append(*message);
    return false;
  }
};

}  // namespace

class TestWorkerThread : public QObject {
  Q_OBJECT

 private slots:
  void timerTicksReachTheGuiThread();
  void modeOfARunningWorkerIsNotChanged();
  void workerWaitedBeforeReuse();
  void lateTickAfterFinishIsIgnored();
  void stillImageEventOwnsACopy_data();
  void stillImageEventOwnsACopy();
  void engineNotificationsForOtherWindowsReachThePage();
};

// Ticks every 20 ms until at least three have arrived, then checks that all of them were delivered
// on the GUI thread. exit(0) and wait() end the run before the worker is destroyed.
void TestWorkerThread::timerTicksReachTheGuiThread() {
  CMyThread worker;
  TickLog log;
  QVERIFY(worker.SetTimerCallback(20, CountTick, &log));
  worker.start();
  QTRY_VERIFY_WITH_TIMEOUT(log.ticks >= 3, testsupport::kEventWaitMs);
  QVERIFY(log.onGuiThread);
  worker.exit(0);
  QVERIFY(worker.wait(testsupport::kEventWaitMs));
}

// While the thread runs, both mode changes are refused and the timer mode stays. After
// StopAndWait, SetImageData is accepted and switches the worker out of periodic mode.
void TestWorkerThread::modeOfARunningWorkerIsNotChanged() {
  CMyThread worker;
  TickLog log;
  worker.SetTimerCallback(20, CountTick, &log);
  worker.start();
  QTRY_VERIFY_WITH_TIMEOUT(worker.isRunning(), testsupport::kEventWaitMs);
  const char bytes[4] = {1, 2, 3, 4};
  QVERIFY(!worker.SetImageData(bytes, 4, nullptr));
  QVERIFY(!worker.SetTimerCallback(1000, CountTick, &log));
  QVERIFY(worker.IsPeriodic());
  worker.StopAndWait();
  QVERIFY(worker.SetImageData(bytes, 4, nullptr));
  QVERIFY(!worker.IsPeriodic());
}

// exit(0) and an immediate start() would leave the new run unstarted.
void TestWorkerThread::workerWaitedBeforeReuse() {
  CMyThread worker;
  TickLog first, second;
  worker.SetTimerCallback(20, CountTick, &first);
  worker.start();
  QTRY_VERIFY_WITH_TIMEOUT(first.ticks >= 1, testsupport::kEventWaitMs);
  // StopAndWait returns only once the thread has ended, so the next start() begins a real second
  // run that ticks into the second log.
  worker.StopAndWait();
  QVERIFY(worker.SetTimerCallback(20, CountTick, &second));
  worker.start();
  QTRY_VERIFY_WITH_TIMEOUT(second.ticks >= 2, testsupport::kEventWaitMs);
  worker.StopAndWait();
}

void TestWorkerThread::lateTickAfterFinishIsIgnored() {
  CMyThread worker;
  TickLog log;
  // A 5 ms interval over a 50 ms wait leaves ticks queued for the GUI thread at the moment of the
  // stop.
  worker.SetTimerCallback(5, CountTick, &log);
  worker.start();
  QTest::qWait(50);
  worker.StopAndWait();
  // Ticks queued before the stop are still in the GUI queue; they do nothing now.
  const int ticks = log.ticks;
  // Delivers those queued ticks; the count must not change.
  QCoreApplication::processEvents();
  QCOMPARE(log.ticks, ticks);
}

// The empty row checks that a zero-length event still copies cleanly and reports length 0.
void TestWorkerThread::stillImageEventOwnsACopy_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("picture") << QByteArray("packed bitmap bytes");
  QTest::newRow("empty") << QByteArray();
}

void TestWorkerThread::stillImageEventOwnsACopy() {
  QFETCH(QByteArray, bytes);
  QByteArray source = bytes;
  StillImageEvent event(source.constData(), source.size());
  // Overwriting the source after construction proves the event holds its own copy of the bytes.
  source.fill('x');
  QCOMPARE(static_cast<int>(event.type()), 1500);
  QCOMPARE(event.length(), bytes.size());
  QCOMPARE(QByteArray(event.buffer(), event.length()), bytes);
}

// The filter must never consume a message: all three calls return false, and only the notification
// addressed to the other window is posted to the page.
void TestWorkerThread::engineNotificationsForOtherWindowsReachThePage() {
  MessageSink page, other;
  SetEngineMessageTarget(win32::hwndOf(&page));
  long result = 0;
  MSG toOther = {win32::hwndOf(&other), WM_ORV_ENGINE_NOTIFY, 7, 9, 0, {0, 0}};
  QVERIFY(!AppEventFilter(&toOther, &result));
  MSG toPage = {win32::hwndOf(&page), WM_ORV_ENGINE_NOTIFY, 7, 9, 0, {0, 0}};
  QVERIFY(!AppEventFilter(&toPage, &result));
  MSG otherMessage = {win32::hwndOf(&other), WM_USER + 5, 1, 2, 0, {0, 0}};
  QVERIFY(!AppEventFilter(&otherMessage, &result));
  // Only the copy addressed to another window is posted to the page, once.
  QTRY_VERIFY_WITH_TIMEOUT(!page.received.isEmpty(), testsupport::kEventWaitMs);
  // Lets any further posts arrive, so a second copy would show up in the size check below.
  QCoreApplication::processEvents();
  QCOMPARE(page.received.size(), 1);
  QCOMPARE(page.received[0].message, static_cast<UINT>(WM_ORV_ENGINE_NOTIFY));
  QCOMPARE(page.received[0].wParam, static_cast<WPARAM>(7));
  QCOMPARE(page.received[0].lParam, static_cast<LPARAM>(9));
  // Clears the target so the filter has nowhere to post after this test.
  SetEngineMessageTarget(nullptr);
}

QTEST_MAIN(TestWorkerThread)
#include "test_worker_thread.moc"
