// A scanning process killed at any moment: every row it had committed is
// still there afterwards and the database file is intact.
#include <KelCore.h>
#include <signal.h>
#include <sys/types.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "DatabaseService.h"
#include "IngestTestSupport.h"
#include "SearchFolder.h"
#include "db/DbTestSupport.h"

namespace {

const char kScanOption[] = "--scan-until-killed";
const int kPictures = 300;

QString smallThumbnails() {
  return getDatabaseService()->getImageThumbnailSmallDB()->getDatabasePath();
}

// The committed thumbnail rows: file path to its stored modification date.
QHash<QString, QDateTime> committedRows() {
  QHash<QString, QDateTime> rows;
  for (const dbtest::Row& row :
       dbtest::rows(smallThumbnails(), "select fullPath, mediaModifyDate from ImageThumbnail"))
    rows.insert(row[0].toString(), row[1].toDateTime());
  return rows;
}

// The child: scans the folder, moves every file's time on and scans again,
// so that it is always writing, until it is killed.
int scanUntilKilled(const QString& folder) {
  Kel0InitCore();
  ingesttest::useBuildProgramFolder();
  getDatabaseService()->Initialize(true);
  const QStringList files = QDir(folder).entryList(QDir::Files);
  for (;;) {
    SearchFolder search;
    search.start(folder, false);
    for (const QString& file : files) ingesttest::touch(folder + QLatin1Char('/') + file, 1);
  }
}

}  // namespace

class TestScanKill : public QObject {
  Q_OBJECT

 private slots:
  void killedScanLosesNoCommittedRow();
};

void TestScanKill::killedScanLosesNoCommittedRow() {
  Kel0InitCore();
  ingesttest::useBuildProgramFolder();
  getDatabaseService()->Initialize(true);  // creates the tables before the child runs
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  for (int i = 0; i < kPictures; ++i)
    QVERIFY(ingesttest::writePicture(
        dir.filePath(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0'))), 160, 120));
  for (int round = 0; round < 3; ++round) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {kScanOption, dir.path()});
    QVERIFY(child.waitForStarted());
    // Waits until the child has committed something in this round, then
    // kills it in the middle of its writes.
    const QHash<QString, QDateTime> before = committedRows();
    QHash<QString, QDateTime> seen = before;
    QElapsedTimer waited;
    waited.start();
    while (seen == before && waited.elapsed() < 30000) {
      QTest::qWait(20);
      seen = committedRows();
    }
    QTest::qWait(37 * round);  // a different moment of the batch each round
    seen = committedRows();
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    QVERIFY2(seen != before, "the child committed nothing");

    QCOMPARE(dbtest::scalar(smallThumbnails(), "pragma integrity_check").toString(),
             QStringLiteral("ok"));
    const QHash<QString, QDateTime> after = committedRows();
    for (auto row = seen.cbegin(); row != seen.cend(); ++row) {
      QVERIFY2(after.contains(row.key()), qPrintable(row.key()));
      QVERIFY2(after.value(row.key()) >= row.value(), qPrintable(row.key()));
    }
  }
  getDatabaseService()->UnInitialize();
  Kel0UninitCore();
}

int main(int argc, char** argv) {
  if (argc == 3 && qstrcmp(argv[1], kScanOption) == 0) {
    QCoreApplication app(argc, argv);
    return scanUntilKilled(QString::fromLocal8Bit(argv[2]));
  }
  QCoreApplication app(argc, argv);
  TestScanKill test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_scan_kill.moc"
