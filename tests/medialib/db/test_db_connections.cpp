// Per-thread connections of the table base: names, nesting, threads, paths.
#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QThread>

#include "AddrListDB.h"
#include "CommonFunc.h"
#include "DbTestSupport.h"
#include "DBImageInfo.h"
#include "ImageInfoDB.h"
#include "ImageThumbnailMiniDB.h"
#include "TagListDB.h"

namespace {

QString connectionOf(SQLiteDatabase& table, quint32 threadId) {
  return table.getConnectionName() + QString::number(threadId);
}

bool registered(const QString& name) { return QSqlDatabase::connectionNames().contains(name); }

// The tables of a photo library on the calling thread while it lives: three
// of ImageInfo.db and a thumbnail table of a file of its own, opened and
// made.
struct PhotoFiles {
  ImageInfoDB info;
  TagListDB tags;
  AddrListDB addresses;
  ImageThumbnailMiniDB mini;

  PhotoFiles() {
    for (SQLiteDatabase* table : all()) {
      table->openConnection();
      table->createTable();
    }
  }
  ~PhotoFiles() {
    for (SQLiteDatabase* table : all()) table->closeConnection();
  }
  PhotoFiles(const PhotoFiles&) = delete;
  PhotoFiles& operator=(const PhotoFiles&) = delete;

  QVector<SQLiteDatabase*> all() { return {&info, &tags, &addresses, &mini}; }

  bool addPhoto(const QString& fullPath) {
    DBImageInfo row;
    row.fullPath = fullPath;
    return info.insertRecord(&row);
  }
  bool addThumbnail(const QString& fullPath) {
    DBImageThumbnail thumbnail;
    thumbnail.fullPath = fullPath;
    return mini.insertRecord(&thumbnail);
  }
  // A write that fails on a constraint and makes SQLite roll back the
  // whole transaction it is in, as a disk I/O error or a full disk may.
  bool writeThatRollsBackTheTransaction() {
    return tags.execBound(
        QStringLiteral("INSERT OR ROLLBACK INTO TagList(tag, count) VALUES(NULL, 1)"));
  }
  int photos() {
    return dbtest::scalar(info.getDatabasePath(), "select count(*) from ImageInfo").toInt();
  }
  int thumbnails() {
    return dbtest::scalar(mini.getDatabasePath(), "select count(*) from ImageThumbnail").toInt();
  }
};

}  // namespace

class TestDbConnections : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void connectionIsNamedAfterPrefixAndThreadId();
  void databasePathIsInThePhotoDataFolder();
  void opensNestPerThread();
  void closeWithoutOpenChangesNothing();
  void threadsHaveIndependentConnections();
  void recordOperationWithoutOpenFails();
  void regression_failedOpenReportedAsSuccessLater();
  void concurrentThreadWritersLoseNoRow();
  void writeBatchRunsItsKeptStatementsInOneCommit();
  void lockedDatabaseIsReportedBusyNotMissing();
  void regression_writeRefusedAtTheLockWaitIsTold_data();
  void regression_writeRefusedAtTheLockWaitIsTold();
  void regression_batchKeepsEveryTableOfAFileOnOneConnection();
  void regression_writeThatMadeSQLiteRollBackTheBatchLosesItOnAllItsFiles();
  void regression_closingAConnectionEndsItsPartInTheBatch();
  void workWaitsForTheOutermostCommit();
};

void TestDbConnections::init() { dbtest::removeDataFolders(); }

void TestDbConnections::connectionIsNamedAfterPrefixAndThreadId() {
  ImageInfoDB table;
  QVERIFY(table.openConnection());
  const QString expected = QStringLiteral("ImageInfo") + QString::number(QueryCurrentThreadId());
  QVERIFY(registered(expected));
  QCOMPARE(table.getDatabase().connectionName(), expected);
  table.closeConnection();
  QVERIFY(!registered(expected));
}

