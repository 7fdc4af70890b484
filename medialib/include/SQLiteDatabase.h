// Abstract base of every table class of the media library.
#pragma once

#include <QMutex>
#include <QPair>
#include <QSqlError>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>

// One object per SQLite table for the whole process. Each calling thread gets
// its own Qt connection to the table's database file, named after the
// connection name and the thread id; opens and closes nest per thread.
//
// Subclasses must override createTable() and the four name getters; they
// keep the connection handling of this class. Record operations of
// subclasses run on the calling thread's connection (getDatabase()), so a
// thread must call openConnection() first.
class SQLiteDatabase {
 public:
  SQLiteDatabase();
  // Closes nothing: connections still registered with Qt stay registered.
  virtual ~SQLiteDatabase();

  virtual bool createTable() = 0;
  // Prefix of the per-thread connection names.
  virtual QString getConnectionName() = 0;
  // File name of the database, without folder.
  virtual QString getDatabaseName() = 0;
  virtual QString getTableName() = 0;
  // Folder of the database file.
  virtual QString getDataFolder() = 0;

  // Registers and opens the calling thread's connection, or counts one more
  // open when the thread has it already. True when the connection is open.
  virtual bool openConnection();
  // Undoes one openConnection() of the calling thread; the last one closes
  // and unregisters the connection. A thread that never opened: no effect.
  virtual void closeConnection();
  // The calling thread's connection; Qt's invalid database when the thread
  // has not opened the table.
  virtual QSqlDatabase getDatabase();
  virtual QString getDatabasePath();
  // True when tableState(tableName) is Present.
  virtual bool isTableCreated(QString tableName);
  // Page size of the database file when this class makes it; 0 leaves
  // SQLite's default. A file that exists keeps the page size it has.
  virtual int newFilePageSize() { return 0; }

  enum class TableState { Present, Missing, Busy };
  // Whether the table exists; Busy when another connection kept the
  // database locked for the whole wait, so nothing could be told.
  TableState tableState(const QString& tableName);

  // Prepares sql on the calling thread's connection, binds values to its
  // "?" placeholders in order and executes it. The result of exec().
  // A statement that writes runs in an immediate transaction of its own
  // unless the connection is inside one already: it waits for a writer on
  // another connection (within the operation's wait) instead of failing at
  // once, so concurrent writers never lose a row.
  // A write refused because the lock could not be had within the wait
  // (another writer of this process or another connection kept the file)
  // leaves one warning naming the table and the wait.
  bool execBound(const QString& sql, const QVariantList& values = {});
  // A caller's batch: a unit of writes of the calling thread held across
  // many saves, whose Transactions become savepoints of it. Each table
  // joins it with beginBatch and leaves it with endBatch; tables of several
  // files may be in it. Each file has one transaction in it, on the
  // connection of the first of its tables to join, and every table of
  // that file works on that connection meanwhile (getDatabase). The batch
  // commits when the last of its tables ended it: its files in the reverse
  // order of joining, so the first file joined commits last, all of them
  // or, once one fails, none. When SQLite rolls the batch back on the way
  // (a disk I/O error, a full disk), or a connection holding one of its
  // files closes, every later write of the thread to its files fails,
  // with a warning, until the batch ends; it ends rolled back on all its
  // files. Closing a table's connection (the thread's last close) ends the
  // table's part in the batch. A begin while the thread's batch is lost
  // starts a new batch: the lost one was never ended.
  // Each is the result of its begin or end; a failure is logged.
  bool beginBatch();
  // Ends the table's part in the batch; the last part commits the batch.
  // False, with a warning, when the table had no part in it, the commit
  // failed or the batch was lost.
  bool endBatch();
  // Whether the calling thread's batch is lost and has the table's file:
  // its writes are refused until the batch ends.
  bool batchLost();
  // After a statement on the calling thread's connection failed with
  // error: when SQLite rolled back the thread's batch with it, the batch
  // is lost from now on (batchLost). Table operations do this themselves.
  void noteFailedStatement(const QSqlError& error);
  // Runs work once what the calling thread wrote to the table's file so
  // far is committed for good: at once when no WriteBatch, Transaction or
  // batch is open on the file; else when the outermost of them commits (a
  // Transaction inside another or inside a batch is a savepoint, whose
  // release is no commit); never when it is rolled back.
  void whenCommitted(std::function<void()> work);

  // sql prepared on the calling thread's connection; *ok tells whether it
  // prepared. While a WriteBatch of the thread is open on the table, the
  // batch keeps its statements for later runs of the same text, these and
  // execBound's alike: read a result before the text runs again.
  QSqlQuery prepare(const QString& sql, bool* ok);

  // The one wait for a database locked by another connection that a table
  // operation may spend in all. Tests lengthen it so that a wait stands
  // out from a busy machine's slowness.
  static constexpr int kDefaultBusyWaitMs = 5000;
  static void setBusyWaitMs(int ms);
  static int busyWaitMs();

