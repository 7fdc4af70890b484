#include "WaitWindow.h"

#include "WaitWindowX11.h"

#include "CommonFunc.h"
#include "Quvex.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

const int kFrameCount = 30;
const int kTickMs = 60;

// The indicator window, living on the GUI thread; the wait thread feeds it
// frames through queued calls.
class WaitIndicator : public QWidget {
 public:
  explicit WaitIndicator(HWND owner)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      m_owner(owner) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Orv WaitWindow"));
    setCursor(Qt::WaitCursor);
    setWindowOpacity(204.0 / 255.0);
  }

  // A tick of the animation: follow the owner's view state, show the frame.
  void Tick(const QImage& frame) {
    m_frame = frame;
    ++m_framesShown;
    if (m_owner && IsWindow(m_owner)) setVisible(!OwnerOutOfView(m_owner));
    repaint();
  }

  int FramesShown() const { return m_framesShown; }

  static bool OwnerOutOfView(HWND owner) {
    if (!owner) return false;
    if (IsZoomed(owner)) return true;
    RECT r;
    return GetWindowRect(owner, &r) && r.right < -1000 && r.bottom < -1000;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (m_frame.isNull()) return;
    QPainter painter(this);
    painter.drawImage(rect(), m_frame);
  }
  // A click neither activates the window nor reaches anything.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }

 private:
  HWND m_owner;
  QImage m_frame;
  int m_framesShown = 0;
};

// One run of the indicator: its own stop token and window. On an X
// display the wait thread makes and draws a native window of its own
// (native); elsewhere a GUI-thread widget gets queued ticks (window), which
// shows only while the GUI thread runs its loop.
struct WaitRun {
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::condition_variable wake;
  HWND owner = nullptr;
  QPointer<WaitIndicator> window;  // GUI thread object; the thread only queues calls to it
  bool native = false;
  X11IndicatorPlace place;
  std::atomic<bool> nativeVisible{false};
  std::atomic<int> nativeFrames{0};
};

class WaitThread : public QThread {
 public:
  explicit WaitThread(std::shared_ptr<WaitRun> run) : m_run(std::move(run)) {}
  void run() override;

 private:
  std::shared_ptr<WaitRun> m_run;
};

// Process-wide state; the GUI thread owns the first four.
int g_nesting = 0;
std::shared_ptr<WaitRun> g_run;
WaitThread* g_thread = nullptr;
std::atomic<int> g_liveThreads{0};
std::atomic<int> g_lastExit{-1};
std::atomic<int> g_startDelay{0};

// Frame cache, shared by the wait threads and the GUI thread.
QMutex g_frameLock;
QImage g_frames[kFrameCount];  // guarded by g_frameLock
int g_frameIndex = 0;          // guarded by g_frameLock
QSize g_frameSize;             // guarded by g_frameLock; measured once
bool g_maskLoaded = false;     // guarded by g_frameLock
QRegion g_maskRegion;          // guarded by g_frameLock

QString WaitImageFolder() { return win32::programFolder() + QStringLiteral("WaitImage/"); }

// The frame at the current index, loaded on first use.
QImage CurrentFrameLocked() {
  QImage& slot = g_frames[g_frameIndex];
  if (slot.isNull()) {
    const QString path = WaitImageFolder() + QStringLiteral("Loading_%1.png").arg(g_frameIndex + 1);
    if (QFile::exists(path)) slot.load(path);
  }
  if (!slot.isNull() && !g_frameSize.isValid()) g_frameSize = slot.size();
  return slot;
}

QImage AdvanceFrame() {
  QMutexLocker locker(&g_frameLock);
  g_frameIndex = (g_frameIndex + 1) % kFrameCount;
  QImage frame = CurrentFrameLocked();
  if (frame.isNull()) {
    g_frameIndex = 0;
    frame = CurrentFrameLocked();
  }
  return frame;
}

// The window's shape: the region of the non-zero pixels of the mask
// picture, made on first use in the process; empty without a mask.
QRegion MaskRegion() {
  QMutexLocker locker(&g_frameLock);
  if (!g_maskLoaded) {
    g_maskLoaded = true;
    const QString path = WaitImageFolder() + QStringLiteral("Loading_Mask.bmp");
    if (HGLOBAL dib = ZqLoadBmpFileThumbnail(reinterpret_cast<const WCHAR*>(path.utf16()), 0, 0)) {
      if (HRGN region = CreateRegionFromMask(dib)) {
        g_maskRegion = win32::regionToQRegion(region);
        DeleteObject(region);
      }
      GlobalFree(dib);
    }
  }
  return g_maskRegion;
}

void ApplyMask(QWidget* window) {
  const QRegion shape = MaskRegion();
  if (!shape.isEmpty()) window->setMask(shape);
}

// Where the indicator goes: centred over the owner in view, else over the
// desktop, at the size of the frames (GUI thread).
QRect IndicatorGeometry(HWND owner) {
  RECT area = {0, 0, 0, 0};
  if (owner && IsWindow(owner) && !WaitIndicator::OwnerOutOfView(owner))
    GetWindowRect(owner, &area);
  if (area.right <= area.left || area.bottom <= area.top) GetWindowRect(GetDesktopWindow(), &area);
  QSize size;
  {
    QMutexLocker locker(&g_frameLock);
    CurrentFrameLocked();
    size = g_frameSize.isValid() ? g_frameSize : QSize(0, 0);
  }
  return QRect(QPoint(area.left + (area.right - area.left - size.width()) / 2,
                      area.top + (area.bottom - area.top - size.height()) / 2),
               size);
}