void TestDbConnections::databasePathIsInThePhotoDataFolder() {
  ImageInfoDB table;
  QCOMPARE(table.getDatabasePath(), GetOrvPhotoDataPath() + QStringLiteral("/ImageInfo.db"));
  QVERIFY(table.getDatabasePath().endsWith(QStringLiteral("/Nimbrel/OrvPhoto/ImageInfo.db")));
  QVERIFY(!QFile::exists(table.getDatabasePath()));

  // The file appears when the first connection opens.
  QVERIFY(table.openConnection());
  QVERIFY(QFile::exists(table.getDatabasePath()));
  table.closeConnection();
}

void TestDbConnections::opensNestPerThread() {
  ImageInfoDB table;
  const QString name = connectionOf(table, QueryCurrentThreadId());
  QVERIFY(table.openConnection());
  QVERIFY(table.openConnection());
  table.closeConnection();
  QVERIFY(registered(name));
  QVERIFY(table.getDatabase().isOpen());
  QVERIFY(table.createTable());

  table.closeConnection();
  QVERIFY(!registered(name));
  QVERIFY(!table.getDatabase().isValid());
}

void TestDbConnections::closeWithoutOpenChangesNothing() {
  ImageInfoDB table;
  TagListDB otherTable;
  QVERIFY(otherTable.openConnection());
  const QStringList before = QSqlDatabase::connectionNames();
  table.closeConnection();
  QCOMPARE(QSqlDatabase::connectionNames(), before);
  otherTable.closeConnection();
}

void TestDbConnections::threadsHaveIndependentConnections() {
  ImageInfoDB table;
  QVERIFY(table.openConnection());
  QVERIFY(table.createTable());

  QSemaphore opened, mayClose, closed;
  quint32 workerId = 0;
  bool workerInserted = false;
  bool workerConnectionOpenAfterMainClosed = false;
  QThread* worker = QThread::create([&] {
    workerId = QueryCurrentThreadId();
    table.openConnection();
    DBImageInfo row;
    row.fullPath = QStringLiteral("/w/worker.jpg");
    workerInserted = table.insertRecord(&row);
    opened.release();
    mayClose.acquire();
    workerConnectionOpenAfterMainClosed = table.getDatabase().isOpen();
    table.closeConnection();
    closed.release();
  });
  worker->start();
  opened.acquire();

  const quint32 mainId = QueryCurrentThreadId();
  QVERIFY(workerId != mainId);
  QVERIFY(registered(connectionOf(table, mainId)));
  QVERIFY(registered(connectionOf(table, workerId)));
  QVERIFY(workerInserted);

  table.closeConnection();
  QVERIFY(!registered(connectionOf(table, mainId)));
  QVERIFY(registered(connectionOf(table, workerId)));
  mayClose.release();
  closed.acquire();
  worker->wait();
  delete worker;

  QVERIFY(workerConnectionOpenAfterMainClosed);
  QVERIFY(!registered(connectionOf(table, workerId)));
  QCOMPARE(dbtest::scalar(table.getDatabasePath(), QStringLiteral("select fullPath from ImageInfo"))
               .toString(),
           QStringLiteral("/w/worker.jpg"));
}

void TestDbConnections::recordOperationWithoutOpenFails() {
  ImageInfoDB table;
  QVERIFY(table.openConnection());
  QVERIFY(table.createTable());
  table.closeConnection();

  DBImageInfo row;
  QVERIFY(!table.insertRecord(&row));
  QVERIFY(!table.deleteRecord(QStringLiteral("/x")));
  QVERIFY(!table.isTableCreated(QStringLiteral("ImageInfo")));
}

// A connection whose open failed stayed registered, and the next
// openConnection() on the thread said true without opening anything.
void TestDbConnections::regression_failedOpenReportedAsSuccessLater() {
  ImageInfoDB table;
  // A folder where the database file belongs cannot be opened as a database.
  QVERIFY(QDir().mkpath(table.getDatabasePath()));
  const QString name = connectionOf(table, QueryCurrentThreadId());

  QVERIFY(!table.openConnection());
  QVERIFY(!table.openConnection());
  QVERIFY(registered(name));
  QVERIFY(!table.createTable());
  DBImageInfo row;
  QVERIFY(!table.insertRecord(&row));

  table.closeConnection();
  QVERIFY(registered(name));
  table.closeConnection();
  QVERIFY(!registered(name));
}

