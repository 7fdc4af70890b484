// tests/run-isolated's X display, in a mount namespace of the test's own
// whose keymap folder is a fresh tmpfs, so nothing here touches the
// machine's. An X server ends when it cannot write its compiled keymap
// ("server-<display>.xkm"); another server's compiler, left running by a
// kill, can hold that name. A run's display must survive both: a name held
// before it starts, and one taken while it runs.
#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

struct Result {
  bool finished = false;
  int status = -1;
  QByteArray output;
};

// Runs script under sh in a private mount namespace whose keymap folder is
// empty, with RUN_ISOLATED naming the runner.
Result runInOwnNamespace(const QString& script) {
  const QString prelude = QStringLiteral(
                              "set -e\n"
                              "mount -t tmpfs -o mode=755 zelo-test-xkb /var/lib/xkb\n"
                              "RUN_ISOLATED='%1/tests/run-isolated'\n")
                              .arg(QString::fromLocal8Bit(qgetenv("ZELO_SOURCE_DIR")));
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral("unshare"),
                {"-m", "--propagation", "private", "sh", "-c", prelude + script});
  Result result;
  result.finished = process.waitForFinished(300000);  // only a hang runs out
  if (!result.finished) {
    process.kill();
    process.waitForFinished();
  }
  result.output = process.readAll();
  result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

}  // namespace

class TestRunIsolated : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!QDir(QStringLiteral("/var/lib/xkb")).exists())
      QSKIP("no keymap folder: the X server compiles its keymaps elsewhere");
    const Result probe = runInOwnNamespace(QStringLiteral("true"));
    if (probe.status != 0)
      QSKIP(qPrintable(QStringLiteral("no private mount namespace here: ") + probe.output));
  }

  void displaySurvivesKeymapNamesTakenOutside_data() {
    QTest::addColumn<QString>("script");
    // Every number the server may pick is held before the run starts.
    QTest::newRow("before the server starts") << QStringLiteral(
        "for n in $(seq 0 255); do mkdir /var/lib/xkb/server-$n.xkm; done\n"
        "\"$RUN_ISOLATED\" --bare-x xprop -root >/dev/null\n");
    // The display's own name is taken once it answers; the server must not
    // compile its keymap again when its last client leaves. The pause lets
    // a server that does so reach that compile before the second client.
    QTest::newRow("after the server answered") << QStringLiteral(
        "\"$RUN_ISOLATED\" --bare-x sh -c '\n"
        "  set -e\n"
        "  mkdir /var/lib/xkb/server-${DISPLAY#:}.xkm\n"
        "  xprop -root >/dev/null\n"
        "  sleep 3\n"
        "  xprop -root >/dev/null'\n");
  }

  void displaySurvivesKeymapNamesTakenOutside() {
    QFETCH(QString, script);
    const Result result = runInOwnNamespace(script);
    QVERIFY2(result.finished, "the run did not end in five minutes");
    QVERIFY2(result.status == 0, result.output.constData());
  }
};

QTEST_GUILESS_MAIN(TestRunIsolated)
#include "test_run_isolated.moc"