WaitIndicator* CreateIndicator(HWND owner) {
  auto* window = new WaitIndicator(owner);
  window->setGeometry(IndicatorGeometry(owner));
  ApplyMask(window);
  return window;
}

void PrepareRun(WaitRun* run, HWND owner) {
  run->owner = owner;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (X11WaitIndicator::Available()) {
    run->native = true;
    run->place.geometry = IndicatorGeometry(owner);
    run->place.ownerWindow = X11WaitIndicator::TopLevelWindowOf(owner);
    run->place.shape = MaskRegion();
    return;
  }
  run->window = CreateIndicator(owner);
}

// The animation on the wait thread's own X window: it draws whether the
// GUI thread runs or not.
DWORD RunNativeIndicator(WaitRun* run) {
  X11WaitIndicator indicator(run->place);
  if (!indicator.Create()) return 1;
  if (run->stop.load()) return 3;
  indicator.SetVisible(!indicator.OwnerOutOfView());
  run->nativeVisible.store(indicator.IsVisible());
  std::unique_lock<std::mutex> locker(run->lock);
  while (!run->wake.wait_for(locker, std::chrono::milliseconds(kTickMs),
                             [run] { return run->stop.load(); })) {
    indicator.SetVisible(!indicator.OwnerOutOfView());
    run->nativeVisible.store(indicator.IsVisible());
    indicator.HandleEvents();
    indicator.Draw(AdvanceFrame());
    if (indicator.IsVisible()) run->nativeFrames.fetch_add(1);
  }
  return 8;
}

void WaitThread::run() {
  const int delay = g_startDelay.load();
  if (delay > 0) QThread::msleep(static_cast<unsigned long>(delay));
  const DWORD code = OrvWaitWndThreadProc(m_run.get());
  g_lastExit.store(static_cast<int>(code));
  g_liveThreads.fetch_sub(1);
}

void QueueTick(WaitRun* run, const QImage& frame) {
  QPointer<WaitIndicator> window = run->window;
  if (!window) return;
  QMetaObject::invokeMethod(
      window.data(),
      [window, frame] {
        if (window) window->Tick(frame);
      },
      Qt::QueuedConnection);
}

void QueueShow(WaitRun* run) {
  QPointer<WaitIndicator> window = run->window;
  HWND owner = run->owner;
  if (!window) return;
  QMetaObject::invokeMethod(
      window.data(),
      [window, owner] {
        if (window && !WaitIndicator::OwnerOutOfView(owner)) window->show();
      },
      Qt::QueuedConnection);
}

}  // namespace

DWORD OrvWaitWndThreadProc(void* param) {
  auto* run = static_cast<WaitRun*>(param);
  DWORD code = 10;
  if (run && run->native) {
    code = RunNativeIndicator(run);
  } else if (run) {
    if (!run->window) {
      code = 1;
    } else if (run->stop.load()) {
      code = 3;
    } else {
      QueueShow(run);
      std::unique_lock<std::mutex> locker(run->lock);
      while (!run->wake.wait_for(locker, std::chrono::milliseconds(kTickMs),
                                 [run] { return run->stop.load(); })) {
        QueueTick(run, AdvanceFrame());
      }
      code = 8;
    }
  }
  qDebug("OrvWaitWndThreadProc Exit:%d", static_cast<int>(code));
  return code;
}

CWaitWindow::CWaitWindow(HWND owner) {
  if (g_nesting <= 0) {
    g_run = std::make_shared<WaitRun>();
    PrepareRun(g_run.get(), owner);
    g_thread = new WaitThread(g_run);
    g_liveThreads.fetch_add(1);
    g_thread->start(QThread::NormalPriority);
  }
  ++g_nesting;
}

CWaitWindow::~CWaitWindow() {
  --g_nesting;
  if (g_nesting >= 1 || !g_thread) return;
  {
    std::lock_guard<std::mutex> locker(g_run->lock);
    g_run->stop.store(true);
  }
  g_run->wake.notify_all();
  WaitThread* thread = g_thread;
  g_thread = nullptr;
  if (thread->wait(100)) {
    delete thread;
  } else {
    qDebug("WaitForSingleObject(m_hThread,100) == WAIT_TIMEOUT");
    // It ends by itself at its next check of its own stop token.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->isFinished()) thread->deleteLater();
  }
  delete g_run->window.data();
  g_run.reset();
}

int CWaitWindow::NestingCount() { return g_nesting; }
int CWaitWindow::LiveThreadCount() { return g_liveThreads.load(); }
int CWaitWindow::LastExitCode() { return g_lastExit.load(); }
bool CWaitWindow::IsIndicatorVisible() {
  if (g_run && g_run->native) return g_run->nativeVisible.load();
  return g_run && g_run->window && g_run->window->isVisible();
}
int CWaitWindow::FramesShown() {
  if (g_run && g_run->native) return g_run->nativeFrames.load();
  return g_run && g_run->window ? g_run->window->FramesShown() : 0;
}
void CWaitWindow::SetThreadStartDelay(int milliseconds) { g_startDelay.store(milliseconds); }