// Two threads insert into one table, each on its own connection; a writer
// that meets the other's commit must wait for it, never drop its row.
void TestDbConnections::concurrentThreadWritersLoseNoRow() {
  ImageInfoDB table;
  QVERIFY(table.openConnection());
  QVERIFY(table.createTable());
  constexpr int perThread = 1000;
  QSemaphore start;
  auto writer = [&](int first) {
    return [&table, &start, first] {
      table.openConnection();
      start.acquire();
      for (int i = first; i < first + perThread; ++i) {
        DBImageInfo row;
        row.fullPath = QStringLiteral("/p/%1.jpg").arg(i);
        table.insertRecord(&row);
      }
      table.closeConnection();
    };
  };
  QThread* one = QThread::create(writer(0));
  QThread* two = QThread::create(writer(perThread));
  one->start();
  two->start();
  start.release(2);
  QVERIFY(one->wait(120000) && two->wait(120000));
  delete one;
  delete two;
  QCOMPARE(dbtest::scalar(table.getDatabasePath(), "select count(*) from ImageInfo").toInt(),
           2 * perThread);
  table.closeConnection();
}

// A batch keeps each statement text prepared for its next runs: every run
// takes its own values and sees the batch's earlier writes, two texts never
// stand in for each other, nothing shows outside before the batch ends,
// and writes after it commit by themselves.
void TestDbConnections::writeBatchRunsItsKeptStatementsInOneCommit() {
  ImageInfoDB table;
  QVERIFY(table.openConnection());
  QVERIFY(table.createTable());
  const QString path = table.getDatabasePath();
  const auto lookUp = [&table](const char* sql, const QString& fullPath) {
    bool ok = false;
    QSqlQuery query = table.prepare(QLatin1String(sql), &ok);
    query.addBindValue(fullPath);
    return ok && query.exec() && query.next() ? query.value(0) : QVariant();
  };
  {
    SQLiteDatabase::WriteBatch batch(&table);
    QVERIFY(batch.isOpen());
    for (int i = 1; i <= 3; ++i) {
      DBImageInfo row;
      row.fullPath = QStringLiteral("/p/%1.jpg").arg(i);
      row.name = QStringLiteral("n%1").arg(i);
      QVERIFY(!lookUp("select name from ImageInfo where fullPath=?", row.fullPath).isValid());
      QVERIFY(table.insertRecord(&row));
      QCOMPARE(lookUp("select name from ImageInfo where fullPath=?", row.fullPath).toString(),
               row.name);
      QCOMPARE(lookUp("select id from ImageInfo where fullPath=?", row.fullPath).toInt(), i);
    }
    QCOMPARE(lookUp("select name from ImageInfo where fullPath=?", "/p/2.jpg").toString(),
             QString("n2"));
    QCOMPARE(dbtest::scalar(path, "select count(*) from ImageInfo").toInt(), 0);
  }
  QCOMPARE(dbtest::scalar(path, "select count(*) from ImageInfo").toInt(), 3);
  DBImageInfo after;
  after.fullPath = QStringLiteral("/p/after.jpg");
  QVERIFY(table.insertRecord(&after));
  QCOMPARE(dbtest::scalar(path, "select count(*) from ImageInfo").toInt(), 4);
  table.closeConnection();
}

