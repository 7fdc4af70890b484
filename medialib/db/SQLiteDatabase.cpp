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
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <unistd.h>

#include <atomic>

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

// Statements prepared on a connection while a write batch of this thread is
// open on it, by connection name and text: a batch runs the same few
// statements for many rows. A connection has an entry exactly while a
// batch is open on it.
thread_local QHash<QString, QHash<QString, QSqlQuery>> t_batchStatements;

bool inOpenBatch(const QSqlDatabase& db) { return t_batchStatements.contains(db.connectionName()); }

// The connection of each open Transaction of this thread, by the path of
// its database file: every table of that file works on it meanwhile.
thread_local QHash<QString, QString> t_transactionConnections;

// The caller's batches of this thread (SQLiteDatabase::beginBatch), by the
// path of their database file: how many of the thread's connections to the
// file are in it, and, once SQLite rolled it back on the way, why.
struct Batch {
  int open = 0;
  QString lostBecause;
};
thread_local QHash<QString, Batch> t_batches;

// Why SQLite rolled back the thread's batch on the file at path; empty
// while the batch stands or there is none.
QString batchLostBecause(const QString& path) {
  if (t_batches.isEmpty()) return QString();
  return t_batches.value(path).lostBecause;
}

// A savepoint found the transaction around it gone: SQLite rolled back the
// thread's batch on the file of db, so that its later writes would commit
// one by one. They are refused from now on, until the batch ends.
void noteBatchLost(const QSqlDatabase& db, const QSqlError& error) {
  auto batch = t_batches.find(db.databaseName());
  const QString because = error.text();
  if (batch == t_batches.end()) {
    qWarning().noquote() << "SQLite rolled back the transaction around a savepoint on"
                         << db.databaseName() << "--" << because;
    return;
  }
  if (!batch->lostBecause.isEmpty()) return;
  batch->lostBecause = because;
  qWarning().noquote() << "SQLite rolled back the whole batch on" << db.databaseName() << "--"
                       << because << "-- its later writes are refused until it ends";
}

// Makes query sql prepared on db: the statement the open batch keeps for
// the text when there is one (it is run again, so its earlier result must
// have been read).
bool prepareOn(const QSqlDatabase& db, QSqlQuery& query, const QString& sql) {
  auto batch = t_batchStatements.find(db.connectionName());
  if (batch != t_batchStatements.end()) {
    auto kept = batch->constFind(sql);
    if (kept != batch->constEnd()) {
      query = kept.value();
      return true;
    }
  }
  query.setForwardOnly(true);  // rows are read forward once (see ModelSql.h)
  if (!query.prepare(sql)) return false;
  if (batch != t_batchStatements.end()) batch->insert(sql, query);
  return true;
}

// One warning per failed statement, with its text and the driver's reason.
void warnFailed(const QString& sql, const QSqlError& error) {
  qWarning().noquote() << "SQL failed:" << sql << "--" << error.text();
}

// Prepares sql, binds the values in order and runs it; a failure is logged.
// insertedId (when given) receives the id of the row the statement inserted.
bool runBound(const QSqlDatabase& db, QSqlQuery& query, const QString& sql,
              const QVariantList& values, qint64* insertedId = nullptr) {
  if (!prepareOn(db, query, sql)) {
    warnFailed(sql, query.lastError());
    return false;
  }
  for (const QVariant& value : values) query.addBindValue(value);
  if (query.exec()) {
    if (insertedId) *insertedId = query.lastInsertId().toLongLong();
    return true;
  }
  warnFailed(sql, query.lastError());
  return false;
}

// After the last next() of a read: whether it ended at the end of the rows
// rather than at a failed step, which ends it alike; a failure is logged.
bool readToTheEnd(const QString& sql, const QSqlQuery& query) {
  if (!query.lastError().isValid()) return true;
  warnFailed(sql, query.lastError());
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
// inside a caller's transaction (the thread's open batch, which holds the
// turn, or one of its own) the statement simply joins it.
// Once SQLite rolled back the thread's batch on the file, a write is
// refused (and says why).
Outcome runWrite(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                 qint64* insertedId) {
  const QString lostBecause = batchLostBecause(db.databaseName());
  if (!lostBecause.isEmpty()) {
    qWarning().noquote() << "SQL not run:" << sql << "-- SQLite rolled back the batch on"
                         << db.databaseName() + " (" + lostBecause + ")";
    return Outcome::Failed;
  }
  if (inOpenBatch(db)) return runJoining(db, sql, values, insertedId);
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
    t_batchStatements.insert(db.connectionName(), {});
    return;
  }
  qWarning() << "write batch not begun on" << db.databaseName() << query.lastError().text();
  m_turn->unlock();
  m_turn = nullptr;
}

