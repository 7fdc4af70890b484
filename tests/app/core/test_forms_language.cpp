// The forms build of the user's language: chosen from the same language the
// program's texts are read in, and loaded by the real program at start.
#include "CommonFunc.h"
#include "DeviceConfigInfoMgr.h"
#include "EnvironmentScope.h"
#include "FormsLanguage.h"
#include "SmallVolume.h"
#include "StringTable.h"
#include "event_wait.h"

#include <QtTest>

#include <elf.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstring>

// What lies in place of a language's forms build: a file with these bytes,
// a copy of another file (with the code of a function of it overwritten
// with traps, when named), or a FIFO that nothing writes to. A build that
// hangs as it loads runs out any probe's time limit.
struct LanguageBuild {
  QByteArray bytes;
  QString copyOf;
  bool fifo = false;
  QByteArray trappedFunction;
  bool hangs = false;
};
Q_DECLARE_METATYPE(LanguageBuild)

namespace {

QString binFolder() { return QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")); }

void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

// The program's environment with only LANG naming a language.
QProcessEnvironment environmentWithLang(const QString& lang) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) environment.remove(name);
  environment.insert(QStringLiteral("LANG"), lang);
  return environment;
}

// The forms library the process has mapped, or an empty string.
QString mappedForms(qint64 pid) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  if (!maps.open(QIODevice::ReadOnly)) return QString();
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const int at = line.indexOf('/');
    if (at >= 0 && line.endsWith("/libPavisk.so")) return QString::fromLocal8Bit(line.mid(at));
  }
  return QString();
}

// The place in an ELF library file of the code of an exported function, and
// the code's size; an empty range when it is not found.
QPair<qint64, qint64> FunctionCode(const QByteArray& elf, const QByteArray& function) {
  const auto at = [&elf](qint64 offset, qint64 size) {
    return offset >= 0 && size >= 0 && offset + size <= elf.size() ? elf.constData() + offset
                                                                   : nullptr;
  };
  Elf64_Ehdr header;
  if (!at(0, sizeof header)) return {};
  std::memcpy(&header, elf.constData(), sizeof header);
  for (int index = 0; index < header.e_shnum; ++index) {
    Elf64_Shdr section, names;
    const char* entry = at(qint64(header.e_shoff + index * sizeof section), sizeof section);
    if (!entry) return {};
    std::memcpy(&section, entry, sizeof section);
    if (section.sh_type != SHT_DYNSYM) continue;
    const char* link = at(qint64(header.e_shoff + section.sh_link * sizeof names), sizeof names);
    if (!link) return {};
    std::memcpy(&names, link, sizeof names);
    for (qint64 offset = qint64(section.sh_offset);
         offset + qint64(sizeof(Elf64_Sym)) <= qint64(section.sh_offset + section.sh_size);
         offset += qint64(sizeof(Elf64_Sym))) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, at(offset, sizeof symbol), sizeof symbol);
      const char* name = at(qint64(names.sh_offset + symbol.st_name), qint64(function.size()) + 1);
      if (!name || std::strcmp(name, function.constData()) != 0) continue;
      for (int segment = 0; segment < header.e_phnum; ++segment) {
        Elf64_Phdr program;
        const char* line = at(qint64(header.e_phoff + segment * sizeof program), sizeof program);
        if (!line) return {};
        std::memcpy(&program, line, sizeof program);
        if (program.p_type == PT_LOAD && symbol.st_value >= program.p_vaddr &&
            symbol.st_value < program.p_vaddr + program.p_filesz)
          return {qint64(symbol.st_value - program.p_vaddr + program.p_offset),
                  qint64(symbol.st_size)};
      }
    }
  }
  return {};
}