// A database held locked by someone else: the table is reported busy, not
// missing, nothing is created, and one operation spends one wait in all,
// not one per statement.
void TestDbConnections::lockedDatabaseIsReportedBusyNotMissing() {
  const int waitMs = 10000;
  dbtest::LongerBusyWait longerWait(waitMs);
  ImageInfoDB table;
  QVERIFY(table.openConnection());
  QVERIFY(table.createTable());
  table.closeConnection();
  QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "blocker");
  blocker.setDatabaseName(table.getDatabasePath());
  QVERIFY(blocker.open());
  // With the write-ahead log readers pass a plain exclusive transaction;
  // the exclusive locking mode, taken while no one else has the file
  // open, keeps them out as well.
  QVERIFY(QSqlQuery(blocker).exec("PRAGMA locking_mode=EXCLUSIVE"));
  QVERIFY(QSqlQuery(blocker).exec("BEGIN EXCLUSIVE"));
  table.openConnection();

  QElapsedTimer clock;
  clock.start();
  {
    SQLiteDatabase::OperationWait operation;
    QCOMPARE(table.tableState(table.getTableName()), SQLiteDatabase::TableState::Busy);
    QVERIFY(!table.createTable());
    QVERIFY(!table.createIndex());
  }
  const qint64 took = clock.elapsed();
  QSqlQuery(blocker).exec("COMMIT");
  blocker.close();
  blocker = QSqlDatabase();
  QSqlDatabase::removeDatabase("blocker");
  // Less than two waits is one in all, not one per statement.
  QVERIFY2(took < 2 * waitMs, qPrintable(QString::number(took)));
  QCOMPARE(table.tableState(table.getTableName()), SQLiteDatabase::TableState::Present);
  table.closeConnection();
}

namespace {

QStringList* g_warnings = nullptr;

void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (g_warnings && type == QtWarningMsg) g_warnings->append(message);
}

}  // namespace

// A write that could not have the lock within its wait, because another
// connection held the file or another thread of the process had its write
// turn, was refused without a word. It leaves one warning that names the
// table and the wait.
void TestDbConnections::regression_writeRefusedAtTheLockWaitIsTold_data() {
  QTest::addColumn<bool>("otherConnection");
  QTest::newRow("another connection holds the write lock") << true;
  QTest::newRow("another thread has the write turn") << false;
}

void TestDbConnections::regression_writeRefusedAtTheLockWaitIsTold() {
  QFETCH(bool, otherConnection);
  dbtest::LongerBusyWait shortWait(300);
  ImageInfoDB table;
  QVERIFY(table.openConnection());
  QVERIFY(table.createTable());
  QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "blocker");
  blocker.setDatabaseName(table.getDatabasePath());
  QVERIFY(blocker.open());
  QSemaphore holding, release;
  QThread* holder = QThread::create([&] {
    table.openConnection();
    {
      SQLiteDatabase::WriteBatch batch(&table);
      holding.release();
      release.acquire();
    }
    table.closeConnection();
  });
  if (otherConnection) {
    QVERIFY(QSqlQuery(blocker).exec("BEGIN IMMEDIATE"));
  } else {
    holder->start();
    QVERIFY(holding.tryAcquire(1, 60000));
  }

  QStringList warnings;
  g_warnings = &warnings;
  const QtMessageHandler previous = qInstallMessageHandler(collectWarning);
  DBImageInfo row;
  row.fullPath = QStringLiteral("/p/refused.jpg");
  const bool written = table.insertRecord(&row);
  qInstallMessageHandler(previous);
  g_warnings = nullptr;

  release.release();
  if (!otherConnection) QVERIFY(holder->wait(60000));
  delete holder;
  QSqlQuery(blocker).exec("ROLLBACK");
  blocker.close();
  blocker = QSqlDatabase();
  QSqlDatabase::removeDatabase("blocker");
  table.closeConnection();

  QVERIFY(!written);
  QCOMPARE(warnings.size(), 1);
  QVERIFY2(warnings.first().contains("ImageInfo") && warnings.first().contains("wait"),
           qPrintable(warnings.first()));
}

QTEST_GUILESS_MAIN(TestDbConnections)
#include "test_db_connections.moc"

