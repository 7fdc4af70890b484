// The scheduling of threads of this process: policy and nice value. The
// library's background work runs at the lowest normal priority (nice 19,
// the batch policy), never at the idle policy, which a busy machine starves.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

struct Scheduling {
  int policy = -1;
  int nice = 0;
  bool operator==(const Scheduling& other) const {
    return policy == other.policy && nice == other.nice;
  }
};

const Scheduling kBackgroundScheduling{SCHED_BATCH, 19};

inline Scheduling schedulingOf(pid_t thread) {
  return {sched_getscheduler(thread), getpriority(PRIO_PROCESS, static_cast<id_t>(thread))};
}

inline Scheduling currentScheduling() { return schedulingOf(gettid()); }

// The scheduling of every thread of this process whose name (as the
// kernel keeps it: 15 bytes at most) is name.
inline QList<Scheduling> schedulingOfThreadsNamed(const QByteArray& name) {
  QList<Scheduling> found;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(thread + QStringLiteral("/comm")));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
      found << schedulingOf(thread.toInt());
  }
  return found;
}

// For QCOMPARE's message.
inline char* toString(const Scheduling& scheduling) {
  return qstrdup(QByteArray("policy " + QByteArray::number(scheduling.policy) + ", nice " +
                            QByteArray::number(scheduling.nice))
                     .constData());
}

}  // namespace testsupport
