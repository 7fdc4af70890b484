// The statement helpers of the collections: every failed statement,
// transaction begin and commit leaves exactly one warning that names what
// failed and why; statements that work leave none.
#include <QtTest>

#include <QTemporaryDir>

#include <functional>

#include "AddrListDB.h"
#include "DatabaseService.h"
#include "ImageInfoDB.h"
#include "SQLiteDatabase.h"
#include "TagListDB.h"
#include "ModelTestSupport.h"
#include "core/CollectionTables.h"
#include "core/ModelSql.h"

using namespace modeltest;

namespace {

// Points at the list that warningsOf is filling while its work runs and is null otherwise, so that
// messages arriving outside that window are dropped.
QStringList* g_warnings = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // Only warnings are collected; debug, info and critical messages pass the filter unrecorded.
  if (g_warnings && type == QtWarningMsg) g_warnings->append(message);
}

// The warnings that work leaves, collected from every thread's logging.
QStringList warningsOf(const std::function<void()>& work) {
  QStringList warnings;
  g_warnings = &warnings;
  // The handler is swapped in only for the duration of work, and the previous one is put back
  // afterwards so that later tests log as usual.
  const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
  work();
  qInstallMessageHandler(previous);
  g_warnings = nullptr;
  return warnings;
}

// Asks the service on each call, so it is valid only between initTestCase and cleanupTestCase.
ImageInfoDB* photos() { return getDatabaseService()->getImageInfoDB(); }

// Two rows, the second of which fails while it is stepped to: SQLite's
// abs() refuses the smallest integer. The first step, which exec() takes,
// works.
const char* const kSecondStepFails =
    "select abs(v) as magnitude from (select 1 as v union all select -9223372036854775807 - 1)";

// Drops table's table around read, so that the read fails, and makes it again.
template <class Table, class Read>
void withoutTable(Table* table, Read read) {
  modelsql::exec(table, modelsql::forTable(table, "drop table %1"));
  read();
  // Recreates the table so that the cases after this one find it again.
  table->createTable();
}

// A table class of the test's own, to reach the protected reads of the base
// with any select.
class ScratchTable : public SQLiteDatabase {
 public:
  // Creates nothing: the scratch table only runs selects that read no table of its own.
  bool createTable() override { return true; }
  QString getConnectionName() override { return QStringLiteral("ScratchTexts"); }
  QString getDatabaseName() override { return QStringLiteral("Scratch.db"); }
  QString getTableName() override { return QStringLiteral("Scratch"); }
  // Each instance has its own temporary folder, so every ScratchTable opens a fresh Scratch.db
  // that is removed with the object.
  QString getDataFolder() override { return m_folder.path(); }
  using SQLiteDatabase::selectIds;
  using SQLiteDatabase::selectSortedTexts;

 private:
  QTemporaryDir m_folder;
};

struct Case {
  const char* name;
  std::function<void()> work;
  // Empty for work that must log nothing.
  const char* statement;
  // A fragment of SQLite's error text that the warning must contain, next to the statement.
  const char* reason;
};

const QVector<Case>& cases() {
  // Static, so that the data function and the test function index the same vector; it is built on
  // the first call.
  static const QVector<Case> all = {
      {"run, working statement", [] { modelsql::run(photos(), "select id from ImageInfo"); },
       nullptr, nullptr},
      {"run, unknown column", [] { modelsql::run(photos(), "select nosuch from ImageInfo"); },
       "select nosuch from ImageInfo", "no such column"},
      {"exec, unknown table",
       [] { modelsql::exec(photos(), "update NoSuchTable set name=? where id=1", {"x"}); },
       "update NoSuchTable set name=? where id=1", "no such table"},
      {"rows, syntax error", [] { modelsql::rows(photos(), "selec id from ImageInfo"); },
       "selec id from ImageInfo", "syntax error"},
      {"rows, a step after the first row fails", [] { modelsql::rows(photos(), kSecondStepFails); },
       kSecondStepFails, "integer overflow"},
      {"tag list read from a missing table",
       [] {
         TagListDB* tags = getDatabaseService()->getTagListDB();
         withoutTable(tags, [tags] { tags->queryRecord(); });
       },
       "SELECT tag FROM TagList", "no such table"},
      {"address list read from a missing table",
       [] {
         AddrListDB* addresses = getDatabaseService()->getAddrListDB();
         withoutTable(addresses, [addresses] { addresses->queryRecord(); });
       },
       "SELECT addr FROM AddrList", "no such table"},
      {"sorted texts, a step after the first row fails",
       [] {
         ScratchTable scratch;
         scratch.openConnection();
         // No ok pointer is given, so the only sign of the failed step is the warning.
         scratch.selectSortedTexts(kSecondStepFails);
         scratch.closeConnection();
       },
       kSecondStepFails, "integer overflow"},
      {"transaction begun twice",
       [] {
         modelsql::beginTransaction(photos());
         // The second begin fails while the first transaction is open; the commit then closes that
         // first one, so later cases start outside a transaction and no second warning is left.
         modelsql::beginTransaction(photos());
         modelsql::commit(photos());
       },
       "begin transaction on ImageInfo", "within a transaction"},
      {"commit without a transaction", [] { modelsql::commit(photos()); }, "commit on ImageInfo",
       "no transaction is active"},
      {"table list commit without a transaction", [] { collcore::TableList{photos()}.commit(); },
       "commit on ImageInfo", "no transaction is active"},
      {"table class insert refused",
       [] { getDatabaseService()->getAddrListDB()->insertRecord(DBAddressInfo()); },
       "INSERT INTO AddrList", "NOT NULL constraint failed"},
  };
  return all;
}

}  // namespace

