// The engine's record of what it was asked (a test hook reads it) and the
// rules that make chosen commands fail.
#pragma once

#include <QHash>
#include <QMutex>
#include <QStringList>

namespace framewick {

class CommandLog {
 public:
  void record(const QString& line);
  QString text() const;
  void clear();

  void setFailure(int code, int status);  // status 0 removes the rule
  // True and the status to answer when the command is made to fail.
  bool failure(int code, int* status) const;

 private:
  static constexpr int kMaxLines = 20000;  // oldest lines go first

  mutable QMutex m_lock;
  QStringList m_lines;         // guarded by m_lock
  QHash<int, int> m_failures;  // guarded by m_lock
};

}  // namespace framewick