// Inside a batch the first of a file's connections to write locked out the
// others for the whole wait. While the batch is open, every table of its
// file works on one connection, and nothing shows outside until the last
// of its tables ended it.
void TestDbConnections::regression_batchKeepsEveryTableOfAFileOnOneConnection() {
  dbtest::LongerBusyWait shortWait(500);
  PhotoFiles files;
  const QString own = files.tags.getDatabase().connectionName();
  QVERIFY(files.info.beginBatch());
  QVERIFY(files.tags.beginBatch());
  QVERIFY(files.mini.beginBatch());
  const QString shared = files.info.getDatabase().connectionName();
  QCOMPARE(files.tags.getDatabase().connectionName(), shared);
  QCOMPARE(files.addresses.getDatabase().connectionName(), shared);
  QVERIFY(files.mini.getDatabase().connectionName() != shared);

  QVERIFY(files.addPhoto("/p/1.jpg"));
  QVERIFY(files.tags.insertRecord("sea"));
  DBAddressInfo place;
  place.addr = QStringLiteral("Harbour");
  QVERIFY(files.addresses.insertRecord(place));
  QVERIFY(files.addThumbnail("/p/1.jpg"));
  QVERIFY(files.info.endBatch());
  QVERIFY(files.tags.endBatch());
  QCOMPARE(files.photos(), 0);
  QCOMPARE(files.thumbnails(), 0);
  QVERIFY(files.mini.endBatch());
  QCOMPARE(files.photos(), 1);
  QCOMPARE(files.thumbnails(), 1);
  const QString path = files.info.getDatabasePath();
  QCOMPARE(dbtest::scalar(path, "select count(*) from TagList").toInt(), 1);
  QCOMPARE(dbtest::scalar(path, "select count(*) from AddrList").toInt(), 1);
  QCOMPARE(files.tags.getDatabase().connectionName(), own);
}

// A plain write whose failure made SQLite roll back the batch went
// unnoticed: the batch's later writes committed one by one, and its other
// files committed what they had. Now its later writes fail and say so, and
// it ends rolled back on every file; after it, writes work again.
void TestDbConnections::regression_writeThatMadeSQLiteRollBackTheBatchLosesItOnAllItsFiles() {
  PhotoFiles files;
  QVERIFY(files.info.beginBatch());
  QVERIFY(files.mini.beginBatch());
  QVERIFY(files.addPhoto("/p/before.jpg"));
  QVERIFY(files.addThumbnail("/p/before.jpg"));
  QVERIFY(!files.info.batchLost());
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SQL failed: INSERT OR ROLLBACK"));
  QTest::ignoreMessage(QtWarningMsg,
                       QRegularExpression("SQLite rolled back the whole batch on .*ImageInfo.db"));
  QVERIFY(!files.writeThatRollsBackTheTransaction());
  QVERIFY(files.info.batchLost());
  QVERIFY(files.mini.batchLost());
  QTest::ignoreMessage(QtWarningMsg,
                       QRegularExpression("SQL not run: INSERT INTO ImageInfo.*SQLite rolled back "
                                          "the batch on .*ImageInfo.db"));
  QVERIFY(!files.addPhoto("/p/after.jpg"));
  QTest::ignoreMessage(QtWarningMsg,
                       QRegularExpression("SQL not run: INSERT INTO ImageThumbnail.*SQLite rolled "
                                          "back the batch"));
  QVERIFY(!files.addThumbnail("/p/after.jpg"));
  QTest::ignoreMessage(QtWarningMsg,
                       QRegularExpression("commit on ImageInfo -- SQLite rolled back"));
  QVERIFY(!files.info.endBatch());
  QTest::ignoreMessage(QtWarningMsg,
                       QRegularExpression("commit on ImageThumbnail -- SQLite rolled back"));
  QVERIFY(!files.mini.endBatch());
  QCOMPARE(files.photos(), 0);
  QCOMPARE(files.thumbnails(), 0);

  QVERIFY(!files.info.batchLost());
  QVERIFY(files.addPhoto("/p/later.jpg"));
  QVERIFY(files.addThumbnail("/p/later.jpg"));
  QCOMPARE(files.photos(), 1);
  QCOMPARE(files.thumbnails(), 1);
}

