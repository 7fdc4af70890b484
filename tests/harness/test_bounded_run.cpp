// The bounded run (tests/support/bounded_run.h): its child is this program
// started again for the same function and row, comes to the same run, is
// held to its limits, and a child that hangs fails the first time.
#include <QtTest>

#include <sys/select.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "bounded_run.h"

namespace {

bool inChild() { return qEnvironmentVariableIsSet(boundedrun::kChildVariable); }

// Waits for ever without using CPU time.
extern "C" __attribute__((noinline)) void boundedRunTestWaitsForEver() {
  for (;;) select(0, nullptr, nullptr, nullptr, nullptr);
}

// How often the work of `hangThatComesAndGoes` has been run, kept in a file
// the children share with the test.
int nextRunNumber(const QString& path) {
  QFile counter(path);
  if (!counter.open(QIODevice::ReadWrite)) return -1;
  const int number = counter.readAll().toInt() + 1;
  counter.resize(0);
  counter.write(QByteArray::number(number));
  return number;
}

// Threads that allocate and free memory all the time, as a test's other
// threads may while a bounded run starts its child.
class Allocators {
 public:
  Allocators() {
    for (int i = 0; i < 3; ++i)
      m_threads.emplace_back([this] {
        while (!m_stop) {
          std::vector<std::unique_ptr<char[]>> blocks;
          for (int n = 0; n < 64; ++n) blocks.emplace_back(new char[1024 + 512 * n]);
        }
      });
  }
  ~Allocators() {
    m_stop = true;
    for (std::thread& t : m_threads) t.join();
  }

 private:
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_threads;
};

}  // namespace

class TestBoundedRun : public QObject {
  Q_OBJECT

