/*
 * Keeps a bounded log of command lines and a table of per-command failure statuses; each method
 * takes m_lock, so any thread may call them.
 */
#include "CommandLog.h"

namespace framewick {

void CommandLog::record(const QString& line) {
  QMutexLocker locker(&m_lock);
  // At kMaxLines the oldest line goes before the new one is appended, so the log never holds more
  // than that.
  if (m_lines.size() >= kMaxLines) m_lines.removeFirst();
  m_lines.append(line);
}

QString CommandLog::text() const {
  QMutexLocker locker(&m_lock);
  return m_lines.isEmpty() ? QString() : m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void CommandLog::clear() {
  QMutexLocker locker(&m_lock);
  m_lines.clear();
}

void CommandLog::setFailure(int code, int status) {
  QMutexLocker locker(&m_lock);
  if (status == 0)
    m_failures.remove(code);
  else
    m_failures.insert(code, status);
}

bool CommandLog::failure(int code, int* status) const {
  QMutexLocker locker(&m_lock);
  auto it = m_failures.find(code);
  if (it == m_failures.end()) return false;
  *status = *it;
  return true;
}

}  // namespace framewick
