#include "SQLiteDatabase.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <utility>

#include "CommonFunc.h"

namespace {

// What a connection waits in all for a database that another connection
// holds locked, per operation.
std::atomic_int g_busyWaitMs{SQLiteDatabase::kDefaultBusyWaitMs};

// The calling thread's operation wait: depth of nested OperationWait
// objects and the deadline of the outermost.
thread_local int t_waitDepth = 0;
thread_local QDeadlineTimer t_waitDeadline;
// The busy timeout last set on each of the thread's connections, by name.
thread_local QHash<QString, int> t_busyTimeouts;

int remainingWaitMs() {
  const int busyWaitMs = g_busyWaitMs;
  if (t_waitDepth == 0) return busyWaitMs;
  return int(qBound(qint64(0), t_waitDeadline.remainingTime(), qint64(busyWaitMs)));
}

// Gives the connection what is left of the operation's wait. A timeout set
// earlier that exceeds it by at most kWaitSlackMs stays, so the wait is not
// set again before every statement.
void applyRemainingWait(QSqlDatabase& db) {
  const int kWaitSlackMs = 250;
  const int wanted = remainingWaitMs();
  auto known = t_busyTimeouts.find(db.connectionName());
  if (known != t_busyTimeouts.end() && known.value() >= wanted &&
      known.value() - wanted <= kWaitSlackMs)
    return;
  QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(wanted));
  t_busyTimeouts.insert(db.connectionName(), wanted);
}

// SQLITE_BUSY and SQLITE_LOCKED: another connection held the database.
bool isBusy(const QSqlError& error) {
  const QString code = error.nativeErrorCode();
  return code == QLatin1String("5") || code == QLatin1String("6");
}

// Begins an immediate transaction: the write lock of the file. While
// another process holds it, the lock is tried again about every millisecond
// until the operation's wait runs out; SQLite's own wait backs off to sleeps
// of 100 ms, which miss the short gaps a long writer (a scan) leaves
// between its batches. query holds the last attempt's error.
bool beginImmediate(QSqlDatabase& db, QSqlQuery& query) {
  const int kPollMs = 2;
  QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kPollMs));
  t_busyTimeouts.insert(db.connectionName(), kPollMs);
  bool begun = false;
  do {
    begun = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
  } while (!begun && isBusy(query.lastError()) && remainingWaitMs() > 0);
  applyRemainingWait(db);
  return begun;
}

