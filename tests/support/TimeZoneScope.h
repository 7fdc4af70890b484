// Runs the rest of a scope under another time zone of the process.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <time.h>

class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone)
    : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~TimeZoneScope() {
    if (m_had)
      qputenv("TZ", m_old);
    else
      qunsetenv("TZ");
    tzset();
  }

 private:
  QByteArray m_old;
  bool m_had;
};
