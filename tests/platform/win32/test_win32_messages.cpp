// The message bus: posts from any thread, sends, time-outs, WM_QUIT, thread
// queues, broadcasts and the widget mixin.
#include <windows.h>

#include <QtTest>
#include <QtWidgets>

#include <atomic>
#include <cstring>
#include <utility>

#include "event_wait.h"

namespace {

// A private message number that Recorder reports as handled, so SendMessageW returns what it
// computes: twice wParam.
constexpr UINT kDeferredInit = WM_USER + 1000;

// Records every message it gets and the thread it got it on.
class Recorder : public win32::MessageWidget<QWidget> {
  Q_OBJECT

 public:
  using win32::MessageWidget<QWidget>::MessageWidget;
  // Copies of each message in arrival order; the entry at the same index in threads names the
  // thread it ran on.
  QList<MSG> messages;
  QList<QThread*> threads;
  QString copied;
  // What winEvent returns for WM_CLOSE: false leaves the close to the default handling, which
  // hides the widget.
  bool handleClose = true;
  // Delay added to each winEvent call, in milliseconds; 0 means none.
  int blockMs = 0;

 protected:
  bool winEvent(MSG* message, long* result) override {
    messages.append(*message);
    threads.append(QThread::currentThread());
    if (blockMs) QThread::msleep(static_cast<unsigned long>(blockMs));
    if (message->message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message->lParam);
      // cbData counts bytes including the terminating null, so the length in UTF-16 units is
      // cbData / 2 - 1: "a|b|c" with its null is 12 bytes, giving 5.
      copied = QString::fromUtf16(static_cast<const char16_t*>(data->lpData),
                                  static_cast<int>(data->cbData / 2) - 1);
      *result = static_cast<long>(data->cbData);
      return true;
    }
    if (message->message == WM_CLOSE) return handleClose;
    *result = static_cast<long>(message->wParam * 2);
    // Only kDeferredInit is reported handled, so the doubled wParam reaches a sender for it alone;
    // WM_CLOSE returns before the result is set.
    return message->message == kDeferredInit;
  }
};

// Deletes its partner window when a broadcast reaches it. Its storage is
// kept and scribbled over after deletion (released at the end of the test),
// so a broadcast that still touches a deleted window crashes at once instead
// of reading memory that happens to look alive.
class PartnerDeleter final : public Recorder {
 public:
  using Recorder::Recorder;
  QPointer<QWidget> partner;
  // Blocks handed to operator delete, with their sizes, kept allocated until releaseGraveyard.
  static QList<std::pair<void*, size_t>> graveyard;

  // Runs instead of the global delete for every PartnerDeleter, including the survivor each test
  // deletes, so all of them end up in graveyard.
  static void operator delete(void* block, size_t size) {
    std::memset(block, 0xA5, size);
    graveyard.append({block, size});
  }
  static void releaseGraveyard() {
    // Frees through the global operator delete, bypassing the class one above, which would only
    // record the block again.
    for (const auto& grave : graveyard) ::operator delete(grave.first);
    graveyard.clear();
  }

 protected:
  bool winEvent(MSG* message, long* result) override {
    // Records the message first, so the survivor's messages hold the broadcast even though it then
    // deletes its partner.
    Recorder::winEvent(message, result);
    if (message->message == WM_POWERBROADCAST || message->message == WM_DISPLAYCHANGE)
      delete partner.data();
    return false;
  }
};
QList<std::pair<void*, size_t>> PartnerDeleter::graveyard;

// Runs f on a new thread and keeps the GUI thread's events flowing until it ends, so messages the
// worker posts or sends to GUI-thread windows get delivered; a send from the worker would
// otherwise wait on a GUI thread stuck in wait().
template <class F>
void runInThread(F f) {
  QThread* t = QThread::create(f);
  t->start();
  while (!t->wait(10)) QCoreApplication::processEvents();
  delete t;
}

}  // namespace

class TestWin32Messages : public QObject {
  Q_OBJECT
 private slots:
  void mixinKeepsMetaObject();
  void postFromWorkerArrivesOnGuiThreadInOrder();
  void sendOnGuiThreadRunsAtOnce();
  void sendFromWorkerWaitsForResult();
  void sendTimeoutWhenGuiThreadIsBusy();
  void postToNullFails();
  void unhandledCloseClosesWidget();
  void broadcastReachesTopLevels();
  void broadcastSkipsWindowDeletedByAnotherWindow_data();
  void broadcastSkipsWindowDeletedByAnotherWindow();
  void quitEndsEventLoop();
  void threadQueue();
};

void TestWin32Messages::mixinKeepsMetaObject() {
  Recorder r;
  // Recorder declares Q_OBJECT, so its own class name is reported, not the mixin's.
  QCOMPARE(r.metaObject()->className(), "Recorder");
  QVERIFY(r.inherits("QWidget"));
}