bool writes(const QString& sql) {
  return !sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

// A write run is a WriteBatch or a Transaction of this thread: it holds
// the process's write turn on its file and keeps the statements prepared
// on its connection meanwhile, by connection name and text, since a run
// repeats the same few statements for many rows. A connection has an
// entry exactly while a write run is open on it.
thread_local QHash<QString, QHash<QString, QSqlQuery>> t_runStatements;

bool inWriteRun(const QSqlDatabase& db) { return t_runStatements.contains(db.connectionName()); }

// The connection of each open Transaction of this thread, by the path of
// its database file: every table of that file works on it meanwhile.
thread_local QHash<QString, QString> t_transactionConnections;

// The write runs open on this thread, the innermost last: the file each
// holds, and the work that waits for its commit (whenCommitted).
struct OpenRun {
  const void* run;
  QString path;
  QVector<std::function<void()>>* onCommit;
};
thread_local QVector<OpenRun> t_openRuns;

void forgetRun(const void* run) {
  for (int i = t_openRuns.size() - 1; i >= 0; --i) {
    if (t_openRuns[i].run == run) t_openRuns.remove(i);
  }
}

// One database file of the caller's batch: its transaction, on the
// connection of the first of the file's tables to join, which every table
// of the file uses while the batch lasts.
struct BatchFile {
  QString path;
  // Empty once that connection closed.
  QString connection;
  // The SQLite handle of the connection.
  void* handle = nullptr;
  // The own connections of the file's tables that are in the batch.
  QStringList members;
  // This process's write turn on the file, held with SQLite's write lock
  // from the file's begin to the batch's end; null once given back, and
  // for a file whose begin was refused.
  QMutex* turn = nullptr;
};

// The caller's batch of this thread (SQLiteDatabase::beginBatch): one unit
// over its files, open while any of its tables is in it. Once lost, it is
// rolled back on all of them.
struct CallersBatch {
  // In the order they joined.
  QVector<BatchFile> files;
  QString lostOn;
  QString lostBecause;
  // Work that waits for the batch to commit (SQLiteDatabase::whenCommitted).
  QVector<std::function<void()>> onCommit;

  bool isLost() const { return !lostBecause.isEmpty(); }
  bool hasMember(const QString& connection) { return fileWithMember(connection) != nullptr; }
  bool hasMembers() const {
    for (const BatchFile& file : files) {
      if (!file.members.isEmpty()) return true;
    }
    return false;
  }
  BatchFile* fileAt(const QString& path) {
    for (BatchFile& file : files) {
      if (file.path == path) return &file;
    }
    return nullptr;
  }
  BatchFile* fileWithMember(const QString& connection) {
    for (BatchFile& file : files) {
      if (file.members.contains(connection)) return &file;
    }
    return nullptr;
  }
  BatchFile* fileOn(const QSqlDatabase& db) {
    for (BatchFile& file : files) {
      if (file.connection == db.connectionName()) return &file;
    }
    return fileAt(db.databaseName());
  }
};
thread_local CallersBatch t_batch;

// SQLite's own answer to whether a connection is outside any transaction,
// from the SQLite library that Qt's driver loaded; null when the driver
// brought a library of its own.
using AutocommitCall = int (*)(void*);

AutocommitCall sqliteAutocommit() {
  static const AutocommitCall call = []() -> AutocommitCall {
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    return library ? reinterpret_cast<AutocommitCall>(dlsym(library, "sqlite3_get_autocommit"))
                   : nullptr;
  }();
  return call;
}

void* sqliteHandleOf(const QSqlDatabase& db) {
  if (!db.isValid()) return nullptr;
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<void* const*>(handle.constData());
}

// Whether the batch's transaction on file is gone. Without SQLite's own
// answer, probe tells it by a BEGIN, which only works outside a
// transaction; without either, the transaction counts as standing.
bool transactionGone(const BatchFile& file, bool probe) {
  if (file.connection.isEmpty()) return true;
  const AutocommitCall autocommit = sqliteAutocommit();
  if (autocommit && file.handle) return autocommit(file.handle) != 0;
  if (!probe) return false;
  QSqlDatabase db = QSqlDatabase::database(file.connection, false);
  if (!QSqlQuery(db).exec(QStringLiteral("BEGIN"))) return false;
  QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
  return true;
}

// From now on the thread's batch is lost: its later writes are refused
// until it ends, and it ends rolled back on all its files.
void markBatchLost(const QString& path, const QString& because) {
  if (t_batch.isLost()) return;
  t_batch.lostOn = path;
  t_batch.lostBecause = because;
  qWarning().noquote() << "SQLite rolled back the whole batch on" << path << "--" << because
                       << "-- its later writes are refused until it ends";
}

// Whether the thread's batch has the file at path and is lost. A batch
// whose transaction SQLite rolled back unseen is marked lost here.
bool batchLostOn(const QString& path) {
  if (t_batch.files.isEmpty()) return false;
  const BatchFile* file = t_batch.fileAt(path);
  if (!file) return false;
  if (!t_batch.isLost() && transactionGone(*file, false))
    markBatchLost(file->path, QStringLiteral("its transaction was rolled back"));
  return t_batch.isLost();
}

// "the batch on <file> (<why>)" of the thread's lost batch.
QString lostBatch() {
  return QStringLiteral("the batch on ") + t_batch.lostOn + QStringLiteral(" (") +
         t_batch.lostBecause + QLatin1Char(')');
}

// After a statement on db failed with error: when the connection holds a
// file of the thread's batch and is no longer in its transaction, SQLite
// rolled the batch back with the failure. A statement refused for a lock
// loses the batch too: what it would have written is missing from it.
void noteFailure(const QSqlDatabase& db, const QSqlError& error) {
  if (t_batch.files.isEmpty() || t_batch.isLost()) return;
  const BatchFile* file = t_batch.fileOn(db);
  if (file && file->connection == db.connectionName() &&
      (isBusy(error) || transactionGone(*file, true)))
    markBatchLost(file->path, error.text());
}

// A savepoint found the transaction around it gone: SQLite rolled back the
// thread's batch on the file of db, or a Transaction of the caller's.
void noteSavepointLost(const QSqlDatabase& db, const QSqlError& error) {
  const BatchFile* file = t_batch.files.isEmpty() ? nullptr : t_batch.fileOn(db);
  if (file) {
    markBatchLost(file->path, error.text());
    return;
  }
  qWarning().noquote() << "SQLite rolled back the transaction around a savepoint on"
                       << db.databaseName() << "--" << error.text();
}

// Gives back the batch's write turn on file to the process's other writers.
void releaseTurn(BatchFile& file) {
  if (!file.turn) return;
  file.turn->unlock();
  file.turn = nullptr;
}

// Ends the thread's batch: commits its files, the last joined first, or,
// once it was lost or one commit failed, rolls back all that are left.
// The work waiting for it runs once all of it committed, outside any
// batch; it is dropped otherwise. True when all of it committed.
bool finishBatch() {
  CallersBatch batch = std::move(t_batch);
  t_batch = CallersBatch();
  bool committing = !batch.isLost();
  for (int i = batch.files.size() - 1; i >= 0; --i) {
    const BatchFile& file = batch.files[i];
    if (file.connection.isEmpty()) continue;
    QSqlDatabase db = QSqlDatabase::database(file.connection, false);
    if (committing) {
      if (db.commit()) continue;
      qWarning().noquote() << "SQL failed: commit of the batch on" << file.path << "--"
                           << db.lastError().text() << "-- all of the batch is rolled back";
      committing = false;
    }
    db.rollback();  // fails where SQLite rolled back already
  }
  for (BatchFile& file : batch.files) releaseTurn(file);
  if (committing) {
    for (const std::function<void()>& work : batch.onCommit) work();
  }
  return committing;
}

// The thread's last close of connection: the table leaves the batch, and
// the file whose transaction the connection held is rolled back with it.
// A batch left so was never ended whole: it is lost.
void leaveBatchOnClose(const QString& connection) {
  QString leftFile;
  for (BatchFile& file : t_batch.files) {
    if (file.members.removeOne(connection)) leftFile = file.path;
    if (file.connection != connection) continue;
    QSqlDatabase::database(connection, false).rollback();
    file.connection.clear();
    file.handle = nullptr;
    releaseTurn(file);
    leftFile = file.path;
  }
  if (leftFile.isEmpty()) return;
  markBatchLost(leftFile, QStringLiteral("a connection of it closed before the batch ended"));
  if (!t_batch.hasMembers()) finishBatch();
}

// Runs work at once, or hands it to the innermost write run open on the
// file at path, or else to the thread's batch when it has the file: they
// run it once they committed for good, and drop it when rolled back.
void runWhenCommitted(const QString& path, std::function<void()> work) {
  for (int i = t_openRuns.size() - 1; i >= 0; --i) {
    if (t_openRuns[i].path == path) {
      t_openRuns[i].onCommit->append(std::move(work));
      return;
    }
  }
  if (!t_batch.files.isEmpty() && t_batch.fileAt(path)) {
    t_batch.onCommit.append(std::move(work));
    return;
  }
  work();
}

// Makes query sql prepared on db: the statement the open write run keeps
// for the text when there is one (it is run again, so its earlier result
// must have been read).
bool prepareOn(const QSqlDatabase& db, QSqlQuery& query, const QString& sql) {
  auto kept = t_runStatements.find(db.connectionName());
  if (kept != t_runStatements.end()) {
    auto statement = kept->constFind(sql);
    if (statement != kept->constEnd()) {
      query = statement.value();
      return true;
    }
  }
  query.setForwardOnly(true);  // rows are read forward once (see ModelSql.h)
  if (!query.prepare(sql)) return false;
  if (kept != t_runStatements.end()) kept->insert(sql, query);
  return true;
}

// One warning per failed statement, with its text and the driver's reason.
void warnFailed(const QString& sql, const QSqlError& error) {
  qWarning().noquote() << "SQL failed:" << sql << "--" << error.text();
}

// A statement sql that failed on db: logged, and the thread's batch checked.
void failed(const QSqlDatabase& db, const QString& sql, const QSqlError& error) {
  warnFailed(sql, error);
  noteFailure(db, error);
}

// Prepares sql, binds the values in order and runs it; a failure is logged.
// insertedId (when given) receives the id of the row the statement inserted.
bool runBound(const QSqlDatabase& db, QSqlQuery& query, const QString& sql,
              const QVariantList& values, qint64* insertedId = nullptr) {
  if (!prepareOn(db, query, sql)) {
    failed(db, sql, query.lastError());
    return false;
  }
  for (const QVariant& value : values) query.addBindValue(value);
  if (query.exec()) {
    if (insertedId) *insertedId = query.lastInsertId().toLongLong();
    return true;
  }
  failed(db, sql, query.lastError());
  return false;
}

// After the last next() of a read on db: whether it ended at the end of the
// rows rather than at a failed step, which ends it alike; a failure is
// logged.
bool readToTheEnd(const QSqlDatabase& db, const QString& sql, const QSqlQuery& query) {
  if (!query.lastError().isValid()) return true;
  failed(db, sql, query.lastError());
  return false;
}

// Refused: the write never ran, because the lock could not be had within
// the wait (the process's write turn or the file's write lock).
enum class Outcome { Done, Failed, Busy, Refused };

Outcome outcomeOf(bool done, const QSqlQuery& query) {
  if (done) return Outcome::Done;
  return isBusy(query.lastError()) ? Outcome::Busy : Outcome::Failed;
}

// The writers of this process take turns per database file: SQLite's busy
// handler only polls, so a writer that commits and begins again at once can
// keep another connection out for its whole wait.
QMutex* writeTurnOf(const QString& path) {
  static QMutex lock;
  // Guarded by lock; never destroyed, so that a writer still running while
  // the process exits finds its turn.
  static auto* turns = new QHash<QString, QMutex*>;
  QMutexLocker locker(&lock);
  QMutex*& turn = (*turns)[path];
  if (!turn) turn = new QMutex(QMutex::Recursive);  // a write batch holds it across its writes
  return turn;
}

// Runs a write in an immediate transaction of its own: taking the write
// lock first lets SQLite wait for another writer, where a statement that
// already reads would be refused at once to avoid a deadlock. When the
// connection is inside a transaction of the caller already, nothing runs
// and *inCallersTransaction is set.
Outcome runOwnTransaction(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                          qint64* insertedId, bool* inCallersTransaction) {
  QSqlQuery begin(db);
  if (!beginImmediate(db, begin)) {
    *inCallersTransaction = !isBusy(begin.lastError());
    return Outcome::Refused;
  }
  Outcome outcome = Outcome::Failed;
  {
    QSqlQuery query(db);
    outcome = outcomeOf(runBound(db, query, sql, values, insertedId), query);
  }
  if (outcome == Outcome::Done) {
    QSqlQuery commit(db);
    outcome = outcomeOf(commit.exec(QStringLiteral("COMMIT")), commit);
    if (outcome != Outcome::Done)
      warnFailed(QStringLiteral("COMMIT of ") + sql, commit.lastError());
  }
  if (outcome != Outcome::Done) QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
  return outcome;
}

// Runs sql inside the transaction the connection is in.
Outcome runJoining(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                   qint64* insertedId) {
  QSqlQuery query(db);
  return outcomeOf(runBound(db, query, sql, values, insertedId), query);
}

// A write in its own transaction, taking this process's turn on the file;
// inside a caller's transaction (the thread's open write run, which holds
// the turn, its batch, or one of its own) the statement simply joins it.
// Once SQLite rolled back the thread's batch on the file, a write is
// refused (and says why).
Outcome runWrite(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                 qint64* insertedId) {
  const BatchFile* file = t_batch.files.isEmpty() ? nullptr : t_batch.fileOn(db);
  if (file && batchLostOn(file->path)) {
    qWarning().noquote() << "SQL not run:" << sql << "-- SQLite rolled back" << lostBatch();
    return Outcome::Failed;
  }
  // The batch holds the file's turn and write lock already.
  if (inWriteRun(db) || (file && file->connection == db.connectionName()))
    return runJoining(db, sql, values, insertedId);
  QMutex* turn = writeTurnOf(db.databaseName());
  if (!turn->tryLock(remainingWaitMs())) return Outcome::Refused;
  bool inCallersTransaction = false;
  const Outcome outcome = runOwnTransaction(db, sql, values, insertedId, &inCallersTransaction);
  turn->unlock();
  if (!inCallersTransaction) return outcome;
  return runJoining(db, sql, values, insertedId);
}

// One statement of a table operation on the thread's connection.
Outcome execute(QSqlDatabase db, const QString& sql, const QVariantList& values,
                qint64* insertedId = nullptr) {
  if (!db.isOpen()) return Outcome::Failed;
  applyRemainingWait(db);
  if (writes(sql)) return runWrite(db, sql, values, insertedId);
  QSqlQuery query(db);
  return outcomeOf(runBound(db, query, sql, values), query);
}

// The thread's batch takes in the file at path for member without a
// transaction of its own: the file's begin was refused, or the batch was
// lost before. Its writes are refused until the batch ends. False.
bool joinLost(const QString& path, const QString& member) {
  BatchFile* file = t_batch.fileAt(path);
  if (file)
    file->members.append(member);
  else
    t_batch.files.append(BatchFile{path, QString(), nullptr, {member}});
  return false;
}

// A file of the thread's batch could not be had within the wait: the batch
// is lost as a whole, so that none of it is stored in part.
bool refuseBatch(const QString& path, const QString& member, const QString& table,
                 const QString& because) {
  qWarning().noquote() << "batch refused on" << table << "--" << because;
  markBatchLost(path, because);
  return joinLost(path, member);
}

// Takes the file of db into the thread's batch for member: this process's
// write turn on the file and SQLite's write lock together, taken in the
// order the tables join and held until the batch ends. Another thread's
// write waits for the end (within its wait) instead of holding the turn
// while the batch holds the lock, and the batch never reads a snapshot
// that another connection's commit made stale.
bool joinBatch(QSqlDatabase db, const QString& path, const QString& member, const QString& table) {
  const QString what = QStringLiteral("begin transaction on %1").arg(table);
  if (!db.isOpen()) {
    qWarning().noquote() << "SQL failed:" << what << "-- no open connection on this thread";
    return false;
  }
  SQLiteDatabase::OperationWait wait;
  QElapsedTimer waited;
  waited.start();
  applyRemainingWait(db);
  QMutex* turn = writeTurnOf(db.databaseName());
  const QString refusal = QStringLiteral("another writer kept %1 for the whole wait (%2 ms)");
  if (!turn->tryLock(remainingWaitMs()))
    return refuseBatch(path, member, table, refusal.arg(path).arg(waited.elapsed()));
  QSqlQuery begin(db);
  if (beginImmediate(db, begin)) {
    t_batch.files.append(BatchFile{path, db.connectionName(), sqliteHandleOf(db), {member}, turn});
    return true;
  }
  turn->unlock();
  if (isBusy(begin.lastError()))
    return refuseBatch(path, member, table, refusal.arg(path).arg(waited.elapsed()));
  // A catalogue opened read-only has no write lock to take: its batch only
  // reads. Begun twice, this BEGIN fails too and says why.
  if (!db.transaction()) {
    warnFailed(what, db.lastError());
    return false;
  }
  t_batch.files.append(BatchFile{path, db.connectionName(), sqliteHandleOf(db), {member}});
  return true;
}

// A commit appends to the write-ahead log and syncs only at checkpoints
// instead of syncing the journal and the database file on every commit. A
// crash of the process loses nothing committed; a power loss may lose the
// last commits since the latest checkpoint, never the database itself.
// The log mode stays with the file; the sync level is per connection.
// A page size for a new file must come before the log mode, which writes
// the file's first page. The log is copied into the file once it holds
// about 4 MB, whatever the page size.
void useWriteAheadLog(QSqlDatabase& db, int newFilePageSize) {
  const int kCheckpointBytes = 1000 * 4096;
  QSqlQuery query(db);
  if (newFilePageSize > 0) query.exec(QStringLiteral("PRAGMA page_size=%1").arg(newFilePageSize));
  if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
    qWarning() << "no write-ahead log for" << db.databaseName() << query.lastError().text();
  query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
  if (query.exec(QStringLiteral("PRAGMA page_size")) && query.next() && query.value(0).toInt() > 0)
    query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1")
                   .arg(qMax(1, kCheckpointBytes / query.value(0).toInt())));
}

