// Faults that strike a save part way: another connection takes the write
// lock of the catalogue just as the saving connections begin their n-th
// write, or the disk fills up after a few pages. Both are set off by what
// the save does, never by a clock.
#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>
#include <QString>
#include <QVariant>
#include <QVector>

#include <dlfcn.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "SQLiteDatabase.h"
#include "SqlRows.h"

namespace savefaults {

// The tracing call of the SQLite library that Qt's driver loaded, taken
// from that library itself (the tests build without SQLite's headers).
using TraceCallback = int (*)(unsigned, void*, void*, void*);
using TraceV2 = int (*)(void*, unsigned, TraceCallback, void*);

inline TraceV2 traceV2() {
  void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
  return library ? reinterpret_cast<TraceV2>(dlsym(library, "sqlite3_trace_v2")) : nullptr;
}

// The SQLite handle under a Qt connection.
inline void* handleOf(const QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  return handle.isValid() ? *static_cast<void* const*>(handle.constData()) : nullptr;
}

// What the statements run on the connections of tables on this thread
// while it lives amount to: how many began, and how many steps SQLite's
// virtual machine took for them (a scan takes a few per row it reads).
// ready() is false when the tracing could not be set up.
class StatementWork {
 public:
  explicit StatementWork(const QVector<SQLiteDatabase*>& tables) : m_trace(traceV2()) {
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (library) m_status = reinterpret_cast<StmtStatus>(dlsym(library, "sqlite3_stmt_status"));
    if (!m_trace || !m_status) return;
    for (SQLiteDatabase* table : tables) {
      void* handle = handleOf(table->getDatabase());
      if (!handle) return;
      if (m_handles.contains(handle)) continue;
      m_handles << handle;
      m_trace(handle, kTraceStatement | kTraceProfile, &StatementWork::traced, this);
    }
    m_ready = true;
  }

  ~StatementWork() {
    for (void* handle : qAsConst(m_handles)) m_trace(handle, 0, nullptr, nullptr);
  }

  StatementWork(const StatementWork&) = delete;
  StatementWork& operator=(const StatementWork&) = delete;

  bool ready() const { return m_ready; }
  qint64 statements() const { return m_statements; }
  qint64 steps() const { return m_steps; }

 private:
  using StmtStatus = int (*)(void*, int, int);
  static constexpr unsigned kTraceStatement = 0x01;
  static constexpr unsigned kTraceProfile = 0x02;
  static constexpr int kVmSteps = 4;

  static int traced(unsigned type, void* context, void* statement, void*) {
    auto* self = static_cast<StatementWork*>(context);
    if (type == kTraceStatement) ++self->m_statements;
    if (type == kTraceProfile) self->m_steps += self->m_status(statement, kVmSteps, 1);
    return 0;
  }

  TraceV2 m_trace;
  StmtStatus m_status = nullptr;
  QVector<void*> m_handles;
  qint64 m_statements = 0;
  qint64 m_steps = 0;
  bool m_ready = false;
};

// Another connection to the database file at path takes its write lock,
// without waiting, as the connections of tables on this thread start
// their n-th writing statement (BEGIN, SAVEPOINT, INSERT, UPDATE, DELETE),
// and holds it until this object goes. ready() is false when the tracing
// could not be set up.
class LockTakenAtWrite {
 public:
  LockTakenAtWrite(const QVector<SQLiteDatabase*>& tables, const QString& path, int n)
    : LockTakenAtWrite(tables, path, n, QByteArray()) {}
  // The lock is taken as the first statement that starts with
  // statementStart (in any case) begins.
  LockTakenAtWrite(const QVector<SQLiteDatabase*>& tables, const QString& path,
                   const QByteArray& statementStart)
    : LockTakenAtWrite(tables, path, 0, statementStart) {}