// Overwrites the start of a function's code (256 bytes at most) in the
// library at path with traps (ud2), as a damaged copy leaves it.
void TrapFunction(const QString& path, const QByteArray& function) {
  QFile library(path);
  QVERIFY(library.open(QIODevice::ReadWrite));
  QByteArray elf = library.readAll();
  const QPair<qint64, qint64> code = FunctionCode(elf, function);
  QVERIFY2(code.second > 0, function.constData());
  for (qint64 offset = 0; offset + 1 < std::min<qint64>(code.second, 256); offset += 2) {
    elf[int(code.first + offset)] = '\x0f';
    elf[int(code.first + offset + 1)] = '\x0b';
  }
  QVERIFY(library.seek(0));
  QCOMPARE(library.write(elf), qint64(elf.size()));
}

// A program folder like the real one in folder, with build as its German
// forms build.
void makeProgramFolderWithGermanBuild(const QTemporaryDir& folder, const LanguageBuild& build) {
  const QDir bin(binFolder());
  const QDir here(folder.path());
  for (const QString& entry : bin.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
    if (entry != QLatin1String("lang"))
      QVERIFY(QFile::link(bin.filePath(entry), here.filePath(entry)));
  QVERIFY(here.mkpath(QStringLiteral("lang/de")));
  const QDir languages(bin.filePath(QStringLiteral("lang")));
  for (const QString& entry : languages.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
    if (entry != QLatin1String("de"))
      QVERIFY(
          QFile::link(languages.filePath(entry), here.filePath(QStringLiteral("lang/") + entry)));
  const QString germanPath = here.filePath(QStringLiteral("lang/de/libPavisk.so"));
  if (build.fifo) {
    QVERIFY(mkfifo(QFile::encodeName(germanPath).constData(), 0644) == 0);
    return;
  }
  if (!build.copyOf.isEmpty()) {
    QVERIFY2(QFile::copy(build.copyOf, germanPath), qPrintable(build.copyOf));
    if (!build.trappedFunction.isEmpty()) TrapFunction(germanPath, build.trappedFunction);
    return;
  }
  QFile german(germanPath);
  QVERIFY(german.open(QIODevice::WriteOnly));
  QCOMPARE(german.write(build.bytes), build.bytes.size());
}

LanguageBuild fileWith(const QByteArray& bytes) { return {bytes, QString(), false, {}}; }
LanguageBuild copyOf(const QString& path) { return {QByteArray(), path, false, {}}; }
LanguageBuild fifo() { return {QByteArray(), QString(), true, {}, true}; }

// The real German build.
QString germanBuild() { return binFolder() + QStringLiteral("/lang/de/libPavisk.so"); }

// A copy of the German build whose tool bar form crashes as it sets up its
// window.
LanguageBuild germanCrashingInTheToolbarsSetUp() {
  LanguageBuild build = copyOf(germanBuild());
  build.trappedFunction = "_ZN10Ui_Toolbar7setupUiEP7QWidget";
  return build;
}

// A copy of the German build whose capture bar form crashes in the getter
// of a button, called as the capture bar is made, after the program showed
// its window.
LanguageBuild germanCrashingInTheCaptureBarsGetter() {
  LanguageBuild build = copyOf(germanBuild());
  build.trappedFunction = "_ZN14Ui_RecSnapForm12get_btnPhotoEv";
  return build;
}

// A copy of the German build whose first-run prompt crashes in the getter
// of a button, called as the prompt is made, the last form of a first run.
LanguageBuild germanCrashingInTheFirstRunPrompt() {
  LanguageBuild build = copyOf(germanBuild());
  build.trappedFunction = "_ZN13Ui_FirstPopup13get_btnGPSOffEv";
  return build;
}

// One of the damaged builds the test's build makes.
LanguageBuild damagedBuild(const char* damage) {
  return copyOf(
      QStringLiteral(DAMAGED_FORMS_DIR "/libDamagedForms_%1.so").arg(QLatin1String(damage)));
}

// Damaged or wrong builds a language folder may hold in place of its forms.
void addDamagedBuildRows() {
  QTest::addColumn<LanguageBuild>("build");
  QTest::newRow("empty") << fileWith(QByteArray());
  QTest::newRow("not a library") << fileWith(
      "\x7f"
      "ELF but nothing more than a few words\n");
  // Loads, but has none of the forms entry points the program imports.
  QTest::newRow("another library") << copyOf(binFolder() + QStringLiteral("/libkelPltfm.so"));
  LanguageBuild hanging = damagedBuild("HANGS_WHILE_LOADING");
  hanging.hangs = true;
  QTest::newRow("hangs while loading") << hanging;
  QTest::newRow("exits with status 0 while loading") << damagedBuild("EXITS_WHILE_LOADING");
  QTest::newRow("makes no forms") << damagedBuild("MAKES_NO_FORMS");
  QTest::newRow("FIFO") << fifo();
  // Passed as long as the English build stood by with what they lack.
  QTest::newRow("a form crashes as it sets up") << germanCrashingInTheToolbarsSetUp();
  QTest::newRow("linked without a form") << damagedBuild("WITHOUT_A_FORM");
}

// The probe's time limit in the test's starts. A probe of a build that
// loads answers as soon as the build has made its forms, which a sanitizer
// build on a machine forty times busier than it has cores takes far longer
// than the program's own limit: the starts wait as long as a real tool.
// A build that hangs runs out any limit: those starts keep the program's.
constexpr int kProbeTimeLimitMs = testsupport::kToolWaitMs;
const char kProbeLimitVariable[] = "ZELO_FORMS_PROBE_TIME_LIMIT_MS";

// The start of a program in environment, whose probe of its language's
// build may run to its time limit, then as long as any event a test waits
// for.
int startWaitMs(const QProcessEnvironment& environment) {
  const int limit = environment.value(QLatin1String(kProbeLimitVariable)).toInt();
  return (limit > 0 ? limit : kFormsProbeTimeLimitMs) + testsupport::kEventWaitMs;
}

// The environment of a German desktop, with folder as the program folder.
QProcessEnvironment germanEnvironmentIn(const QTemporaryDir& folder,
                                        int probeTimeLimitMs = kProbeTimeLimitMs) {
  QProcessEnvironment environment = environmentWithLang(QStringLiteral("de_DE.UTF-8"));
  environment.insert(QStringLiteral("ZELO_PROGRAM_PATH"),
                     QDir(folder.path()).filePath(QStringLiteral("ZeloCamera")));
  environment.insert(QLatin1String(kProbeLimitVariable), QString::number(probeTimeLimitMs));
  return environment;
}

// The environment for a start with build in place of the German one.
QProcessEnvironment germanEnvironmentFor(const QTemporaryDir& folder, const LanguageBuild& build) {
  return germanEnvironmentIn(folder, build.hangs ? kFormsProbeTimeLimitMs : kProbeTimeLimitMs);
}

}  // namespace

class TestFormsLanguage : public QObject {
  Q_OBJECT

 private slots:
  void buildCodes_data();
  void buildCodes();
  void buildFollowsTheTextLanguage();
  void programStartsWithTheFormsOfItsLanguage_data();
  void programStartsWithTheFormsOfItsLanguage();
  void textsOfARegionalDesktop();
  void damagedLanguageBuildFallsBackToEnglish_data();
  void damagedLanguageBuildFallsBackToEnglish();
  void damagedLanguageBuildStartsTheWindowInEnglish_data();
  void damagedLanguageBuildStartsTheWindowInEnglish();
  void buildThatEndedTheLastStartIsNotTriedAgain_data();
  void buildThatEndedTheLastStartIsNotTriedAgain();
  void buildThatEndedOneOfTwoStartsAtOnceIsNotTriedAgain();
  void twoStartsOfASoundBuildKeepIt();
  void orderlyEndBeforeTheLastFormKeepsTheBuild_data();
  void orderlyEndBeforeTheLastFormKeepsTheBuild();
  void unrecordableTrialKeepsTheEnglishForms_data();
  void unrecordableTrialKeepsTheEnglishForms();
};

void TestFormsLanguage::buildCodes_data() {
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("code");
  QTest::newRow("German") << "de-DE"
                          << "de";
  QTest::newRow("Brazilian") << "pt-BR"
                             << "pt-BR";
  QTest::newRow("Portugal") << "pt-PT"
                            << "pt-PT";
  QTest::newRow("Taiwan") << "zh-TW"
                          << "zh-TW";
  QTest::newRow("Serbian Latin") << "sr-Latn-RS"
                                 << "sr-Latn";
  QTest::newRow("Norwegian") << "nb-NO"
                             << "nb";
  QTest::newRow("English") << "en-US"
                           << "en";
}

void TestFormsLanguage::buildCodes() {
  QFETCH(QString, folder);
  QFETCH(QString, code);
  QCOMPARE(FormsBuildCode(folder), code);
}

void TestFormsLanguage::buildFollowsTheTextLanguage() {
  QTemporaryDir program;
  const QString root = program.path() + QLatin1Char('/');
  touch(root + "de-DE/UI/Camera.xml");
  touch(root + "en-US/UI/Camera.xml");
  touch(root + "fr-FR/UI/Camera.xml");  // texts, but no forms build
  touch(root + "lang/de/libPavisk.so");
  QCOMPARE(FormsBuildFolder(root, {"de-AT", "de-DE", "en-US"}), root + "lang/de");
  QCOMPARE(FormsBuildFolder(root, {"en-US", "de-DE", "en-US"}), QString());
  QCOMPARE(FormsBuildFolder(root, {"fr-FR", "de-DE", "en-US"}), QString());
  QCOMPARE(FormsBuildFolder(root, {"ga-IE", "en-US"}), QString());
}

void TestFormsLanguage::programStartsWithTheFormsOfItsLanguage_data() {
  QTest::addColumn<QString>("lang");
  QTest::addColumn<QString>("forms");
  QTest::newRow("Austrian desktop") << "de_AT.UTF-8"
                                    << "/lang/de/libPavisk.so";
  QTest::newRow("Canadian French") << "fr_CA.UTF-8"
                                   << "/lang/fr/libPavisk.so";
  QTest::newRow("Taiwan") << "zh_TW.UTF-8"
                          << "/lang/zh-TW/libPavisk.so";
  QTest::newRow("English") << "en_GB.UTF-8"
                           << "/bin/libPavisk.so";
  QTest::newRow("no language") << "C.UTF-8"
                               << "/bin/libPavisk.so";
}

// The real program, started as a COM server (no window), maps the forms
// build of the desktop's language.
void TestFormsLanguage::programStartsWithTheFormsOfItsLanguage() {
  QFETCH(QString, lang);
  QFETCH(QString, forms);
  QProcess program;
  QProcessEnvironment environment = environmentWithLang(lang);
  environment.insert(QLatin1String(kProbeLimitVariable), QString::number(kProbeTimeLimitMs));
  program.setProcessEnvironment(environment);
  program.start(binFolder() + QStringLiteral("/ZeloCamera"), {QStringLiteral("-Embedding")});
  QVERIFY(program.waitForStarted());
  // The first image maps the English build before it restarts itself.
  QTRY_VERIFY_WITH_TIMEOUT(mappedForms(program.processId()).endsWith(forms),
                           startWaitMs(environment));
  QTest::qWait(1000);
  const QString mapped = mappedForms(program.processId());
  program.kill();
  program.waitForFinished(5000);
  QVERIFY2(mapped.endsWith(forms), qPrintable(mapped));
}

void TestFormsLanguage::textsOfARegionalDesktop() {
  WCHAR path[MAX_PATH] = {};
  {
    testsupport::EnvironmentScope environment;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) environment.unset(name);
    environment.set("LANG", "de_AT.UTF-8");
    CStringTable::FindStringFile(u"Camera.xml", path, nullptr);
  }
  QVERIFY2(win32::toQString(path).endsWith(QStringLiteral("/de-DE/UI/Camera.xml")),
           qPrintable(win32::toQString(path)));
  CStringTable german, english;
  QVERIFY(german.ReadStringFile(win32::toQString(path)));
  QVERIFY(english.ReadStringFile(binFolder() + QStringLiteral("/en-US/UI/Camera.xml")));
  QVERIFY(!german.GetString(89).isEmpty());
  QVERIFY(german.GetString(89) != english.GetString(89));
}