// Whether files can be made in the folder of the database at path: SQLite
// makes its log and shared-memory index beside a write-ahead-log file even
// to read it. access() also sees a read-only mount, which root meets too.
bool folderWritable(const QString& path) {
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  return ::access(folder.constData(), W_OK) == 0;
}

bool readsSchema(QSqlDatabase& db) {
  QSqlQuery query(db);
  return query.exec(QStringLiteral("select count(*) from sqlite_master")) && query.next();
}

// Opens db read-only on a catalogue whose folder cannot be written (a
// backup, a shared or locked-down profile). A write-ahead log left beside
// the file is read when SQLite can use its index as it is; otherwise the
// file is read as it stands, which is the whole catalogue once the last
// connection of the writers closed.
bool openReadOnly(QSqlDatabase& db, const QString& path, const QString& options) {
  db.setConnectOptions(options + QStringLiteral(";QSQLITE_OPEN_READONLY"));
  if (db.open() && readsSchema(db)) return true;
  db.close();
  QUrl url = QUrl::fromLocalFile(path);
  url.setQuery(QStringLiteral("immutable=1"));
  db.setDatabaseName(url.toString(QUrl::FullyEncoded));
  db.setConnectOptions(options + QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
  return db.open() && readsSchema(db);
}

}  // namespace