 private slots:
  // Work that hangs every other time it runs (as a lock taken over from
  // another thread would) fails at its first hang, with where it waits.
  void hangThatComesAndGoesFailsTheFirstTime() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!inChild()) qputenv("BOUNDED_RUN_TEST_COUNTER", dir.filePath("runs").toUtf8());
    const QString counter = qEnvironmentVariable("BOUNDED_RUN_TEST_COUNTER");
    const QString log = dir.filePath("stderr");
    // The run's word on the hang goes to stderr, read back below.
    fflush(stderr);
    const int savedStderr = dup(2);
    FILE* capture = std::fopen(QFile::encodeName(log).constData(), "w");
    QVERIFY(savedStderr >= 0 && capture);
    dup2(fileno(capture), 2);
    const boundedrun::Outcome outcome = boundedrun::run(
        [&] {
          if (nextRunNumber(counter) % 2 == 1) boundedRunTestWaitsForEver();
          return true;
        },
        10, 256);
    fflush(stderr);
    dup2(savedStderr, 2);
    close(savedStderr);
    std::fclose(capture);
    QFile said(log);
    QVERIFY(said.open(QIODevice::ReadOnly));
    const QByteArray words = said.readAll();
    QVERIFY2(outcome.hung, boundedrun::ending(outcome).c_str());
    QVERIFY(!outcome.finished);
    QCOMPARE(nextRunNumber(counter), 2);  // run once only
    QVERIFY2(words.contains("used no CPU time"), words.constData());
    if (!QStandardPaths::findExecutable("gdb").isEmpty())
      QVERIFY2(words.contains("boundedRunTestWaitsForEver"), words.constData());
  }

  // The child is started afresh, not forked from a test whose other threads
  // allocate: none of many runs waits on a lock such a thread held.
  void childStartedAfreshBesideBusyThreads() {
    Allocators allocators;
    for (int i = 0; i < 20; ++i) {
      const boundedrun::Outcome outcome = boundedrun::run(
          [] {
            std::vector<std::unique_ptr<char[]>> blocks;
            for (int n = 0; n < 1000; ++n) blocks.emplace_back(new char[4096]);
            return inChild();
          },
          30, 512);
      QVERIFY2(outcome.finished && outcome.exitCode == 0, boundedrun::ending(outcome).c_str());
    }
  }

  // The child does the work of the run it was started for: in the same
  // row, after the runs before it gave the outcomes they gave the test.
  void childComesToTheSameRun_data() {
    QTest::addColumn<int>("value");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
  }
  void childComesToTheSameRun() {
    QFETCH(int, value);
    const boundedrun::Outcome refused = boundedrun::run([] { return false; }, 30, 256);
    QVERIFY2(refused.finished, boundedrun::ending(refused).c_str());
    QCOMPARE(refused.exitCode, 1);
    const boundedrun::Outcome crashed = boundedrun::run(
        [] {
          std::abort();
          return true;
        },
        30, 256);
    QCOMPARE(crashed.signal, SIGABRT);
    QVERIFY(!crashed.finished);
    for (int expected : {1, 2}) {
      const boundedrun::Outcome compared =
          boundedrun::run([&] { return inChild() && value == expected; }, 30, 256);
      QVERIFY2(compared.finished, boundedrun::ending(compared).c_str());
      QCOMPARE(compared.exitCode == 0, value == expected);
    }
  }

  // The child makes its own temporary folder on its way through the test;
  // its work acts on the test's, whose path the test gives it. A started
  // run works while the test does its own work, and is finished after.
  void childWorksOnWhatTheTestGives() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("written by the child");
    const auto writeAndWait = [](const QStringList& given) {
      QFile file(given[0]);
      if (!file.open(QIODevice::WriteOnly) || file.write(given[1].toUtf8()) < 0) return false;
      file.close();
      for (int i = 0; i < 6000 && !QFile::exists(given[0] + ".seen"); ++i) QThread::msleep(10);
      return QFile::exists(given[0] + ".seen");
    };
    boundedrun::Started started =
        boundedrun::start({path, "with spaces and %"}, writeAndWait, 30, 256);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 60000);
    QFile seen(path + ".seen");
    QVERIFY(seen.open(QIODevice::WriteOnly));
    seen.close();
    const boundedrun::Outcome outcome = boundedrun::finish(std::move(started));
    QVERIFY2(outcome.finished && outcome.exitCode == 0, boundedrun::ending(outcome).c_str());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("with spaces and %"));
  }

  // A child that ends without doing the work is no success, though its
  // test ended well.
  void childEndingBeforeTheWorkFails() {
    if (inChild()) return;  // as a test that takes another way in the child
    const boundedrun::Outcome outcome = boundedrun::run([] { return true; }, 30, 256);
    QVERIFY(outcome.lost);
    QVERIFY(!outcome.finished);
    QCOMPARE(outcome.exitCode, 0);
  }

  // The limits hold for the work: CPU time, address space; the peak memory
  // the work took is measured.
  void limitsAndPeak() {
    const boundedrun::Outcome spinning = boundedrun::run(
        [] {
          for (volatile unsigned long n = 0;; n = n + 1) {
          }
          return true;
        },
        1, 256);
    QCOMPARE(spinning.signal, SIGXCPU);
    // AddressSanitizer's allocator keeps its own reserve of address space.
    if (!boundedrun::kSanitized) {
      const boundedrun::Outcome greedy = boundedrun::run(
          [] {
            void* block = std::malloc(size_t(1) << 30);
            const bool got = block != nullptr;
            std::free(block);
            return got;
          },
          30, 256);
      QVERIFY(greedy.finished);
      QCOMPARE(greedy.exitCode, 1);
    }
    const boundedrun::Outcome touching = boundedrun::run(
        [] {
          std::unique_ptr<char[]> block(new char[64 << 20]);
          for (size_t i = 0; i < (64 << 20); i += 4096) block[i] = 1;
          return block[4096] == 1;
        },
        30, 512);
    QVERIFY2(touching.finished && touching.exitCode == 0, boundedrun::ending(touching).c_str());
    // All 64 MB, less what the process may have given back meanwhile.
    QVERIFY2(touching.peakGrowthKb >= 60 * 1024 && touching.peakGrowthKb < 128 * 1024,
             qPrintable(QString::number(touching.peakGrowthKb)));
    QVERIFY(touching.cpuMs >= 0);
  }
};

QTEST_GUILESS_MAIN(TestBoundedRun)
#include "test_bounded_run.moc"