void TestFormsLanguage::damagedLanguageBuildFallsBackToEnglish_data() { addDamagedBuildRows(); }

// A program folder like the real one, but with a German forms build that
// does not load (as a broken copy leaves it), is another library under its
// name (as a wrong copy leaves it), never finishes loading, ends the process
// while loading or makes no forms: the real program, started on a German
// desktop to register itself (it ends by itself when done), still runs, with
// the English forms, and says why.
void TestFormsLanguage::damagedLanguageBuildFallsBackToEnglish() {
  QFETCH(LanguageBuild, build);
  QTemporaryDir folder;
  makeProgramFolderWithGermanBuild(folder, build);

  QProcess program;
  const QProcessEnvironment environment = germanEnvironmentFor(folder, build);
  program.setProcessEnvironment(environment);
  program.start(binFolder() + QStringLiteral("/ZeloCamera"), {QStringLiteral("/RegServerPerUser")});
  QVERIFY(program.waitForStarted());
  QVERIFY2(program.waitForFinished(startWaitMs(environment)),
           "the program did not end within the probe's time limit and the event wait");
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == 0,
           qPrintable(QStringLiteral("exit %1: %2").arg(program.exitCode()).arg(errors)));
  QVERIFY2(errors.contains(QStringLiteral("lang/de/libPavisk.so does not load")),
           qPrintable(errors));
}

