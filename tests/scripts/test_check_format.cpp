// scripts/check-format on a small git tree of its own (a copy of the
// script, the tree's .clang-format, one source), with a PATH that holds
// only the tools the script needs and, by row, the real formatter, a fake
// one or none: the check passes only when the wanted formatter has read
// every source and found it formatted. A copy of that tree lying untracked
// inside it stands for the project unpacked inside another checkout.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char kTidy[] = "int answer() { return 42; }\n";
const char kDrifted[] = "int answer()   {return 42;}\n";

// A formatter that gives version as its version and fails at any other call.
QByteArray fakeFormatter(const QByteArray& version) {
  return "#!/bin/sh\n"
         "if [ \"$1\" = --version ]; then echo '" +
         version +
         "'; exit 0; fi\n"
         "echo 'fake formatter: not run' >&2\n"
         "exit 1\n";
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool run(const QString& program, const QStringList& arguments, const QString& folder,
         const QProcessEnvironment& environment, QByteArray* output, int* status) {
  QProcess process;
  process.setWorkingDirectory(folder);
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // Only a hang runs out: a sanitizer build on a loaded machine needs far
  // less than this to format one file.
  const bool finished = process.waitForFinished(300000);
  *output = process.readAll();
  *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return finished;
}

}  // namespace

class TestCheckFormat : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    m_realFormatter = QStandardPaths::findExecutable("clang-format-14");
    if (m_realFormatter.isEmpty()) m_realFormatter = QStandardPaths::findExecutable("clang-format");
    QVERIFY2(!m_realFormatter.isEmpty(), "clang-format is not installed (scripts/test does that)");
    const QDir source(QString::fromLocal8Bit(qgetenv("ZELO_SOURCE_DIR")));
    QVERIFY(source.exists("scripts/check-format"));
    m_tree = m_dir.filePath("tree");
    QVERIFY(QDir().mkpath(m_tree + "/scripts") && QDir().mkpath(m_tree + "/src"));
    QVERIFY(QFile::copy(source.filePath("scripts/check-format"), m_tree + "/scripts/check-format"));
    QFile clangFormat(source.filePath(".clang-format"));
    QVERIFY(clangFormat.open(QIODevice::ReadOnly));
    m_style = clangFormat.readAll();
    QVERIFY(writeFile(m_tree + "/.clang-format", m_style));
    QVERIFY(writeFile(m_tree + "/src/answer.cpp", kTidy));
    QByteArray output;
    int status = 0;
    for (const QStringList& git : {QStringList{"init", "-q"}, QStringList{"add", "."}}) {
      QVERIFY(run("git", git, m_tree, QProcessEnvironment::systemEnvironment(), &output, &status));
      QVERIFY2(status == 0, output.constData());
    }
    m_nested = m_tree + "/unpacked";
    QVERIFY(QDir().mkpath(m_nested + "/scripts") && QDir().mkpath(m_nested + "/src"));
    QVERIFY(QFile::copy(m_tree + "/scripts/check-format", m_nested + "/scripts/check-format"));
  }

  void onlyTheWantedFormatterPasses_data() {
    QTest::addColumn<QString>("formatter");  // "real", "none" or a fake's version line
    QTest::addColumn<QByteArray>("style");   // appended to the tree's .clang-format
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("nested");  // run in the untracked copy inside the tree
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("formatted source") << "real" << QByteArray() << QByteArray(kTidy) << QString()
                                      << false << 0 << "every source is formatted";
    QTest::newRow("drifted source") << "real" << QByteArray() << QByteArray(kDrifted) << QString()
                                    << false << 1 << "  src/answer.cpp";
    QTest::newRow("no formatter") << "none" << QByteArray() << QByteArray(kTidy) << QString()
                                  << false << 1 << "clang-format is not installed";
    QTest::newRow("formatter of another version")
        << "Ubuntu clang-format version 16.0.6 (15)" << QByteArray() << QByteArray(kTidy)
        << QString() << false << 1 << "laid out by clang-format 14";
    QTest::newRow("--fix with another version")
        << "clang-format version 15.0.7" << QByteArray() << QByteArray(kDrifted) << "--fix" << false
        << 1 << "laid out by clang-format 14";
    QTest::newRow("formatter that fails")
        << "Debian clang-format version 14.0.6" << QByteArray() << QByteArray(kTidy) << QString()
        << false << 1 << "nothing was checked";
    QTest::newRow("style with an unknown key")
        << "real" << QByteArray("NoSuchStyleKey: true\n") << QByteArray(kTidy) << QString() << false
        << 1 << "nothing was checked";
    QTest::newRow("copy inside another checkout")
        << "real" << QByteArray() << QByteArray(kDrifted) << QString() << true << 77
        << "not a git checkout of this tree";
  }
  void onlyTheWantedFormatterPasses() {
    QFETCH(QString, formatter);
    QFETCH(QByteArray, style);
    QFETCH(QByteArray, source);
    QFETCH(QString, argument);
    QFETCH(bool, nested);
    QFETCH(int, status);
    QFETCH(QString, said);
    const QString tree = nested ? m_nested : m_tree;
    QVERIFY(writeFile(tree + "/.clang-format", m_style + style));
    QVERIFY(writeFile(tree + "/src/answer.cpp", source));
    const QString tools = toolsFolder(formatter);
    QVERIFY(!tools.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", tools);
    QByteArray output;
    int exitStatus = -1;
    QStringList arguments;
    if (!argument.isEmpty()) arguments << argument;
    QVERIFY2(
        run(tree + "/scripts/check-format", arguments, tree, environment, &output, &exitStatus),
        "scripts/check-format did not end within 300 s");
    QVERIFY2(exitStatus == status, output.constData());
    QVERIFY2(output.contains(said.toUtf8()), output.constData());
    if (formatter != "none") QVERIFY2(output.contains("clang-format version"), output.constData());
    QFile file(tree + "/src/answer.cpp");  // a refused --fix leaves the source alone
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), source);
  }

 private:
  // A folder for PATH with links to the tools the script runs and, by
  // formatter, the real clang-format, a fake one or none.
  QString toolsFolder(const QString& formatter) {
    const QString folder = m_dir.filePath("bin-" + QString::number(++m_toolFolders));
    if (!QDir().mkpath(folder)) return QString();
    for (const char* tool :
         {"git", "sed", "sort", "xargs", "dirname", "nproc", "head", "mktemp", "cat", "rm"}) {
      const QString path = QStandardPaths::findExecutable(tool);
      if (path.isEmpty() || !QFile::link(path, folder + "/" + tool)) return QString();
    }
    const QString link = folder + "/clang-format";
    if (formatter == "real") {
      if (!QFile::link(m_realFormatter, link)) return QString();
    } else if (formatter != "none") {
      if (!writeFile(link, fakeFormatter(formatter.toUtf8())) ||
          !QFile::setPermissions(link, QFile::ReadOwner | QFile::ExeOwner))
        return QString();
    }
    return folder;
  }

  QTemporaryDir m_dir;
  QString m_tree;
  QString m_nested;
  QString m_realFormatter;
  QByteArray m_style;
  int m_toolFolders = 0;
};

QTEST_MAIN(TestCheckFormat)
#include "test_check_format.moc"
