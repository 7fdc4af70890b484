// A message bus of the test's own in the system bus's place, with a
// stand-in for logind that owns logind's name and announces sleep and wake.
// Start it before anything in the process uses the system bus: the message
// bus library reads the bus addresses once.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>

class PrivateSystemBus {
 public:
  ~PrivateSystemBus() {
    if (m_daemon.state() == QProcess::NotRunning) return;
    m_daemon.terminate();
    m_daemon.waitForFinished(3000);
  }

  bool start() {
    if (m_daemon.state() == QProcess::Running) return true;
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
    if (!m_daemon.waitForReadyRead(10000)) return false;
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_daemon.readLine().trimmed());
    QDBusConnection logind =
        QDBusConnection::connectToBus(qgetenv("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("logind"));
    return logind.isConnected() && logind.registerService(QStringLiteral("org.freedesktop.login1"));
  }

  // logind's PrepareForSleep(sleeping), sent from logind's name.
  bool announceSleep(bool sleeping) {
    QDBusConnection logind(QStringLiteral("logind"));
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    return logind.send(signal);
  }

 private:
  QProcess m_daemon;
};