void TestFormsLanguage::damagedLanguageBuildStartsTheWindowInEnglish_data() {
  addDamagedBuildRows();
}

// Starts the program with its window; what shows it did not run with the
// English forms after it gave up the German build, saying why in words
// that include told, or an empty string.
QString StartsWithEnglishForms(const QProcessEnvironment& environment,
                               const QByteArray& told = "lang/de/libPavisk.so does not load") {
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(binFolder() + QStringLiteral("/ZeloCamera"), QStringList());
  if (!program.waitForStarted()) return QStringLiteral("the program did not start");
  // It says so once it has given up the build, then builds its window from
  // forms when its deferred start has run.
  QByteArray errors;
  const auto said = [&errors, &told] { return errors.contains(told); };
  const bool answered = QTest::qWaitFor(
      [&] {
        errors += program.readAllStandardError();
        return said() || program.state() != QProcess::Running;
      },
      startWaitMs(environment));
  const bool ended = program.state() != QProcess::Running || program.waitForFinished(3000);
  const QString mapped = mappedForms(program.processId());
  program.kill();
  program.waitForFinished(5000);
  errors += program.readAllStandardError();
  if (ended)
    return QStringLiteral("exit %1: %2")
        .arg(program.exitCode())
        .arg(QString::fromLocal8Bit(errors));
  if (!answered || !said())
    return QStringLiteral("the program said nothing of the German build: ") +
           QString::fromLocal8Bit(errors);
  if (mapped != QFileInfo(binFolder() + QStringLiteral("/libPavisk.so")).canonicalFilePath())
    return QStringLiteral("the program runs with ") + mapped;
  return QString();
}