// A batch never ended left the thread's batch record behind, so a later
// batch that SQLite rolled back stayed lost after its end and every write
// of the thread was refused until a new batch began. The thread's last
// close of a connection ends its table's part in the batch, rolled back.
void TestDbConnections::regression_closingAConnectionEndsItsPartInTheBatch() {
  bool neverEndedWritten = false, lostAfterRollBack = false, endedLost = true, laterWritten = false,
       laterLost = true;
  int storedAfterClose = -1;
  dbtest::onOtherThread([&] {
    {
      PhotoFiles files;
      files.info.beginBatch();
      files.mini.beginBatch();
      neverEndedWritten = files.addPhoto("/p/never.jpg") && files.addThumbnail("/p/never.jpg");
    }
    PhotoFiles files;
    storedAfterClose = files.photos() + files.thumbnails();
    files.info.beginBatch();
    files.writeThatRollsBackTheTransaction();
    lostAfterRollBack = files.info.batchLost();
    endedLost = files.info.endBatch();
    laterLost = files.info.batchLost();
    laterWritten = files.addPhoto("/p/later.jpg");
  });
  QVERIFY(neverEndedWritten);
  QCOMPARE(storedAfterClose, 0);
  QVERIFY(lostAfterRollBack);
  QVERIFY(!endedLost);
  QVERIFY(!laterLost);
  QVERIFY(laterWritten);
  QCOMPARE(
      dbtest::scalar(dbtest::photoDb("ImageInfo.db"), "select fullPath from ImageInfo").toString(),
      QString("/p/later.jpg"));
}

// Work that waits for a commit (a deleted photo's thumbnails) runs once
// the writes before it are committed for good: at once outside any
// transaction, at a Transaction's or a write batch's commit, not at a
// savepoint's release
// inside a batch but at the batch's end, and never after a roll-back.
void TestDbConnections::workWaitsForTheOutermostCommit() {
  PhotoFiles files;
  QStringList ran;
  const auto note = [&ran](const char* what) { return [&ran, what] { ran << what; }; };

  files.info.whenCommitted(note("outside"));
  QCOMPARE(ran, QStringList{"outside"});
  {
    SQLiteDatabase::Transaction transaction(&files.info);
    QVERIFY(transaction.isOpen());
    files.tags.whenCommitted(note("transaction"));
    files.mini.whenCommitted(note("other file"));
    QCOMPARE(ran.size(), 2);
    QVERIFY(transaction.commit());
    QCOMPARE(ran, (QStringList{"outside", "other file", "transaction"}));
  }
  {
    SQLiteDatabase::Transaction transaction(&files.info);
    files.info.whenCommitted(note("rolled back"));
  }
  {
    SQLiteDatabase::WriteBatch writeBatch(&files.info);
    QVERIFY(writeBatch.isOpen());
    files.tags.whenCommitted(note("write batch"));
    QCOMPARE(ran.size(), 3);
  }
  QVERIFY(files.info.beginBatch());
  QVERIFY(files.mini.beginBatch());
  {
    SQLiteDatabase::Transaction savepoint(&files.info);
    QVERIFY(savepoint.isOpen());
    files.info.whenCommitted(note("savepoint"));
    QVERIFY(savepoint.commit());
  }
  files.mini.whenCommitted(note("batch"));
  QVERIFY(files.info.endBatch());
  QCOMPARE(ran.size(), 4);
  QVERIFY(files.mini.endBatch());
  QCOMPARE(ran, (QStringList{"outside", "other file", "transaction", "write batch", "savepoint",
                             "batch"}));

  QVERIFY(files.info.beginBatch());
  files.info.whenCommitted(note("lost batch"));
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SQL failed: INSERT OR ROLLBACK"));
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SQLite rolled back the whole batch"));
  QVERIFY(!files.writeThatRollsBackTheTransaction());
  QTest::ignoreMessage(QtWarningMsg,
                       QRegularExpression("commit on ImageInfo -- SQLite rolled back"));
  QVERIFY(!files.info.endBatch());
  QCOMPARE(ran.size(), 6);
}
