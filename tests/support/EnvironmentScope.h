// Environment variables set for a scope; the old values come back after.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace testsupport {

class EnvironmentScope {
 public:
  EnvironmentScope() = default;
  ~EnvironmentScope();
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

  void set(const char* name, const QString& value);
  void unset(const char* name);

 private:
  void save(const char* name);
  // A null value stands for a variable that was not set.
  QMap<QByteArray, QByteArray> m_saved;
};

}  // namespace testsupport
