/*
 * Runs a callable on the application's thread: directly when already there, otherwise queued to
 * the application object's event loop.
 */
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace framewick {

template <typename Fn>
bool runOnGuiThread(Fn fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (QThread::currentThread() == app->thread()) {
    fn();
    return true;
  }
  return QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

}  // namespace framewick
