/*
 * Tracks Win32 power requests and thread execution states in one process-wide record that
 * powerRecord() reads back. When built with ZELO_HAVE_DBUS, open display requests become a real
 * screensaver inhibit over the freedesktop D-Bus interface; system, away-mode and execution
 * requests are only recorded. Each PowerRequest adds its own flags to the record and removes them
 * when destroyed, so destroying a request undoes what it set.
 */
#include "win32/power.h"

#include "win32/errors.h"
#include "win32/handles.h"
#include "win32/wstring.h"

#include <QCoreApplication>
#include <QMutex>

#ifdef ZELO_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace {

QMutex g_lock;
win32::PowerRecord g_record;  // guarded by g_lock
uint g_inhibitCookie = 0;     // guarded by g_lock
// Per thread, starting as ES_CONTINUOUS; the record keeps only the last continuous value set by
// any thread.
thread_local EXECUTION_STATE t_state = ES_CONTINUOUS;

// Upper bound on each blocking bus call, which runs with g_lock held.
constexpr int kBusTimeoutMs = 1000;

#ifdef ZELO_HAVE_DBUS
QDBusMessage screenSaverCall(const QString& method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                        QStringLiteral("/org/freedesktop/ScreenSaver"),
                                        QStringLiteral("org.freedesktop.ScreenSaver"), method);
}
#endif

// Starts or ends the real inhibit to follow the display requests; called
// with g_lock held.
void followDisplayRequests() {
#ifdef ZELO_HAVE_DBUS
  // Nothing happens when the inhibit already matches the requests or no application object exists.
  // A failed Inhibit leaves inhibiting false, so the next change in requests tries again.
  const bool wanted = g_record.displayRequests > 0;
  if (wanted == g_record.inhibiting || !QCoreApplication::instance()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  if (wanted) {
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    // The reason comes from the latest PowerCreateRequest that carried a simple string, whichever
    // request that was.
    call << QCoreApplication::applicationName() << g_record.lastReason;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kBusTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      g_inhibitCookie = reply.arguments().first().toUInt();
      g_record.inhibiting = true;
    }
  } else {
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << g_inhibitCookie;
    bus.call(call, QDBus::Block, kBusTimeoutMs);
    // Marked off whatever the reply says, so a lost UnInhibit is not retried.
    g_record.inhibiting = false;
  }
#endif
}

class PowerRequest : public win32::KernelObject {
 public:
  PowerRequest() {
    QMutexLocker locker(&g_lock);
    ++g_record.openRequests;
  }
  ~PowerRequest() override {
    QMutexLocker locker(&g_lock);
    --g_record.openRequests;
    // Counts this request added are taken back here, so a request destroyed without
    // PowerClearRequest still leaves the totals right.
    if (m_display) --g_record.displayRequests;
    if (m_system) --g_record.systemRequests;
    followDisplayRequests();
  }

  bool set(POWER_REQUEST_TYPE type, bool on) {
    QMutexLocker locker(&g_lock);
    bool* flag = flagFor(type);
    int* count = countFor(type);
    // An unknown type has no flag and fails, which the callers report as ERROR_INVALID_PARAMETER.
    if (!flag) return false;
    if (*flag == on) return on;  // setting twice is fine, clearing twice is not
    *flag = on;
    // Only display and system requests have global counts; away-mode and execution flags live only
    // in the object.
    if (count) *count += on ? 1 : -1;
    followDisplayRequests();
    return true;
  }

 private:
  bool* flagFor(POWER_REQUEST_TYPE type) {
    switch (type) {
      case PowerRequestDisplayRequired:
        return &m_display;
      case PowerRequestSystemRequired:
        return &m_system;
      case PowerRequestAwayModeRequired:
        return &m_awayMode;
      case PowerRequestExecutionRequired:
        return &m_execution;
    }
    return nullptr;
  }
  int* countFor(POWER_REQUEST_TYPE type) {
    if (type == PowerRequestDisplayRequired) return &g_record.displayRequests;
    if (type == PowerRequestSystemRequired) return &g_record.systemRequests;
    return nullptr;
  }

  bool m_display = false;  // all guarded by g_lock
  bool m_system = false;
  bool m_awayMode = false;
  bool m_execution = false;
};

}  // namespace

HANDLE PowerCreateRequest(PREASON_CONTEXT context) {
  // The version must match and one of the two string flags must be set; failure returns
  // INVALID_HANDLE_VALUE, not null.
  if (!context || context->Version != POWER_REQUEST_CONTEXT_VERSION ||
      !(context->Flags &
        (POWER_REQUEST_CONTEXT_SIMPLE_STRING | POWER_REQUEST_CONTEXT_DETAILED_STRING))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Only a simple reason string is copied; a detailed one leaves the earlier reason in place.
  if (context->Flags & POWER_REQUEST_CONTEXT_SIMPLE_STRING) {
    QMutexLocker locker(&g_lock);
    g_record.lastReason = win32::toQString(context->Reason.SimpleReasonString);
  }
  return win32::registerHandle(std::make_shared<PowerRequest>());
}

BOOL PowerSetRequest(HANDLE request, POWER_REQUEST_TYPE type) {
  auto object = win32::lookupHandleAs<PowerRequest>(request);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->set(type, true)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

BOOL PowerClearRequest(HANDLE request, POWER_REQUEST_TYPE type) {
  auto object = win32::lookupHandleAs<PowerRequest>(request);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!object->set(type, false)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags) {
  const EXECUTION_STATE previous = t_state;
  // Without ES_CONTINUOUS the call changes nothing and only reports the thread's current state.
  if (flags & ES_CONTINUOUS) {
    t_state = flags;
    QMutexLocker locker(&g_lock);
    g_record.executionState = flags;
  }
  return previous;
}

namespace win32 {

PowerRecord powerRecord() {
  QMutexLocker locker(&g_lock);
  return g_record;
}

bool screenSaverActive() {
  QMutexLocker locker(&g_lock);
  return g_record.screenSaverActive;
}

// Only stored; nothing here starts or stops a screensaver.
void setScreenSaverActive(bool active) {
  QMutexLocker locker(&g_lock);
  g_record.screenSaverActive = active;
}

}  // namespace win32