void SQLiteDatabase::setBusyWaitMs(int ms) { g_busyWaitMs = ms; }

int SQLiteDatabase::busyWaitMs() { return g_busyWaitMs; }

SQLiteDatabase::OperationWait::OperationWait() {
  if (t_waitDepth++ == 0) t_waitDeadline.setRemainingTime(g_busyWaitMs);
}

SQLiteDatabase::OperationWait::~OperationWait() { --t_waitDepth; }

SQLiteDatabase::WriteTurn::WriteTurn(SQLiteDatabase* table) {
  OperationWait wait;
  const QSqlDatabase db = table->getDatabase();
  if (!db.isOpen()) return;
  QMutex* turn = writeTurnOf(db.databaseName());
  if (turn->tryLock(remainingWaitMs())) m_turn = turn;
}

SQLiteDatabase::WriteTurn::~WriteTurn() {
  if (m_turn) m_turn->unlock();
}

SQLiteDatabase::WriteBatch::WriteBatch(SQLiteDatabase* table) : m_table(table) { begin(); }

SQLiteDatabase::WriteBatch::~WriteBatch() { end(QStringLiteral("COMMIT")); }

void SQLiteDatabase::WriteBatch::begin() {
  OperationWait wait;
  QSqlDatabase db = m_table->getDatabase();
  if (!db.isOpen()) return;
  applyRemainingWait(db);
  m_turn = writeTurnOf(db.databaseName());
  if (!m_turn->tryLock(remainingWaitMs())) {
    m_turn = nullptr;
    return;
  }
  QSqlQuery query(db);
  if (beginImmediate(db, query)) {
    m_open = true;
    t_runStatements.insert(db.connectionName(), {});
    t_openRuns.append(OpenRun{this, m_table->getDatabasePath(), &m_onCommit});
    return;
  }
  qWarning() << "write batch not begun on" << db.databaseName() << query.lastError().text();
  m_turn->unlock();
  m_turn = nullptr;
}

