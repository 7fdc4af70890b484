// Per-thread connections of the table base: names, nesting, threads, paths.
#include <QtTest>

#include <QDir>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QThread>

#include "CommonFunc.h"
#include "DbTestSupport.h"
#include "ImageInfoDB.h"
#include "TagListDB.h"

namespace {

QString connectionOf(SQLiteDatabase& table, quint32 threadId)
{
  return table.getConnectionName() + QString::number(threadId);
}

bool registered(const QString& name)
{
  return QSqlDatabase::connectionNames().contains(name);
}

} // namespace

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
};

void TestDbConnections::init()
{
  dbtest::removeDataFolders();
}

void TestDbConnections::connectionIsNamedAfterPrefixAndThreadId()
{
  ImageInfoDB table;
  QVERIFY(table.openConnection());
  const QString expected = QStringLiteral("ImageInfo") + QString::number(QueryCurrentThreadId());
  QVERIFY(registered(expected));
  QCOMPARE(table.getDatabase().connectionName(), expected);
  table.closeConnection();
  QVERIFY(!registered(expected));
}

void TestDbConnections::databasePathIsInThePhotoDataFolder()
{
  ImageInfoDB table;
  QCOMPARE(table.getDatabasePath(), GetOrvPhotoDataPath() + QStringLiteral("/ImageInfo.db"));
  QVERIFY(table.getDatabasePath().endsWith(QStringLiteral("/Nimbrel/OrvPhoto/ImageInfo.db")));
  QVERIFY(!QFile::exists(table.getDatabasePath()));

  // The file appears when the first connection opens.
  QVERIFY(table.openConnection());
  QVERIFY(QFile::exists(table.getDatabasePath()));
  table.closeConnection();
}

void TestDbConnections::opensNestPerThread()
{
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

void TestDbConnections::closeWithoutOpenChangesNothing()
{
  ImageInfoDB table;
  TagListDB otherTable;
  QVERIFY(otherTable.openConnection());
  const QStringList before = QSqlDatabase::connectionNames();
  table.closeConnection();
  QCOMPARE(QSqlDatabase::connectionNames(), before);
  otherTable.closeConnection();
}

void TestDbConnections::threadsHaveIndependentConnections()
{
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
  QCOMPARE(dbtest::scalar(table.getDatabasePath(),
                          QStringLiteral("select fullPath from ImageInfo")).toString(),
           QStringLiteral("/w/worker.jpg"));
}

void TestDbConnections::recordOperationWithoutOpenFails()
{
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
void TestDbConnections::regression_failedOpenReportedAsSuccessLater()
{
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

QTEST_GUILESS_MAIN(TestDbConnections)
#include "test_db_connections.moc"
