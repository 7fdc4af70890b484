// The forms build of the user's language: chosen from the same language the
// program's texts are read in, and loaded by the real program at start.
#include "EnvironmentScope.h"
#include "FormsLanguage.h"
#include "StringTable.h"

#include <QtTest>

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

// A program folder like the real one in folder, with build as its German
// forms build.
void makeProgramFolderWithGermanBuild(const QTemporaryDir& folder, const QByteArray& build) {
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
  QFile german(here.filePath(QStringLiteral("lang/de/libPavisk.so")));
  QVERIFY(german.open(QIODevice::WriteOnly));
  german.write(build);
}

// The environment of a German desktop, with folder as the program folder.
QProcessEnvironment germanEnvironmentIn(const QTemporaryDir& folder) {
  QProcessEnvironment environment = environmentWithLang(QStringLiteral("de_DE.UTF-8"));
  environment.insert(QStringLiteral("ZELO_PROGRAM_PATH"),
                     QDir(folder.path()).filePath(QStringLiteral("ZeloCamera")));
  return environment;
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
  void anotherLibraryInPlaceOfTheBuildStartsTheWindowInEnglish();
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
  program.setProcessEnvironment(environmentWithLang(lang));
  program.start(binFolder() + QStringLiteral("/ZeloCamera"), {QStringLiteral("-Embedding")});
  QVERIFY(program.waitForStarted());
  // The first image maps the English build before it restarts itself.
  QTRY_VERIFY_WITH_TIMEOUT(mappedForms(program.processId()).endsWith(forms), 60000);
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

void TestFormsLanguage::damagedLanguageBuildFallsBackToEnglish_data() {
  QTest::addColumn<QByteArray>("build");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("not a library") << QByteArray(
      "\x7f"
      "ELF but nothing more than a few words\n");
  // Loads, but has none of the forms entry points the program imports.
  QFile other(binFolder() + QStringLiteral("/libkelPltfm.so"));
  QVERIFY(other.open(QIODevice::ReadOnly));
  QTest::newRow("another library") << other.readAll();
}

// A program folder like the real one, but with a German forms build that
// does not load (as a broken copy leaves it) or is another library under its
// name (as a wrong copy leaves it): the real program, started on a
// German desktop to register itself (it ends by itself when done), still
// runs, with the English forms, and says why.
void TestFormsLanguage::damagedLanguageBuildFallsBackToEnglish() {
  QFETCH(QByteArray, build);
  QTemporaryDir folder;
  makeProgramFolderWithGermanBuild(folder, build);

  QProcess program;
  program.setProcessEnvironment(germanEnvironmentIn(folder));
  program.start(binFolder() + QStringLiteral("/ZeloCamera"), {QStringLiteral("/RegServerPerUser")});
  QVERIFY(program.waitForStarted());
  QVERIFY(program.waitForFinished(60000));
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QVERIFY2(program.exitCode() == 0,
           qPrintable(QStringLiteral("exit %1: %2").arg(program.exitCode()).arg(errors)));
  QVERIFY2(errors.contains(QStringLiteral("lang/de/libPavisk.so does not load")),
           qPrintable(errors));
}

// Another library under the German build's name loads, but has none of the
// forms entry points: the program, started with its window on a German
// desktop, runs with the English forms (it once ended at its first form
// with status 127, an undefined create_UIFactory).
void TestFormsLanguage::anotherLibraryInPlaceOfTheBuildStartsTheWindowInEnglish() {
  QFile other(binFolder() + QStringLiteral("/libkelPltfm.so"));
  QVERIFY(other.open(QIODevice::ReadOnly));
  QTemporaryDir folder;
  makeProgramFolderWithGermanBuild(folder, other.readAll());
  QProcess program;
  program.setProcessEnvironment(germanEnvironmentIn(folder));
  program.start(binFolder() + QStringLiteral("/ZeloCamera"));
  QVERIFY(program.waitForStarted());
  // Its window is built from forms once its deferred start has run.
  QTRY_VERIFY_WITH_TIMEOUT(
      !mappedForms(program.processId()).isEmpty() || program.state() != QProcess::Running, 60000);
  const bool ended = program.waitForFinished(3000);
  const QString mapped = mappedForms(program.processId());
  program.kill();
  program.waitForFinished(5000);
  QVERIFY2(!ended, qPrintable(QStringLiteral("exit %1: %2")
                                  .arg(program.exitCode())
                                  .arg(QString::fromLocal8Bit(program.readAllStandardError()))));
  QVERIFY2(mapped == QFileInfo(binFolder() + QStringLiteral("/libPavisk.so")).canonicalFilePath(),
           qPrintable(mapped));
}

QTEST_MAIN(TestFormsLanguage)
#include "test_forms_language.moc"