bool SQLiteDatabase::WriteBatch::end(const QString& statement) {
  if (!m_open) return false;
  QSqlDatabase db = m_table->getDatabase();
  t_batchStatements.remove(db.connectionName());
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
  const QString lostBecause = batchLostBecause(db.databaseName());
  if (!lostBecause.isEmpty()) {
    qWarning().noquote() << "no transaction on" << table->getTableName()
                         << "-- SQLite rolled back the batch on"
                         << db.databaseName() + " (" + lostBecause + ")";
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
  m_ownsStatementCache = !t_batchStatements.contains(m_connection);
  if (m_ownsStatementCache) t_batchStatements.insert(m_connection, {});
  m_sharesConnection = !t_transactionConnections.contains(m_path);
  if (m_sharesConnection) t_transactionConnections.insert(m_path, m_connection);
}

SQLiteDatabase::Transaction::~Transaction() { rollBack(); }

bool SQLiteDatabase::Transaction::commit() {
  if (!m_open) return false;
  // Statements kept for the run are finished before it ends.
  if (m_ownsStatementCache) t_batchStatements.remove(m_connection);
  QSqlDatabase db = QSqlDatabase::database(m_connection, false);
  QSqlQuery query(db);
  const bool done =
      query.exec(m_savepoint ? QStringLiteral("RELEASE allOrNothing") : QStringLiteral("COMMIT"));
  if (!done) {
    qWarning() << "transaction not committed on" << db.databaseName() << query.lastError().text();
    rollBack();
    return false;
  }
  close();
  return true;
}

void SQLiteDatabase::Transaction::rollBack() {
  if (!m_open) return;
  if (m_ownsStatementCache) t_batchStatements.remove(m_connection);
  QSqlDatabase db = QSqlDatabase::database(m_connection, false);
  if (m_savepoint) {
    // The savepoint is gone only with the transaction around it.
    QSqlQuery undo(db);
    if (undo.exec(QStringLiteral("ROLLBACK TO allOrNothing")))
      QSqlQuery(db).exec(QStringLiteral("RELEASE allOrNothing"));
    else
      noteBatchLost(db, undo.lastError());
  } else {
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
  }
  close();
}

void SQLiteDatabase::Transaction::close() {
  if (m_ownsStatementCache) t_batchStatements.remove(m_connection);
  if (m_sharesConnection) t_transactionConnections.remove(m_path);
  m_ownsStatementCache = m_sharesConnection = false;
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
  if (!t_transactionConnections.isEmpty()) {
    const auto shared = t_transactionConnections.constFind(getDatabasePath());
    if (shared != t_transactionConnections.constEnd())
      return QSqlDatabase::database(shared.value(), false);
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
  QSqlDatabase db = getDatabase();
  if (!db.transaction()) {
    warnFailed(QStringLiteral("begin transaction on %1").arg(getTableName()), db.lastError());
    return false;
  }
  Batch& batch = t_batches[db.databaseName()];
  // A batch begun while one lost stands is a new one: the lost one was
  // never ended.
  if (batch.open == 0 || !batch.lostBecause.isEmpty()) batch = Batch();
  ++batch.open;
  return true;
}

bool SQLiteDatabase::endBatch() {
  QSqlDatabase db = getDatabase();
  const QString what = QStringLiteral("commit on %1").arg(getTableName());
  auto batch = t_batches.find(db.databaseName());
  bool done = false;
  if (batch != t_batches.end() && !batch->lostBecause.isEmpty()) {
    db.rollback();  // fails on the connection whose transaction SQLite rolled back
    qWarning().noquote() << "SQL failed:" << what << "-- SQLite rolled back the batch on"
                         << db.databaseName() + " (" + batch->lostBecause + ")";
  } else {
    done = db.commit();
    if (!done) warnFailed(what, db.lastError());
  }
  if (batch != t_batches.end() && --batch->open <= 0) t_batches.erase(batch);
  return done;
}

bool SQLiteDatabase::batchLost() {
  return !t_batches.isEmpty() && !batchLostBecause(getDatabasePath()).isEmpty();
}

bool SQLiteDatabase::selectIds(const QString& sql, const QVariantList& values, QVector<int>* ids) {
  OperationWait wait;
  QSqlDatabase db = getDatabase();
  if (!db.isOpen()) return false;
  applyRemainingWait(db);
  QSqlQuery query(db);
  if (!runBound(db, query, sql, values)) return false;
  while (query.next()) ids->append(query.value(0).toInt());
  return readToTheEnd(sql, query);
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
    warnFailed(sql, query.lastError());
    return texts;
  }
  while (query.next()) texts.append(query.value(0).toString());
  // A part of the list is no list: it would read as texts that are gone.
  if (!readToTheEnd(sql, query)) return QStringList();
  texts.sort(Qt::CaseSensitive);
  if (ok) *ok = true;
  return texts;
}