// With a damaged build in place of the German one, the program, started with
// its window on a German desktop, runs with the English forms. Another
// library under the build's name once ended it at its first form with status
// 127 (an undefined create_UIFactory); a build that hangs while loading kept
// it from ever showing a window; one that exits while loading ended it at
// every start, and one that makes no forms crashed it at its first window.
// A build whose form crashes as it sets up its window crashed the program
// at every start, one linked without a form ended it with status 127.
void TestFormsLanguage::damagedLanguageBuildStartsTheWindowInEnglish() {
  QFETCH(LanguageBuild, build);
  QTemporaryDir folder;
  makeProgramFolderWithGermanBuild(folder, build);
  const QString failure = StartsWithEnglishForms(germanEnvironmentFor(folder, build));
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Waits for a start of the program that the forms build should end; what
// did not happen, with the program's output, or an empty string. A whole
// start can take most of a minute on a machine many times busier than it
// has cores: the wait is the long one of a real tool.
QString EndedByTheBuild(QProcess& program) {
  if (!program.waitForStarted()) return QStringLiteral("the program did not start");
  const bool ended = program.waitForFinished(testsupport::kToolWaitMs);
  if (!ended) {
    program.kill();
    program.waitForFinished(5000);
  }
  const QString output = QString::fromLocal8Bit(program.readAllStandardError());
  if (!ended) return QStringLiteral("the build did not end the start; its output:\n") + output;
  if (program.exitStatus() != QProcess::CrashExit)
    return QStringLiteral("the start ended with %1, not by a crash; its output:\n")
               .arg(program.exitCode()) +
           output;
  return QString();
}

void TestFormsLanguage::buildThatEndedTheLastStartIsNotTriedAgain_data() {
  QTest::addColumn<LanguageBuild>("build");
  QTest::addColumn<QString>("platform");
  QTest::addColumn<bool>("firstRun");
  // Ends any process it loads into on a screen: the probe, off the screen,
  // passes it.
  QTest::newRow("ends the start before its window")
      << damagedBuild("DIES_ON_A_SCREEN") << "minimal" << false;
  // The probe sets the form up, but calls none of its getters.
  QTest::newRow("a form made after the window crashes")
      << germanCrashingInTheCaptureBarsGetter() << "offscreen" << false;
  // The prompt of a first run is the last form the start makes: it crashed
  // every start once the trial ended before it.
  QTest::newRow("the first run's prompt crashes")
      << germanCrashingInTheFirstRunPrompt() << "offscreen" << true;
}

// A German build that loads and sets up every form, but ends the program's
// real start before the start has made its forms: that start is lost, but
// the next starts in English and says why, until the build changes.
void TestFormsLanguage::buildThatEndedTheLastStartIsNotTriedAgain() {
  QFETCH(LanguageBuild, build);
  QFETCH(QString, platform);
  QFETCH(bool, firstRun);
  const int firstRunSetting = firstRun ? 1 : 0;
  CDeviceConfigInfoMgr().SetFirstRun(&firstRunSetting);
  QTemporaryDir folder;
  makeProgramFolderWithGermanBuild(folder, build);
  QProcessEnvironment environment = germanEnvironmentIn(folder);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  QProcess lost;
  lost.setProcessEnvironment(environment);
  lost.start(binFolder() + QStringLiteral("/ZeloCamera"), QStringList());
  const QString notEnded = EndedByTheBuild(lost);
  QVERIFY2(notEnded.isEmpty(), qPrintable(notEnded));

  const QString failure = StartsWithEnglishForms(
      environment, "died (crashed or was killed) before it had made its forms");
  QVERIFY2(failure.isEmpty(), qPrintable(failure));

  // Another build in its place is tried again.
  const QString german = QDir(folder.path()).filePath(QStringLiteral("lang/de/libPavisk.so"));
  QVERIFY(QFile::remove(german));
  QVERIFY(QFile::copy(germanBuild(), german));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(binFolder() + QStringLiteral("/ZeloCamera"), QStringList());
  QVERIFY(program.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(mappedForms(program.processId()).endsWith("/lang/de/libPavisk.so"),
                           startWaitMs(environment));
  program.kill();
  program.waitForFinished(5000);
}

// Two starts at the same moment, both with a German build that crashes the
// start that makes its forms: one start tries the build, shows the window
// and is lost; the other waits for that trial and hands its arguments over
// to the program it started (or, coming after the crash, starts in
// English). The next start remembers the build all the same: the start
// that handed over once ended the trial on its way out, and the crash was
// forgotten (in two of three rounds; the test plays three).
void TestFormsLanguage::buildThatEndedOneOfTwoStartsAtOnceIsNotTriedAgain() {
  for (int round = 0; round < 3; ++round) {
    QTemporaryDir folder;
    makeProgramFolderWithGermanBuild(folder, germanCrashingInTheCaptureBarsGetter());
    const QProcessEnvironment environment = germanEnvironmentIn(folder);
    QProcess first, second;
    for (QProcess* start : {&first, &second}) {
      start->setProcessEnvironment(environment);
      start->start(binFolder() + QStringLiteral("/ZeloCamera"), QStringList());
    }
    QVERIFY(first.waitForStarted() && second.waitForStarted());
    QVERIFY2(first.waitForFinished(testsupport::kToolWaitMs) &&
                 second.waitForFinished(testsupport::kToolWaitMs),
             "a start did not end");
    QVERIFY2(
        first.exitStatus() == QProcess::CrashExit || second.exitStatus() == QProcess::CrashExit,
        qPrintable(QString::fromLocal8Bit(first.readAllStandardError() + "\n" +
                                          second.readAllStandardError())));

    const QString failure = StartsWithEnglishForms(environment);
    QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round + 1) + failure));
  }
}

