// One catalogue, several processes: writers in two processes lose no row,
// and a catalogue in a folder that cannot be written (a backup, a shared or
// locked-down profile) still reads, whether the writers closed it or a copy
// was taken with its write-ahead log beside it.
//
// The test runs copies of itself as the other processes (see main).
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>

#include "CommonFunc.h"
#include "DBImageInfo.h"
#include "DatabaseService.h"
#include "DbTestSupport.h"
#include "ImageInfoDB.h"

namespace {

const char kInsertOption[] = "--insert-rows";
const char kReadOnlyCountOption[] = "--count-rows-read-only";
// Exit codes of the read-only child that are not a count.
const int kNoPrivateMount = 77;
const int kFolderStillWritable = 78;

int countRows(ImageInfoDB* table) {
  QSqlQuery query(table->getDatabase());
  if (!query.exec(QStringLiteral("select count(*) from ImageInfo")) || !query.next()) return -1;
  return query.value(0).toInt();
}

// Child: waits for the go file, then inserts count rows from first on, each
// in its own transaction as the library's single writes do.
int insertRows(const QString& goFile, int first, int count) {
  ImageInfoDB table;
  table.openConnection();
  QElapsedTimer waited;
  waited.start();
  while (!QFile::exists(goFile) && waited.elapsed() < 60000) QThread::msleep(1);
  int failed = 0;
  for (int i = first; i < first + count; ++i) {
    DBImageInfo row;
    row.fullPath = QStringLiteral("/p/%1.jpg").arg(i);
    if (!table.insertRecord(&row)) ++failed;
  }
  table.closeConnection();
  std::printf("%d\n", failed);
  return 0;
}

// Makes the photo data folder read-only for this process alone: a private
// read-only bind mount, which binds root too. Without the privilege for
// that, the parent has taken the write permission away instead.
int makeDataFolderReadOnly() {
  const QByteArray folder = QFile::encodeName(GetOrvPhotoDataPath());
  if (geteuid() == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return kNoPrivateMount;
  }
  return access(folder.constData(), W_OK) == 0 ? kFolderStillWritable : 0;
}

// Child: opens the photo side as the program does and prints the number of
// photo rows it reads.
int countRowsReadOnly() {
  if (const int refused = makeDataFolderReadOnly()) return refused;
  DatabaseService* service = getDatabaseService();
  service->Initialize(true);
  std::printf("%d\n", countRows(service->getImageInfoDB()));
  service->UnInitialize();
  return 0;
}

void insertPhotos(ImageInfoDB* table, int count) {
  for (int i = 0; i < count; ++i) {
    DBImageInfo row;
    row.fullPath = QStringLiteral("/kept/%1.jpg").arg(i);
    QVERIFY(table->insertRecord(&row));
  }
}

// Copies every file of the folder from into to (made when missing).
void copyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden))
    QVERIFY(QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name));
}

}  // namespace

class TestDbProcesses : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void concurrentWritersLoseNoRow();
  void readOnlyFolderStillReads_data();
  void readOnlyFolderStillReads();
};

void TestDbProcesses::init() { dbtest::removeDataFolders(); }

// Two processes insert into one table, each on its own connection; a
// writer that meets the other's commit must wait for it, never drop its
// row. (Threads of one process also take turns inside the process; two
// processes have only SQLite's locking between them.)
void TestDbProcesses::concurrentWritersLoseNoRow() {
  ImageInfoDB table;
  QVERIFY(table.openConnection());
  QVERIFY(table.createTable());
  const int perProcess = 1500;
  QTemporaryDir gate;
  const QString goFile = gate.filePath("go");
  QProcess writers[2];
  for (int i = 0; i < 2; ++i) {
    writers[i].start(
        QCoreApplication::applicationFilePath(),
        {kInsertOption, goFile, QString::number(i * perProcess), QString::number(perProcess)});
    QVERIFY(writers[i].waitForStarted());
  }
  QThread::msleep(200);  // both children at their gate
  QFile(goFile).open(QIODevice::WriteOnly);
  for (QProcess& writer : writers) {
    QVERIFY(writer.waitForFinished(180000));
    QCOMPARE(writer.exitCode(), 0);
    QCOMPARE(writer.readAllStandardOutput().trimmed(), QByteArray("0"));
  }
  QCOMPARE(dbtest::scalar(table.getDatabasePath(), "select count(*) from ImageInfo").toInt(),
           2 * perProcess);
  table.closeConnection();
}

void TestDbProcesses::readOnlyFolderStillReads_data() {
  QTest::addColumn<bool>("copiedWhileOpen");
  // The writers closed the catalogue; the folder became read-only later.
  QTest::newRow("closed catalogue") << false;
  // The files copied while a writer had the catalogue open, its
  // write-ahead log and index among them, into a folder then made
  // read-only (a backup of a running program).
  QTest::newRow("copy with its log") << true;
}

void TestDbProcesses::readOnlyFolderStillReads() {
  QFETCH(bool, copiedWhileOpen);
  const int photos = 25;
  QTemporaryDir backupHome;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  {
    DatabaseService* service = getDatabaseService();
    service->Initialize(true);
    ImageInfoDB* table = service->getImageInfoDB();
    insertPhotos(table, photos);
    if (copiedWhileOpen) {
      QVERIFY(QFile::exists(table->getDatabasePath() + "-wal"));
      const QString home = backupHome.path();
      copyFolder(GetOrvPhotoDataPath(), home + "/Nimbrel/OrvPhoto");
      environment.insert("XDG_DATA_HOME", home);
    }
    service->UnInitialize();
  }
  const QString readOnlyHome = environment.value("XDG_DATA_HOME");
  if (copiedWhileOpen) QVERIFY(QFile::exists(readOnlyHome + "/Nimbrel/OrvPhoto/ImageInfo.db-wal"));

  QProcess reader;
  reader.setProcessEnvironment(environment);
  // Without the privilege of a private mount the write permission goes.
  const bool root = geteuid() == 0;
  const QString folder =
      copiedWhileOpen ? readOnlyHome + "/Nimbrel/OrvPhoto" : GetOrvPhotoDataPath();
  if (!root) QVERIFY(chmod(QFile::encodeName(folder).constData(), 0555) == 0);
  reader.start(QCoreApplication::applicationFilePath(), {kReadOnlyCountOption});
  QVERIFY(reader.waitForFinished(60000));
  if (!root) chmod(QFile::encodeName(folder).constData(), 0755);
  if (reader.exitCode() == kNoPrivateMount) QSKIP("no private read-only mount can be made here");
  QCOMPARE(reader.exitCode(), 0);
  QCOMPARE(reader.readAllStandardOutput().trimmed(), QByteArray::number(photos));
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 5 && qstrcmp(argv[1], kInsertOption) == 0)
    return insertRows(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));
  if (argc == 2 && qstrcmp(argv[1], kReadOnlyCountOption) == 0) return countRowsReadOnly();
  TestDbProcesses test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_db_processes.moc"
