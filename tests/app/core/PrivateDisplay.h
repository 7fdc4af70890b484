// A private X server (Xvfb) for one test program, started in main() before
// the application object, so that Qt draws on a real X display (xcb) even
// where the other tests run offscreen. Stopped when the object goes.
#pragma once

#include <QByteArray>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class PrivateDisplay {
 public:
  PrivateDisplay() = default;
  ~PrivateDisplay() {
    if (m_server <= 0) return;
    kill(m_server, SIGTERM);
    waitpid(m_server, nullptr, 0);
  }

  // Starts the server and points DISPLAY and Qt's platform at it.
  bool start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    m_server = fork();
    if (m_server == 0) {
      close(fds[0]);
      const QByteArray fd = QByteArray::number(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    QByteArray number;
    pollfd wait = {fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.append(c);
    close(fds[0]);
    if (m_server < 0 || number.isEmpty()) return false;
    qputenv("DISPLAY", ":" + number);
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
  }

 private:
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  pid_t m_server = -1;
};