// Ends the program started in environment with SIGTERM once it has run
// with the German build or ended; what did not happen, or an empty string.
// A start that waits on another's trial says nothing until that one runs.
QString RunsOrHandsOver(QProcess& program, const QProcessEnvironment& environment) {
  const bool settled = QTest::qWaitFor(
      [&] {
        return program.state() != QProcess::Running ||
               mappedForms(program.processId()).endsWith("/lang/de/libPavisk.so");
      },
      startWaitMs(environment) + testsupport::kEventWaitMs);
  if (program.state() == QProcess::Running) ::kill(pid_t(program.processId()), SIGTERM);
  const bool ended =
      program.state() == QProcess::NotRunning || program.waitForFinished(testsupport::kToolWaitMs);
  if (!ended) {
    program.kill();
    program.waitForFinished(5000);
  }
  const QString output = QString::fromLocal8Bit(program.readAllStandardError());
  // A start that met the other's trial running may rightly keep the
  // English forms; only a crash or a start that never ends is wrong.
  if (!ended) return QStringLiteral("a start did not end; its output:\n") + output;
  if (program.exitStatus() != QProcess::NormalExit)
    return QStringLiteral("a start crashed; its output:\n") + output;
  if (!settled && !output.contains("English forms are used"))
    return QStringLiteral("a start neither ran nor ended; its output:\n") + output;
  return QString();
}

