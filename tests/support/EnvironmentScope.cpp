/*
 * Changes environment variables for a scope and, in the destructor, puts back each name's value
 * from before its first change, unsetting names that had none.
 */
#include "EnvironmentScope.h"

#include <QFile>
#include <QtGlobal>

namespace testsupport {

EnvironmentScope::~EnvironmentScope() {
  for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
    if (it.value().isNull())
      qunsetenv(it.key().constData());
    else
      qputenv(it.key().constData(), it.value());
  }
}

void EnvironmentScope::set(const char* name, const QString& value) {
  save(name);
  qputenv(name, QFile::encodeName(value));
}

void EnvironmentScope::unset(const char* name) {
  save(name);
  qunsetenv(name);
}

void EnvironmentScope::save(const char* name) {
  // Later changes of the same name keep the first saved value.
  if (!m_saved.contains(name))
    m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
}

}  // namespace testsupport