class TestModelSql : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { getDatabaseService()->Initialize(true); }
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }

  void failureLeavesOneWarningNamingStatementAndReason_data();
  void failureLeavesOneWarningNamingStatementAndReason();
  void helpersReportFailure();
  void readsReportAFailedStep();
  void rowsKeepColumnNames();
};

void TestModelSql::failureLeavesOneWarningNamingStatementAndReason_data() {
  QTest::addColumn<int>("index");
  // Each row carries only an index into cases(), so the std::function never has to be stored as
  // test data.
  for (int i = 0; i < cases().size(); ++i) QTest::newRow(cases()[i].name) << i;
}

void TestModelSql::failureLeavesOneWarningNamingStatementAndReason() {
  QFETCH(int, index);
  const Case& c = cases()[index];
  const QStringList warnings = warningsOf(c.work);
  // A null statement marks work that must log nothing at all.
  if (!c.statement) {
    QCOMPARE(warnings, QStringList());
    return;
  }
  // Exactly one warning is required, and it must hold both the statement and the reason; the
  // warning's text is printed when a check fails.
  QCOMPARE(warnings.size(), 1);
  QVERIFY2(warnings.first().contains(QLatin1String(c.statement)), qPrintable(warnings.first()));
  QVERIFY2(warnings.first().contains(QLatin1String(c.reason)), qPrintable(warnings.first()));
}

// Callers can act on the results: false for a failed step, true otherwise.
void TestModelSql::helpersReportFailure() {
  // The warnings are only swallowed here; only the return values are checked.
  warningsOf([] {
    QVERIFY(modelsql::beginTransaction(photos()));
    QVERIFY(!modelsql::beginTransaction(photos()));
    QVERIFY(modelsql::commit(photos()));
    QVERIFY(!modelsql::commit(photos()));
    QVERIFY(!modelsql::execEach("selec 1", photos()));
    QVERIFY(modelsql::execEach("select 1", photos()));
    const collcore::TableList list{photos()};
    QVERIFY(list.beginTransaction());
    QVERIFY(list.commit());
    QVERIFY(!list.commit());
    QVERIFY(list.setSynchronous(true));
    // A list with no tables reports a commit as failed.
    QVERIFY(!collcore::TableList{}.commit());
  });
}

// A read that fails part way says so; the rows it returns are no list.
void TestModelSql::readsReportAFailedStep() {
  warningsOf([] {
    bool ok = true;
    // The first row (abs(1) = 1) is read before the second step overflows, so the partial result
    // has one row while ok is set to false.
    const QVector<modelsql::Row> read = modelsql::rows(photos(), kSecondStepFails, {}, &ok);
    QVERIFY(!ok);
    QCOMPARE(read.size(), 1);
    // ok is reset to true by a read that works.
    QVERIFY(modelsql::rows(photos(), "select 1 as one", {}, &ok).size() == 1 && ok);

    ScratchTable scratch;
    QVERIFY(scratch.openConnection());
    ok = true;
    // Unlike rows, a failed sorted read returns nothing, not the rows read before the failure.
    QCOMPARE(scratch.selectSortedTexts(kSecondStepFails, &ok), QStringList());
    QVERIFY(!ok);
    // The texts come back sorted: 'b', 'a' becomes a, b.
    QCOMPARE(scratch.selectSortedTexts("select 'b' union all select 'a'", &ok),
             QStringList({"a", "b"}));
    QVERIFY(ok);
    QVector<int> ids;
    // selectIds reports the failed step through its return value.
    QVERIFY(!scratch.selectIds(kSecondStepFails, {}, &ids));
    scratch.closeConnection();
  });
}

// Rows are read by the names the select gives its columns.
void TestModelSql::rowsKeepColumnNames() {
  const QVector<modelsql::Row> read =
      modelsql::rows(photos(), "select 7 as id, 'x' as name, 3 as fileSize");
  QCOMPARE(read.size(), 1);
  QCOMPARE(read[0].value("fileSize").toInt(), 3);
  QCOMPARE(read[0].value("id").toInt(), 7);
  QCOMPARE(read[0].value(QStringLiteral("name")).toString(), QString("x"));
  // Columns can also be reached by position: index 1 is the second column, name.
  QCOMPARE(read[0].value(1).toString(), QString("x"));
  // An unknown name gives an invalid value and leaves one warning that names the column.
  QStringList warnings = warningsOf([&read] { QVERIFY(!read[0].value("nosuch").isValid()); });
  QCOMPARE(warnings.size(), 1);
  QVERIFY2(warnings[0].contains("nosuch"), qPrintable(warnings[0]));
}

// Runs without a GUI application, since the tests only touch databases.
QTEST_GUILESS_MAIN(TestModelSql)
#include "test_model_sql.moc"