// Two starts of the program with a sound German build, 1 to 2 s apart, as a
// double click makes them: each of them either runs, or hands its arguments
// over to the other. The build stays in use: the third start runs with it.
// The second once took the first's trial for a start that had crashed,
// started in English, and the build was not tried again until it changed.
void TestFormsLanguage::twoStartsOfASoundBuildKeepIt() {
  for (const int apartMs : {1000, 1500, 2000}) {
    QTemporaryDir folder;
    makeProgramFolderWithGermanBuild(folder, copyOf(germanBuild()));
    const QProcessEnvironment environment = germanEnvironmentIn(folder);
    QProcess first, second;
    for (QProcess* start : {&first, &second}) {
      start->setProcessEnvironment(environment);
      start->start(binFolder() + QStringLiteral("/ZeloCamera"), QStringList());
      QVERIFY(start->waitForStarted());
      if (start == &first) QTest::qWait(apartMs);
    }
    for (QProcess* start : {&first, &second}) {
      const QString failure = RunsOrHandsOver(*start, environment);
      QVERIFY2(failure.isEmpty(),
               qPrintable(QStringLiteral("%1 ms apart: ").arg(apartMs) + failure));
    }

    QProcess third;
    third.setProcessEnvironment(environment);
    third.start(binFolder() + QStringLiteral("/ZeloCamera"), QStringList());
    QVERIFY(third.waitForStarted());
    const bool german = QTest::qWaitFor(
        [&] { return mappedForms(third.processId()).endsWith("/lang/de/libPavisk.so"); },
        startWaitMs(environment));
    third.kill();
    third.waitForFinished(5000);
    QVERIFY2(german, qPrintable(QStringLiteral("%1 ms apart: the third start did not run with the "
                                               "German build; its output:\n")
                                    .arg(apartMs) +
                                QString::fromLocal8Bit(third.readAllStandardError())));
  }
}