void TestWin32Messages::postFromWorkerArrivesOnGuiThreadInOrder() {
  Recorder r;
  const HWND hwnd = win32::hwndOf(&r);
  runInThread([hwnd] {
    // wParam numbers the posts 0 to 49 so their order can be checked on arrival.
    for (WPARAM i = 0; i < 50; ++i) QVERIFY(PostMessageW(hwnd, WM_USER + 1, i, 0));
  });
  QTRY_COMPARE_WITH_TIMEOUT(r.messages.size(), 50, testsupport::kEventWaitMs);
  for (int i = 0; i < 50; ++i) {
    QCOMPARE(r.messages.at(i).wParam, WPARAM(i));
    QCOMPARE(r.messages.at(i).hwnd, hwnd);
    // Each message must run on the GUI thread, whichever thread posted it.
    QCOMPARE(r.threads.at(i), qApp->thread());
  }
}

void TestWin32Messages::sendOnGuiThreadRunsAtOnce() {
  Recorder r;
  // Handled synchronously: 21 doubled gives 42, and the message is recorded before SendMessageW
  // returns.
  QCOMPARE(SendMessageW(win32::hwndOf(&r), kDeferredInit, 21, 0), LRESULT(42));
  QCOMPARE(r.messages.size(), 1);
  // A handle no window owns yields 0.
  QCOMPARE(SendMessageW(reinterpret_cast<HWND>(quintptr(0x7777)), kDeferredInit, 1, 0), LRESULT(0));
}

void TestWin32Messages::sendFromWorkerWaitsForResult() {
  Recorder r;
  const HWND hwnd = win32::hwndOf(&r);
  LRESULT result = 0;
  QThread* gotOn = nullptr;
  // The worker blocks in SendMessageW until the GUI thread, kept running by runInThread, handles
  // it: 5 doubled gives 10.
  runInThread([&] { result = SendMessageW(hwnd, kDeferredInit, 5, 0); });
  QCOMPARE(result, LRESULT(10));
  gotOn = r.threads.value(0);
  QCOMPARE(gotOn, qApp->thread());
}

void TestWin32Messages::sendTimeoutWhenGuiThreadIsBusy() {
  Recorder r;
  const HWND hwnd = win32::hwndOf(&r);
  std::atomic<bool> done{false};
  LRESULT ok = 1;
  DWORD error = 0;
  QThread* t = QThread::create([&] {
    const QString text = QStringLiteral("a|b|c");
    // The size counts the terminating null, (5 + 1) * 2 = 12 bytes; text lives only inside the
    // lambda, so it is gone once the sender gives up.
    COPYDATASTRUCT data{0, static_cast<DWORD>((text.size() + 1) * 2),
                        const_cast<ushort*>(text.utf16())};
    DWORD_PTR result = 0;
    // The GUI thread below only sleeps, so the 100 ms limit passes; the call then returns 0, and
    // GetLastError is read at once on the same thread.
    ok = SendMessageTimeoutW(hwnd, WM_COPYDATA, 4, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                             100, &result);
    error = GetLastError();
    done = true;
  });
  t->start();
  // The GUI thread processes no events meanwhile: the sender gives up.
  QElapsedTimer clock;
  clock.start();
  while (!done && clock.elapsed() < testsupport::kEventWaitMs) QThread::msleep(10);
  // done is atomic because the worker writes it while this thread polls it.
  QVERIFY(done);
  t->wait();
  delete t;
  QCOMPARE(ok, LRESULT(0));
  QCOMPARE(error, DWORD(ERROR_TIMEOUT));
  // The abandoned message is not delivered later with a dangling payload.
  QTest::qWait(50);
  // qWait runs the event loop, which would let a late delivery fill copied.
  QVERIFY(r.copied.isEmpty());
}