bool SQLiteDatabase::WriteBatch::end(const QString& statement) {
  if (!m_open) return false;
  QSqlDatabase db = m_table->getDatabase();
  t_runStatements.remove(db.connectionName());
  QSqlQuery query(db);
  const bool done = query.exec(statement);
  if (!done) {
    qWarning() << "write batch" << statement << "failed on" << db.databaseName()
               << query.lastError().text();
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
  }
  m_open = false;
  m_turn->unlock();
  m_turn = nullptr;
  forgetRun(this);
  QVector<std::function<void()>> onCommit;
  onCommit.swap(m_onCommit);
  if (done) {
    for (const std::function<void()>& work : onCommit) work();
  }
  return done;
}

bool SQLiteDatabase::WriteBatch::commit() {
  const bool done = end(QStringLiteral("COMMIT"));
  begin();
  return done;
}

SQLiteDatabase::Transaction::Transaction(SQLiteDatabase* table) {
  OperationWait wait;
  QSqlDatabase db = table->getDatabase();
  if (!db.isOpen()) {
    qWarning() << "no transaction on" << table->getTableName() << "-- no open connection";
    return;
  }
  const BatchFile* file = t_batch.files.isEmpty() ? nullptr : t_batch.fileOn(db);
  if (file && batchLostOn(file->path)) {
    qWarning().noquote() << "no transaction on" << table->getTableName() << "-- SQLite rolled back"
                         << lostBatch();
    return;
  }
  applyRemainingWait(db);
  m_turn = writeTurnOf(db.databaseName());
  if (!m_turn->tryLock(remainingWaitMs())) {
    qWarning() << "no transaction on" << db.databaseName() << "-- another writer kept it";
    m_turn = nullptr;
    return;
  }
  QSqlQuery begin(db);
  if (beginImmediate(db, begin)) {
    m_open = true;
  } else if (!isBusy(begin.lastError())) {
    // The connection is inside a transaction of the caller's already.
    m_savepoint = m_open = QSqlQuery(db).exec(QStringLiteral("SAVEPOINT allOrNothing"));
  }
  if (!m_open) {
    qWarning() << "no transaction on" << db.databaseName() << "--" << begin.lastError().text();
    m_turn->unlock();
    m_turn = nullptr;
    return;
  }
  m_connection = db.connectionName();
  m_path = table->getDatabasePath();
  m_ownsStatementCache = !t_runStatements.contains(m_connection);
  if (m_ownsStatementCache) t_runStatements.insert(m_connection, {});
  m_sharesConnection = !t_transactionConnections.contains(m_path);
  if (m_sharesConnection) t_transactionConnections.insert(m_path, m_connection);
  t_openRuns.append(OpenRun{this, m_path, &m_onCommit});
}