void TestFormsLanguage::orderlyEndBeforeTheLastFormKeepsTheBuild_data() {
  QTest::addColumn<QString>("end");
  QTest::newRow("exit() of the display library on a lost display") << "exit";
  QTest::newRow("SIGTERM") << "SIGTERM";
  QTest::newRow("SIGHUP of a logout") << "SIGHUP";
}

// The program ends by an orderly road after its window showed and before it
// made its other forms: the build did nothing wrong and is tried again at
// the next start, which ends the same way (the build here ends every start
// so). An exit() once left the trial as if the build had crashed the start:
// the next start kept the English forms, and so did every later one.
void TestFormsLanguage::orderlyEndBeforeTheLastFormKeepsTheBuild() {
  QFETCH(QString, end);
  QTemporaryDir folder;
  makeProgramFolderWithGermanBuild(folder, damagedBuild("ENDS_AFTER_THE_WINDOW"));
  QProcessEnvironment environment = germanEnvironmentIn(folder);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
  environment.insert(QStringLiteral("ZELO_TEST_END_AFTER_THE_WINDOW"), end);
  for (int start = 0; start < 2; ++start) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(binFolder() + QStringLiteral("/ZeloCamera"), QStringList());
    QVERIFY(program.waitForStarted());
    QByteArray errors;
    const bool endedOrEnglish = QTest::qWaitFor(
        [&] {
          errors += program.readAllStandardError();
          return program.state() != QProcess::Running || errors.contains("English forms are used");
        },
        startWaitMs(environment) + testsupport::kEventWaitMs);
    const bool ended = program.state() != QProcess::Running;
    if (!ended) {
      program.kill();
      program.waitForFinished(5000);
    }
    errors += program.readAllStandardError();
    const QString where = QStringLiteral("start %1: ").arg(start + 1);
    QVERIFY2(endedOrEnglish && ended,
             qPrintable(where + QStringLiteral("it did not end with the build; its output:\n") +
                        QString::fromLocal8Bit(errors)));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && !errors.contains("English forms"),
             qPrintable(where + QString::fromLocal8Bit(errors)));
  }
}

void TestFormsLanguage::unrecordableTrialKeepsTheEnglishForms_data() {
  QTest::addColumn<bool>("full");
  QTest::newRow("read-only data folder") << false;
  QTest::newRow("full data folder") << true;
}

// The data folder takes no record of the German build's trial: read-only,
// or full (the record's file is made, its bytes never reach the disk). A
// start with the build would be forgotten if it crashed, and this build
// crashes every start that makes its forms: the program keeps the English
// forms, and says why. It once restarted with the build all the same, and
// then left an empty record in a full folder at every start.
void TestFormsLanguage::unrecordableTrialKeepsTheEnglishForms() {
  QFETCH(bool, full);
  const QString data = GetOrvCameraDataPath();
  SmallVolume volume(data, 256);
  if (!volume.ok()) QSKIP("no right to mount a volume over the data folder");
  if (full)
    volume.fill();
  else
    QVERIFY(mount(nullptr, QFile::encodeName(data).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                  nullptr) == 0);
  QTemporaryDir folder;
  makeProgramFolderWithGermanBuild(folder, germanCrashingInTheCaptureBarsGetter());
  for (int start = 0; start < 2; ++start) {
    const QString failure =
        StartsWithEnglishForms(germanEnvironmentIn(folder), "its trial cannot be recorded");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // A record made but never written (a full folder) is not left behind.
    QVERIFY(!QFileInfo::exists(QDir(data).filePath(QStringLiteral("FormsBuildOnTrial"))));
  }
}

QTEST_MAIN(TestFormsLanguage)
#include "test_forms_language.moc"
