// The tag reader processes of the media library at their edges: what they
// inherit from the program, how they end with their host, and that a
// reader killed for time or cancel is reaped at once.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ingest/MediaInfoReader.h"

namespace {

struct ProcessStat {
  QByteArray name;
  char state = 0;
  pid_t parent = 0;
  qulonglong cpuTicks = 0;
};

bool readStat(pid_t pid, ProcessStat* stat) {
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return false;
  // pid (name) state ppid ... utime (14) stime (15)
  const QByteArray line = file.readAll();
  const int open = line.indexOf('('), close = line.lastIndexOf(')');
  if (open < 0 || close < open) return false;
  const QList<QByteArray> fields = line.mid(close + 2).split(' ');
  if (fields.size() < 13) return false;
  stat->name = line.mid(open + 1, close - open - 1);
  stat->state = fields.at(0).at(0);
  stat->parent = pid_t(fields.at(1).toInt());
  stat->cpuTicks = fields.at(11).toULongLong() + fields.at(12).toULongLong();
  return true;
}

// The tag readers whose parent is parent, ended ones (zombies) included
// when withEnded.
QList<pid_t> readersOf(pid_t parent, bool withEnded = false) {
  QList<pid_t> readers;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    ProcessStat stat;
    if (entry.toInt() <= 0 || !readStat(pid_t(entry.toInt()), &stat)) continue;
    if (stat.parent == parent && stat.name.startsWith("TolvaneTagRead") &&
        (withEnded || stat.state != 'Z'))
      readers << pid_t(entry.toInt());
  }
  return readers;
}

QList<pid_t> endedReadersOfThisProcess() {
  QList<pid_t> ended;
  for (pid_t reader : readersOf(getpid(), true)) {
    ProcessStat stat;
    if (readStat(reader, &stat) && stat.state == 'Z') ended << reader;
  }
  return ended;
}

// The files a process holds open, by their paths.
QStringList openFilesOf(pid_t pid) {
  QStringList files;
  const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& entry :
       descriptors.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(descriptors.filePath(entry)).constData(),
                                      target, sizeof target - 1);
    if (length > 0) files << QFile::decodeName(QByteArray(target, int(length)));
  }
  return files;
}

// Idle readers kept from earlier cases are ended, so the next read starts
// a reader of its own.
void endReadersOfThisProcess() {
  for (pid_t reader : readersOf(getpid())) ::kill(reader, SIGKILL);
  QVERIFY(QTest::qWaitFor([] { return readersOf(getpid()).isEmpty(); }, 60000));
}

QString binFolder() { return qEnvironmentVariable("ZELO_BIN_DIR"); }

}  // namespace

class TestTagReader : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void readerHoldsNoFileOfTheProgram();
  void busyReaderEndsWithItsHost();
  void killedReaderIsReaped_data();
  void killedReaderIsReaped();

 private:
  QTemporaryDir m_dir;
};

void TestTagReader::initTestCase() {
  QVERIFY(m_dir.isValid());
  QVERIFY2(QFileInfo::exists(binFolder() + QStringLiteral("/TolvaneTagReader")),
           "no tag reader in the program folder");
}

void TestTagReader::init() { endReadersOfThisProcess(); }

// The program holds a photo open (without close-on-exec, as the EXIF
// library opens it) while a new reader starts: the reader does not hold it
// too, or a memory card could not be unmounted while readers live.
void TestTagReader::readerHoldsNoFileOfTheProgram() {
  const QString photo = m_dir.filePath(QStringLiteral("held.jpg"));
  {
    QFile file(photo);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not really a photo");
  }
  const int held = ::open(QFile::encodeName(photo).constData(), O_RDONLY);
  QVERIFY(held >= 0);
  const QString other = m_dir.filePath(QStringLiteral("other.bin"));
  {
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("neither a video");
  }
  QVERIFY(mediainfo::performer(other).isEmpty());
  const QList<pid_t> readers = readersOf(getpid());
  ::close(held);
  QCOMPARE(readers.size(), 1);
  const QStringList files = openFilesOf(readers.first());
  QVERIFY2(!files.isEmpty(), "the reader's files cannot be seen");
  QVERIFY2(!files.contains(QFileInfo(photo).canonicalFilePath()),
           qPrintable(files.join(QStringLiteral(", "))));
}

// A reader busy on a file that makes the tag library spin for about a
// minute of processor time: its host is killed, and the reader ends as
// well instead of spinning on with nobody to read its answer.
void TestTagReader::busyReaderEndsWithItsHost() {
  // The reader, orphaned, becomes this process's child, to be waited for.
  QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  QProcess host;
  host.setProcessChannelMode(QProcess::ForwardedChannels);
  host.start(QStringLiteral(TAG_READER_HOST),
             {QStringLiteral(INGEST_TEST_DATA_DIR "/tag-library-spin.flv")});
  QVERIFY(host.waitForStarted());
  const pid_t hostPid = pid_t(host.processId());
  pid_t reader = 0;
  ProcessStat stat;
  // Busy: it has used processor time on the file.
  QVERIFY(QTest::qWaitFor(
      [&] {
        const QList<pid_t> readers = readersOf(hostPid);
        reader = readers.isEmpty() ? 0 : readers.first();
        return reader && readStat(reader, &stat) && stat.cpuTicks >= 10;
      },
      60000));
  ::kill(hostPid, SIGKILL);
  QVERIFY(host.waitForFinished(30000));
  // Ended long before the library would let it go (a minute of its
  // processor time at the least).
  const bool ended = QTest::qWaitFor(
      [&] {
        return ::waitpid(reader, nullptr, WNOHANG) == reader ||
               (::kill(reader, 0) != 0 && errno == ESRCH);
      },
      20000);
  if (!ended) ::kill(reader, SIGKILL);
  ::waitpid(reader, nullptr, 0);
  QVERIFY2(ended, "the reader spun on after its host had been killed");
}

void TestTagReader::killedReaderIsReaped_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<bool>("cancelled");
  QTest::newRow("cancelled") << QStringLiteral("other.bin") << true;
  QTest::newRow("out of time") << QStringLiteral(INGEST_TEST_DATA_DIR "/tag-library-spin.flv")
                               << false;
}

// A read that is cancelled or runs out of time kills its reader, and the
// reader is reaped then, not at some later read.
void TestTagReader::killedReaderIsReaped() {
  QFETCH(QString, file);
  QFETCH(bool, cancelled);
  const QString path = QDir(m_dir.path()).absoluteFilePath(file);
  if (!QFileInfo::exists(path)) {
    QFile create(path);
    QVERIFY(create.open(QIODevice::WriteOnly));
  }
  std::atomic_bool cancel{cancelled};
  QVERIFY(mediainfo::performer(path, &cancel).isEmpty());
  // Killed readers that ended before the read returned are reaped by then;
  // the wait only spares a busy machine a slow end.
  QTRY_VERIFY2_WITH_TIMEOUT(endedReadersOfThisProcess().isEmpty(),
                            "a killed reader is left unreaped", 10000);
  QVERIFY(readersOf(getpid()).isEmpty());
}

QTEST_GUILESS_MAIN(TestTagReader)
#include "test_tag_reader.moc"