SQLiteDatabase::Transaction::~Transaction() { rollBack(); }

bool SQLiteDatabase::Transaction::commit() {
  if (!m_open) return false;
  // Statements kept for the run are finished before it ends.
  if (m_ownsStatementCache) t_runStatements.remove(m_connection);
  QSqlDatabase db = QSqlDatabase::database(m_connection, false);
  QSqlQuery query(db);
  const bool done =
      query.exec(m_savepoint ? QStringLiteral("RELEASE allOrNothing") : QStringLiteral("COMMIT"));
  if (!done) {
    qWarning() << "transaction not committed on" << db.databaseName() << query.lastError().text();
    noteFailure(db, query.lastError());
    rollBack();
    return false;
  }
  QVector<std::function<void()>> onCommit;
  onCommit.swap(m_onCommit);
  const QString path = m_path;
  close();
  // A savepoint's work waits for the transaction around it.
  for (const std::function<void()>& work : onCommit) runWhenCommitted(path, work);
  return true;
}

void SQLiteDatabase::Transaction::rollBack() {
  if (!m_open) return;
  if (m_ownsStatementCache) t_runStatements.remove(m_connection);
  QSqlDatabase db = QSqlDatabase::database(m_connection, false);
  if (m_savepoint) {
    // The savepoint is gone only with the transaction around it.
    QSqlQuery undo(db);
    if (undo.exec(QStringLiteral("ROLLBACK TO allOrNothing")))
      QSqlQuery(db).exec(QStringLiteral("RELEASE allOrNothing"));
    else
      noteSavepointLost(db, undo.lastError());
  } else {
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
  }
  close();
}

void SQLiteDatabase::Transaction::close() {
  if (m_ownsStatementCache) t_runStatements.remove(m_connection);
  if (m_sharesConnection) t_transactionConnections.remove(m_path);
  m_ownsStatementCache = m_sharesConnection = false;
  forgetRun(this);
  m_onCommit.clear();
  m_open = false;
  m_turn->unlock();
  m_turn = nullptr;
}

