// The statement helpers of the collections: every failed statement,
// transaction begin and commit leaves exactly one warning that names what
// failed and why; statements that work leave none.
#include <QtTest>

#include <functional>

#include "AddrListDB.h"
#include "DatabaseService.h"
#include "ImageInfoDB.h"
#include "ModelTestSupport.h"
#include "core/CollectionTables.h"
#include "core/ModelSql.h"

using namespace modeltest;

namespace {

QStringList* g_warnings = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (g_warnings && type == QtWarningMsg) g_warnings->append(message);
}

// The warnings that work leaves, collected from every thread's logging.
QStringList warningsOf(const std::function<void()>& work) {
  QStringList warnings;
  g_warnings = &warnings;
  const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
  work();
  qInstallMessageHandler(previous);
  g_warnings = nullptr;
  return warnings;
}

ImageInfoDB* photos() { return getDatabaseService()->getImageInfoDB(); }

struct Case {
  const char* name;
  std::function<void()> work;
  // Empty for work that must log nothing.
  const char* statement;
  const char* reason;
};

const QVector<Case>& cases() {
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
      {"transaction begun twice",
       [] {
         modelsql::beginTransaction(photos());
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
};

void TestModelSql::failureLeavesOneWarningNamingStatementAndReason_data() {
  QTest::addColumn<int>("index");
  for (int i = 0; i < cases().size(); ++i) QTest::newRow(cases()[i].name) << i;
}

void TestModelSql::failureLeavesOneWarningNamingStatementAndReason() {
  QFETCH(int, index);
  const Case& c = cases()[index];
  const QStringList warnings = warningsOf(c.work);
  if (!c.statement) {
    QCOMPARE(warnings, QStringList());
    return;
  }
  QCOMPARE(warnings.size(), 1);
  QVERIFY2(warnings.first().contains(QLatin1String(c.statement)), qPrintable(warnings.first()));
  QVERIFY2(warnings.first().contains(QLatin1String(c.reason)), qPrintable(warnings.first()));
}

// Callers can act on the results: false for a failed step, true otherwise.
void TestModelSql::helpersReportFailure() {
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
    QVERIFY(!collcore::TableList{}.commit());
  });
}

QTEST_GUILESS_MAIN(TestModelSql)
#include "test_model_sql.moc"