void TestWin32Messages::postToNullFails() {
  QCOMPARE(PostMessageW(nullptr, WM_USER, 0, 0), FALSE);
  QCOMPARE(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

void TestWin32Messages::unhandledCloseClosesWidget() {
  Recorder r;
  r.show();
  // handleClose false sends WM_CLOSE to default handling, which hides the widget; kept keeps the
  // default true and so stays visible.
  r.handleClose = false;
  PostMessageW(win32::hwndOf(&r), WM_CLOSE, 0, 0);
  QTRY_VERIFY_WITH_TIMEOUT(!r.isVisible(), testsupport::kEventWaitMs);
  Recorder kept;
  kept.show();
  SendMessageW(win32::hwndOf(&kept), WM_CLOSE, 0, 0);
  QVERIFY(kept.isVisible());
}

void TestWin32Messages::broadcastReachesTopLevels() {
  Recorder a, b;
  // Called for the side effect of giving each window a handle, so the broadcast has both to reach.
  win32::hwndOf(&a);
  win32::hwndOf(&b);
  QVERIFY(PostMessageW(HWND_BROADCAST, WM_DISPLAYCHANGE, 32, 0));
  QTRY_COMPARE_WITH_TIMEOUT(a.messages.size(), 1, testsupport::kEventWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(b.messages.size(), 1, testsupport::kEventWaitMs);
  QCOMPARE(a.messages.first().message, UINT(WM_DISPLAYCHANGE));
  // Each copy of the broadcast carries the receiving window's own handle, not HWND_BROADCAST.
  QCOMPARE(a.messages.first().hwnd, win32::hwndOf(&a));
}

void TestWin32Messages::broadcastSkipsWindowDeletedByAnotherWindow_data() {
  QTest::addColumn<UINT>("message");
  QTest::addColumn<WPARAM>("wParam");
  QTest::addColumn<bool>("posted");
  QTest::newRow("suspend, posted") << UINT(WM_POWERBROADCAST) << WPARAM(PBT_APMSUSPEND) << true;
  QTest::newRow("suspend, sent") << UINT(WM_POWERBROADCAST) << WPARAM(PBT_APMSUSPEND) << false;
  QTest::newRow("display change, posted") << UINT(WM_DISPLAYCHANGE) << WPARAM(32) << true;
}

// Whichever of the two windows the broadcast reaches first deletes the
// other: the broadcast must not go on to the deleted one.
void TestWin32Messages::broadcastSkipsWindowDeletedByAnotherWindow() {
  QFETCH(UINT, message);
  QFETCH(WPARAM, wParam);
  QFETCH(bool, posted);
  // QPointer turns null when its widget is deleted, which is how the test tells which window went.
  QPointer<PartnerDeleter> a = new PartnerDeleter;
  QPointer<PartnerDeleter> b = new PartnerDeleter;
  a->partner = b.data();
  b->partner = a.data();
  win32::hwndOf(a);
  win32::hwndOf(b);
  if (posted)
    QVERIFY(PostMessageW(HWND_BROADCAST, message, wParam, 0));
  else
    SendMessageW(HWND_BROADCAST, message, wParam, 0);
  // Exactly one window must go: the first to get the broadcast deletes the other, which must not
  // then receive it.
  QTRY_VERIFY_WITH_TIMEOUT(!a || !b, testsupport::kEventWaitMs);
  QVERIFY(a || b);
  PartnerDeleter* survivor = a ? a.data() : b.data();
  // The survivor got the broadcast once, with message and wParam unchanged.
  QCOMPARE(survivor->messages.size(), 1);
  QCOMPARE(survivor->messages.first().message, message);
  QCOMPARE(survivor->messages.first().wParam, wParam);
  // Goes through PartnerDeleter's delete as well, so its block is freed only by releaseGraveyard.
  delete survivor;
  PartnerDeleter::releaseGraveyard();
}

void TestWin32Messages::quitEndsEventLoop() {
  const DWORD gui = GetCurrentThreadId();
  QThread* t = QThread::create([gui] {
    // The delay gives QApplication::exec time to start before WM_QUIT arrives.
    QThread::msleep(50);
    PostThreadMessageW(gui, WM_QUIT, 7, 0);
  });
  t->start();
  // The WM_QUIT wParam, 7, becomes exec's return value.
  QCOMPARE(QApplication::exec(), 7);
  t->wait();
  delete t;
}

void TestWin32Messages::threadQueue() {
  std::atomic<DWORD> workerId{0};
  QList<UINT> received;
  BOOL last = TRUE;
  QThread* t = QThread::create([&] {
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    // workerId is published only after the queue exists, so the posts that wait on it cannot fail
    // for a missing queue.
    workerId = GetCurrentThreadId();
    while ((last = GetMessageW(&m, nullptr, 0, 0)) != FALSE) received.append(m.message);
  });
  t->start();
  QTRY_VERIFY_WITH_TIMEOUT(workerId != 0, testsupport::kEventWaitMs);
  QVERIFY(PostThreadMessageW(workerId, WM_USER + 1, 0, 0));
  QVERIFY(PostThreadMessageW(workerId, WM_USER + 2, 0, 0));
  QVERIFY(PostThreadMessageW(workerId, WM_QUIT, 0, 0));
  QVERIFY(t->wait(5000));
  delete t;
  // GetMessageW returns FALSE on WM_QUIT, ending the loop, so WM_QUIT is never appended and last
  // ends as FALSE.
  QCOMPARE(received, (QList<UINT>{WM_USER + 1, WM_USER + 2}));
  QCOMPARE(last, FALSE);
  // The queue ends with its thread (its thread-local cleanup runs last).
  QTRY_COMPARE_WITH_TIMEOUT(PostThreadMessageW(workerId, WM_USER, 0, 0), FALSE,
                            testsupport::kEventWaitMs);
  // The error is read right after the post that failed.
  QCOMPARE(GetLastError(), DWORD(ERROR_INVALID_THREAD_ID));
}

QTEST_MAIN(TestWin32Messages)
#include "test_win32_messages.moc"