SQLiteDatabase::SQLiteDatabase() = default;

SQLiteDatabase::~SQLiteDatabase() = default;

QString SQLiteDatabase::getRealConnectionName() {
  return getConnectionName() + QString::number(QueryCurrentThreadId());
}

QString SQLiteDatabase::getDatabasePath() {
  return getDataFolder() + QLatin1Char('/') + getDatabaseName();
}

bool SQLiteDatabase::openConnection() {
  QMutexLocker locker(&m_mutex);
  const quint32 threadId = QueryCurrentThreadId();
  bool counted = false;
  for (QPair<quint32, qint32>& entry : m_connections) {
    if (entry.first == threadId) {
      ++entry.second;
      counted = true;
      break;
    }
  }
  if (!counted) m_connections.append(qMakePair(threadId, qint32(1)));

  const QString name = getRealConnectionName();
  if (QSqlDatabase::connectionNames().contains(name)) {
    // The thread has this connection already; it may be one whose first
    // open failed, so report whether it is open now rather than success.
    return QSqlDatabase::database(name, true).isOpen();
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  const QString path = getDatabasePath();
  const int busyWaitMs = g_busyWaitMs;
  const QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyWaitMs);
  db.setDatabaseName(path);
  t_busyTimeouts.insert(name, busyWaitMs);
  if (QFile::exists(path) && !folderWritable(path)) return openReadOnly(db, path, options);
  db.setConnectOptions(options);
  if (!db.open()) return false;
  useWriteAheadLog(db, newFilePageSize());
  return true;
}

void SQLiteDatabase::closeConnection() {
  QMutexLocker locker(&m_mutex);
  const quint32 threadId = QueryCurrentThreadId();
  for (int i = 0; i < m_connections.size(); ++i) {
    if (m_connections[i].first != threadId) continue;
    if (--m_connections[i].second <= 0) {
      const QString name = getRealConnectionName();
      leaveBatchOnClose(name);
      {
        // The handle must be gone before the name is removed.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
      }
      QSqlDatabase::removeDatabase(name);
      t_busyTimeouts.remove(name);
      m_connections.remove(i);
    }
    return;
  }
}

QSqlDatabase SQLiteDatabase::getDatabase() {
  if (!t_transactionConnections.isEmpty() || !t_batch.files.isEmpty()) {
    const QString path = getDatabasePath();
    const auto shared = t_transactionConnections.constFind(path);
    if (shared != t_transactionConnections.constEnd())
      return QSqlDatabase::database(shared.value(), false);
    const BatchFile* file = t_batch.fileAt(path);
    if (file && !file->connection.isEmpty()) return QSqlDatabase::database(file->connection, false);
  }
  QMutexLocker locker(&m_mutex);
  return QSqlDatabase::database(getRealConnectionName(), true);
}

QSqlQuery SQLiteDatabase::prepare(const QString& sql, bool* ok) {
  QSqlDatabase db = getDatabase();
  QSqlQuery query(db);
  *ok = prepareOn(db, query, sql);
  return query;
}

bool SQLiteDatabase::isTableCreated(QString tableName) {
  return tableState(tableName) == TableState::Present;
}

SQLiteDatabase::TableState SQLiteDatabase::tableState(const QString& tableName) {
  OperationWait wait;
  QSqlDatabase db = getDatabase();
  if (!db.isOpen()) return TableState::Missing;
  applyRemainingWait(db);
  QSqlQuery query(db);
  if (!runBound(db, query,
                QStringLiteral("select count(*) from sqlite_master where type='table' and name=?"),
                {tableName}) ||
      !query.next())
    return isBusy(query.lastError()) ? TableState::Busy : TableState::Missing;
  return query.value(0).toInt() > 0 ? TableState::Present : TableState::Missing;
}

bool SQLiteDatabase::createTableIfMissing(const QString& createStatement) {
  OperationWait wait;
  switch (tableState(getTableName())) {
    case TableState::Present:
      return true;
    case TableState::Busy:
      qWarning() << "database busy:" << getDatabasePath();
      return false;
    case TableState::Missing:
      break;
  }
  return execBound(createStatement);
}

bool SQLiteDatabase::runIgnoringFailures(const QStringList& statements) {
  OperationWait wait;
  for (const QString& statement : statements) {
    if (indexExists(statement)) continue;
    const Outcome outcome = execute(getDatabase(), statement, {});
    if (outcome == Outcome::Busy || outcome == Outcome::Refused) return false;
  }
  return true;
}