  // The operation's share of that wait: statements run while an OperationWait
  // lives on the thread share what is left of it. Nests; the outermost
  // sets the limit. Every operation of this class holds one.
  class OperationWait {
   public:
    OperationWait();
    ~OperationWait();
    OperationWait(const OperationWait&) = delete;
    OperationWait& operator=(const OperationWait&) = delete;
  };

  // This process's write turn on the table's database file, held by the
  // calling thread while the object lives: a plain write taken so waits for
  // another thread's batch, Transaction or WriteBatch on the file to end,
  // within the operation's wait, instead of polling SQLite's lock beside
  // it. Nests with the thread's own batch and runs, which hold the turn.
  // Not taken when the wait ran out or the thread has no open connection.
  class WriteTurn {
   public:
    explicit WriteTurn(SQLiteDatabase* table);
    ~WriteTurn();
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;
    bool taken() const { return m_turn != nullptr; }

   private:
    QMutex* m_turn = nullptr;
  };

  // Holds the write lock of the table's database file for a run of writes
  // of the calling thread, so that they commit together: one commit and
  // its sync instead of one per row. Writes of the thread to that file join
  // the batch; writers of other threads wait for it (within their wait), so
  // keep a batch short. Commits when destroyed. Not open when the lock
  // could not be had within the wait: the writes then commit one by one.
  class WriteBatch {
   public:
    explicit WriteBatch(SQLiteDatabase* table);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    bool isOpen() const { return m_open; }
    // Commits the writes so far and begins the next batch. False when the
    // commit failed (its writes are rolled back) or no batch was open.
    bool commit();

   private:
    void begin();
    bool end(const QString& statement);
    SQLiteDatabase* m_table;
    QMutex* m_turn = nullptr;
    bool m_open = false;
    // What waits for its commit (whenCommitted).
    QVector<std::function<void()>> m_onCommit;
  };

  // An all-or-nothing run of writes of the calling thread to the table's
  // database file: while it is open, every table of that file answers this
  // table's connection from getDatabase() on this thread, so the writes to
  // all of them commit together or not at all. Holds the file's write lock
  // from the start, waiting for another writer within the operation's
  // wait; not open when the lock could not be had. Inside a transaction of
  // the caller's it is a savepoint of that one; a savepoint that finds the
  // transaction around it rolled back by SQLite marks the caller's batch
  // lost (beginBatch), and no Transaction opens on its file until the
  // batch ends. Rolls back when destroyed uncommitted.
  class Transaction {
   public:
    explicit Transaction(SQLiteDatabase* table);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool isOpen() const { return m_open; }
    // Ends it with its writes kept. False when it was not open or the
    // commit failed (the writes are then rolled back).
    bool commit();
    // Ends it with its writes undone.
    void rollBack();

   private:
    void close();
    QString m_connection;
    QString m_path;
    QMutex* m_turn = nullptr;
    bool m_open = false;
    bool m_savepoint = false;
    bool m_ownsStatementCache = false;
    bool m_sharesConnection = false;
    // What waits for its commit (whenCommitted).
    QVector<std::function<void()>> m_onCommit;
  };

 protected:
  // Runs createStatement unless the table already exists; false without a
  // statement run when the database is busy.
  bool createTableIfMissing(const QString& createStatement);
  // Runs each statement in order; failures are expected and ignored. A
  // CREATE INDEX whose index exists is not run at all (it would wait for
  // the write lock). Stops and returns false when the database is busy;
  // true otherwise.
  bool runIgnoringFailures(const QStringList& statements);
  // As execBound, for an INSERT: *insertedId receives the new row's id,
  // read from the insert itself on the connection that ran it (unchanged
  // when the insert failed).
  bool execInsert(const QString& sql, const QVariantList& values, qint64* insertedId);
  // As execBound, for a statement that returns ids in its first column.
  // ids receives the ids of every row read, in the order returned; false,
  // with a warning, also when a step after the first row failed.
  bool selectIds(const QString& sql, const QVariantList& values, QVector<int>* ids);
  // The first column of every row of a SELECT, as text, sorted by
  // character code; empty, with a warning, when the statement fails at any
  // step. ok (when given) tells whether it succeeded.
  QStringList selectSortedTexts(const QString& sql, bool* ok = nullptr);

 private:
  QString getRealConnectionName();
  bool indexExists(const QString& statement);

  // (thread id, open count) per thread that has the table open, in the order
  // the threads first opened it. Guarded by m_mutex.
  QVector<QPair<quint32, qint32>> m_connections;
  // Guards m_connections and the registering, opening, fetching and closing
  // of connections; never held while a statement runs.
  QMutex m_mutex;
};