 private:
  LockTakenAtWrite(const QVector<SQLiteDatabase*>& tables, const QString& path, int n,
                   const QByteArray& statementStart)
    : m_n(n), m_statementStart(statementStart), m_trace(traceV2()) {
    m_blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kBlocker);
    m_blocker.setDatabaseName(path);
    m_blocker.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!m_trace || !m_blocker.open()) return;
    for (SQLiteDatabase* table : tables) {
      void* handle = handleOf(table->getDatabase());
      if (!handle) return;
      m_handles << handle;
      m_trace(handle, kTraceStatement, &LockTakenAtWrite::statementBegins, this);
    }
    m_ready = true;
  }

 public:
  ~LockTakenAtWrite() {
    for (void* handle : qAsConst(m_handles)) m_trace(handle, 0, nullptr, nullptr);
    if (m_taken) QSqlQuery(m_blocker).exec(QStringLiteral("ROLLBACK"));
    m_blocker.close();
    m_blocker = QSqlDatabase();
    QSqlDatabase::removeDatabase(kBlocker);
  }

  LockTakenAtWrite(const LockTakenAtWrite&) = delete;
  LockTakenAtWrite& operator=(const LockTakenAtWrite&) = delete;

  bool ready() const { return m_ready; }
  // Whether the other connection got the lock when it tried.
  bool taken() const { return m_taken; }

 private:
  static constexpr unsigned kTraceStatement = 0x01;
  static constexpr const char* kBlocker = "lockTakenAtWrite";

  static bool writes(const char* sql) {
    for (const char* verb : {"BEGIN", "SAVEPOINT", "INSERT", "UPDATE", "DELETE"}) {
      if (strncasecmp(sql, verb, std::strlen(verb)) == 0) return true;
    }
    return false;
  }

  bool isTheOne(const char* sql) {
    if (!m_statementStart.isEmpty())
      return !m_tried &&
             strncasecmp(sql, m_statementStart.constData(), size_t(m_statementStart.size())) == 0;
    return writes(sql) && ++m_writes == m_n;
  }

  static int statementBegins(unsigned, void* context, void*, void* sql) {
    auto* self = static_cast<LockTakenAtWrite*>(context);
    if (self->isTheOne(static_cast<const char*>(sql))) {
      self->m_tried = true;
      self->m_taken = QSqlQuery(self->m_blocker).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    return 0;
  }

  int m_n;
  QByteArray m_statementStart;
  bool m_tried = false;
  int m_writes = 0;
  TraceV2 m_trace;
  QSqlDatabase m_blocker;
  QVector<void*> m_handles;
  bool m_ready = false;
  bool m_taken = false;
};

// While it lives, no file of this process can be written past room bytes
// from its start, as on a full disk; the write-ahead log of the database
// file at path is emptied first, so that its first room bytes are what a
// save may still write (SQLite's log header is 32 bytes, then each page
// takes its size plus 24). ready() is false when the log could not be
// emptied.
class DiskFullAfter {
 public:
  DiskFullAfter(const QString& path, qint64 room) {
    const QVector<testsupport::Row> checkpoint =
        testsupport::rows(path, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    if (checkpoint.isEmpty() || checkpoint.first().value(0).toInt() != 0) return;
    if (getrlimit(RLIMIT_FSIZE, &m_old) != 0) return;
    m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = m_old;
    small.rlim_cur = rlim_t(room);
    m_ready = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }

  ~DiskFullAfter() {
    if (!m_ready) return;
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldSignal);
  }

  DiskFullAfter(const DiskFullAfter&) = delete;
  DiskFullAfter& operator=(const DiskFullAfter&) = delete;

  bool ready() const { return m_ready; }

  // What a log of pages of the database file at path takes.
  static qint64 logBytes(const QString& path, int pages) {
    const int pageSize = testsupport::scalar(path, QStringLiteral("PRAGMA page_size")).toInt();
    return 32 + qint64(pages) * (pageSize + 24);
  }

 private:
  rlimit m_old{};
  void (*m_oldSignal)(int) = SIG_DFL;
  bool m_ready = false;
};

// A shorter wait for a locked catalogue: a save that meets the held lock
// gives up sooner; what it finds does not depend on the wait.
class ShortBusyWait {
 public:
  explicit ShortBusyWait(int ms) : m_old(SQLiteDatabase::busyWaitMs()) {
    SQLiteDatabase::setBusyWaitMs(ms);
  }
  ~ShortBusyWait() { SQLiteDatabase::setBusyWaitMs(m_old); }
  ShortBusyWait(const ShortBusyWait&) = delete;
  ShortBusyWait& operator=(const ShortBusyWait&) = delete;

 private:
  int m_old;
};

// The columns and rows of a table of faults that strike a save: fault
// ("lock" or "disk"), at (the write at which the lock is taken, the pages
// the disk has room for) and mustFail (no save can get past it).
inline void addFaultRows() {
  QTest::addColumn<QString>("fault");
  QTest::addColumn<int>("at");
  QTest::addColumn<bool>("mustFail");
  QTest::newRow("lock taken at the first write") << "lock" << 1 << true;
  QTest::newRow("lock taken at the fourth write") << "lock" << 4 << false;
  QTest::newRow("lock taken at the fifteenth write") << "lock" << 15 << false;
  QTest::newRow("disk full at once") << "disk" << 0 << true;
  QTest::newRow("disk full after two pages") << "disk" << 2 << false;
}

// save()'s result, run under the fault of a row of addFaultRows() on the
// database file at path, whose tables a lock watches. ready is false when
// the fault could not be set up.
template <class Save>
bool runUnder(const QString& fault, int at, const QVector<SQLiteDatabase*>& tables,
              const QString& path, bool* ready, Save save) {
  if (fault == QLatin1String("lock")) {
    LockTakenAtWrite lock(tables, path, at);
    *ready = lock.ready();
    return *ready && save();
  }
  DiskFullAfter full(path, DiskFullAfter::logBytes(path, at));
  *ready = full.ready();
  return *ready && save();
}

}  // namespace savefaults