// Whether statement creates an index that the file has already. Looking is
// a read, which never waits for a writer of another connection; running the
// statement would wait for the write lock only to fail.
bool SQLiteDatabase::indexExists(const QString& statement) {
  static const QRegularExpression createIndex(
      QStringLiteral("^\\s*CREATE\\s+INDEX\\s+\\[?([^\\]\\s]+)\\]?"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = createIndex.match(statement);
  if (!match.hasMatch()) return false;
  QSqlDatabase db = getDatabase();
  if (!db.isOpen()) return false;
  QSqlQuery query(db);
  return runBound(
             db, query,
             QStringLiteral("select count(*) from sqlite_master where type='index' and name=?"),
             {match.captured(1)}) &&
         query.next() && query.value(0).toInt() > 0;
}

bool SQLiteDatabase::execBound(const QString& sql, const QVariantList& values) {
  return execInsert(sql, values, nullptr);
}

bool SQLiteDatabase::execInsert(const QString& sql, const QVariantList& values,
                                qint64* insertedId) {
  OperationWait wait;
  QElapsedTimer waited;
  waited.start();
  const Outcome outcome = execute(getDatabase(), sql, values, insertedId);
  if (outcome == Outcome::Refused)
    qWarning().noquote() << QStringLiteral(
                                "write to %1 refused: another writer kept %2 locked for the "
                                "whole wait for the write lock (%3 ms)")
                                .arg(getTableName(), getDatabasePath())
                                .arg(waited.elapsed());
  return outcome == Outcome::Done;
}

bool SQLiteDatabase::beginBatch() {
  const QString member = getRealConnectionName();
  const QString path = getDatabasePath();
  // A lost batch that the table is part of already was never ended; one
  // that it is not part of is the batch its collection is beginning.
  if (t_batch.isLost()) {
    if (!t_batch.hasMember(member)) return joinLost(path, member);
    qWarning().noquote() << "a new batch begins on" << getTableName() << "-- SQLite rolled back"
                         << lostBatch() << "and it was never ended";
    finishBatch();
  }
  BatchFile* file = t_batch.fileAt(path);
  if (file && !file->members.contains(member)) {
    file->members.append(member);
    return true;
  }
  if (!file) return joinBatch(getDatabase(), path, member, getTableName());
  // Begun twice, the table's BEGIN fails on the file's connection and says why.
  QSqlDatabase db = getDatabase();
  if (db.transaction()) db.rollback();
  warnFailed(QStringLiteral("begin transaction on %1").arg(getTableName()), db.lastError());
  return false;
}

bool SQLiteDatabase::endBatch() {
  const QString what = QStringLiteral("commit on %1").arg(getTableName());
  const QString member = getRealConnectionName();
  BatchFile* file = t_batch.fileWithMember(member);
  if (!file) {
    if (t_batch.fileAt(getDatabasePath())) {
      qWarning().noquote() << "SQL failed:" << what
                           << "-- the table is not in the batch on its file";
      return false;
    }
    QSqlDatabase db = getDatabase();
    const bool done = db.commit();
    if (!done) warnFailed(what, db.lastError());
    return done;
  }
  file->members.removeOne(member);
  const bool lost = batchLostOn(file->path);
  if (lost) qWarning().noquote() << "SQL failed:" << what << "-- SQLite rolled back" << lostBatch();
  if (t_batch.hasMembers()) return !lost;
  return finishBatch() && !lost;
}

bool SQLiteDatabase::batchLost() {
  return !t_batch.files.isEmpty() && batchLostOn(getDatabasePath());
}

void SQLiteDatabase::noteFailedStatement(const QSqlError& error) {
  if (!t_batch.files.isEmpty()) noteFailure(getDatabase(), error);
}

void SQLiteDatabase::whenCommitted(std::function<void()> work) {
  runWhenCommitted(getDatabasePath(), std::move(work));
}

bool SQLiteDatabase::selectIds(const QString& sql, const QVariantList& values, QVector<int>* ids) {
  OperationWait wait;
  QSqlDatabase db = getDatabase();
  if (!db.isOpen()) return false;
  applyRemainingWait(db);
  QSqlQuery query(db);
  if (!runBound(db, query, sql, values)) return false;
  while (query.next()) ids->append(query.value(0).toInt());
  return readToTheEnd(db, sql, query);
}

QStringList SQLiteDatabase::selectSortedTexts(const QString& sql, bool* ok) {
  OperationWait wait;
  QStringList texts;
  if (ok) *ok = false;
  QSqlDatabase db = getDatabase();
  if (!db.isOpen()) {
    qWarning().noquote() << "SQL not run:" << sql << "-- no open connection on this thread";
    return texts;
  }
  applyRemainingWait(db);
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.exec(sql)) {
    failed(db, sql, query.lastError());
    return texts;
  }
  while (query.next()) texts.append(query.value(0).toString());
  // A part of the list is no list: it would read as texts that are gone.
  if (!readToTheEnd(db, sql, query)) return QStringList();
  texts.sort(Qt::CaseSensitive);
  if (ok) *ok = true;
  return texts;
}
