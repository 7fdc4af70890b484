/*
 * Worker thread with two modes, chosen before start by the setters, which refuse while it runs. In
 * periodic mode a timer calls the callback with userData. In one-shot mode the page saves the
 * copied image, and FinishCapture is then queued. StopAndWait ends the event loop and joins the
 * thread; the destructor relies on it.
 */
#include "MyThread.h"

#include "OrvCameraMainPage.h"

#include <QTimer>

#include <cstring>
#include <new>

CMyThread::CMyThread() : QThread(nullptr) {}

CMyThread::~CMyThread() {
  StopAndWait();
  delete[] m_image;
}

bool CMyThread::SetTimerCallback(int interval, ThreadTimerCallback callback, void* userData) {
  if (isRunning()) return false;
  m_periodic = 1;
  m_interval = interval;
  m_callback = callback;
  m_userData = userData;
  return true;
}

bool CMyThread::SetImageData(const void* bytes, int length, COrvCameraMainPage* page) {
  if (isRunning()) return false;
  delete[] m_image;
  m_image = length > 0 ? new (std::nothrow) char[length] : nullptr;
  m_imageLength = m_image ? length : 0;
  if (m_image && bytes) std::memcpy(m_image, bytes, static_cast<size_t>(length));
  m_userData = page;
  m_periodic = 0;
  return true;
}

void CMyThread::StopAndWait() {
  if (!isRunning()) return;
  exit(0);
  wait();
}

void CMyThread::run() {
  if (m_periodic) {
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, &CMyThread::DoTimer);
    timer.start(m_interval);
    exec();
    timer.stop();
    return;
  }
  auto* page = static_cast<COrvCameraMainPage*>(m_userData);
  if (page) page->SavePhoto(m_image);
  delete[] m_image;
  m_image = nullptr;
  m_imageLength = 0;
  // The timer's context is this QThread object, which belongs to the thread that created it. So
  // DoTimer, and with it FinishCapture, runs there and not on the worker. exec() keeps the worker
  // alive until StopAndWait.
  QTimer::singleShot(0, this, &CMyThread::DoTimer);
  exec();
}

void CMyThread::DoTimer() {
  // A call queued after the thread has stopped does nothing.
  if (isFinished() || !isRunning()) return;
  if (!m_periodic) {
    if (m_userData) static_cast<COrvCameraMainPage*>(m_userData)->FinishCapture();
    return;
  }
  if (m_callback) m_callback(m_userData);
}
