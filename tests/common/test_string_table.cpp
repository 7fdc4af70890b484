/*
 * Tests the localized string table. It loads per-language XML files of id/title pairs found in
 * language folders beside the program path, unescapes the titles, orders languages from the
 * preferred UI languages or from the LCID, copies strings into caller buffers, and finds help
 * files. It also covers the process-wide table behind LoadStringTable, GetStringById and
 * FreeStringTable. init points the program path into a fresh temporary folder and fakes the OS
 * answers (preferred languages, Windows version, version query). cleanup frees the process-wide
 * table and undoes those overrides, so every test starts with nothing loaded.
 */
#include "StringTable.h"

#include <QtTest>

// Each test builds its own program folder with language folders in it.
class TestStringTable : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void escapesAndDuplicates();
  void badFilesGiveEmptyTexts_data();
  void badFilesGiveEmptyTexts();
  void languageOrder_data();
  void languageOrder();
  void firstLanguageWithFileWins();
  void stringBufferCapacities();
  void helpFileFound();
  void helpFileMissingLeavesLastFolder();
  void processWideTable();
  void lcidTable_data();
  void lcidTable();
  void installedEnglishTableHasEveryId();

 private:
  void writeFile(const QString& language, const QString& subFolder, const QString& name,
                 const QByteArray& content);
  // Created in init and deleted in cleanup; deleting it removes the folder and every file the test
  // wrote.
  QTemporaryDir* m_dir = nullptr;
};

void TestStringTable::init() {
  m_dir = new QTemporaryDir;
  // The program path names a file inside the temporary folder, so that folder is where
  // <language>/<subFolder> paths are looked up.
  win32::setProgramPathOverride(m_dir->filePath(QStringLiteral("ZeloCamera")));
  win32::setPreferredUILanguagesOverride({QStringLiteral("en-US")});
  win32::setWindowsVersion(6, 1);
  win32::setVersionQueryFails(false);
}

void TestStringTable::cleanup() {
  // The table is freed first so no process-wide table carries into the next test. processWideTable
  // depends on this when it expects an empty string before any load.
  FreeStringTable();
  win32::setProgramPathOverride(QString());
  win32::setPreferredUILanguagesOverride({});
  win32::resetFakeExports();
  delete m_dir;
}

void TestStringTable::writeFile(const QString& language, const QString& subFolder,
                                const QString& name, const QByteArray& content) {
  // Files go to <language>/<subFolder>/<name> under the temporary folder, and missing folders are
  // created on the way.
  const QString folder = m_dir->filePath(language + QLatin1Char('/') + subFolder);
  QVERIFY(QDir().mkpath(folder));
  QFile file(folder + QLatin1Char('/') + name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}

void TestStringTable::escapesAndDuplicates() {
  // In titles, \r, \n and \t become control characters. Any other backslash is kept literally, and
  // scanning resumes at the next character. So in x\qy\\nz, "\q" stays as is and the second
  // backslash still starts a \n.
  writeFile("en-US", "UI", "Camera.xml",
            "<Kestrum>"
            "<String Value=\"1\" Title=\"a\\r\\nb\"/>"
            "<String Value=\"2\" Title=\"a\\nb\\tc\\rd\"/>"
            "<String Value=\"3\" Title=\"x\\qy\\\\nz\"/>"
            "<String Value=\"4\" Title=\"first\"/>"
            "<String Value=\"4\" Title=\"second\"/>"
            "<String Value=\"abc\" Title=\"zero\"/>"
            "<String Value=\"5\"/>"
            "<Other Value=\"6\" Title=\"skipped\"/>"
            "<String Value=\"7\" Title=\"outer\"><String Value=\"8\" Title=\"nested\"/></String>"
            "</Kestrum>");
  CStringTable table;
  QCOMPARE(table.LoadStringFile(u"Camera.xml", nullptr), 1);
  QCOMPARE(table.GetString(1), QStringLiteral("a\r\nb"));
  QCOMPARE(table.GetString(2), QStringLiteral("a\nb\tc\rd"));
  QCOMPARE(table.GetString(3), QStringLiteral("x\\qy\\\nz"));
  // A repeated id keeps the later title.
  QCOMPARE(table.GetString(4), QStringLiteral("second"));
  // A non-numeric Value is read as id 0.
  QCOMPARE(table.GetString(0), QStringLiteral("zero"));
  // A String with no Title gives an empty but non-null string. An id that was never defined gives
  // a null string.
  QCOMPARE(table.GetString(5), QString(""));
  // Elements other than String are skipped.
  QVERIFY(table.GetString(6).isNull());
  QCOMPARE(table.GetString(7), QStringLiteral("outer"));
  // A String nested inside another String is not read; only the outer title is stored.
  QVERIFY(table.GetString(8).isNull());
  QVERIFY(table.GetString(999).isNull());
}

void TestStringTable::badFilesGiveEmptyTexts_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::newRow("wrong root") << QByteArray("<Strings><String Value=\"1\" Title=\"a\"/></Strings>");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("truncated") << QByteArray("<Kestrum><String Value=\"1\" Title=\"a\"/><Str");
  QTest::newRow("not xml") << QByteArray("\x89PNG\r\n\x1a\n\0\0binary", 16);
  QTest::newRow("missing") << QByteArray("(no file)");
}

void TestStringTable::badFilesGiveEmptyTexts() {
  QFETCH(QByteArray, content);
  if (content != "(no file)") writeFile("en-US", "UI", "Camera.xml", content);
  // LoadStringTable still reports success when the file is missing, empty, truncated, binary or
  // has the wrong root. The table then holds nothing, and every lookup is empty.
  QVERIFY(LoadStringTable(u"Camera.xml", nullptr));
  QVERIFY(GetStringById(1).isEmpty());
  QVERIFY(GetStringById(0).isEmpty());
}

void TestStringTable::languageOrder_data() {
  QTest::addColumn<int>("major");
  QTest::addColumn<QStringList>("preferred");
  QTest::addColumn<int>("uiLanguage");
  QTest::addColumn<QStringList>("expected");
  // From version 6 on, the preferred names are listed in order and en-US is appended last, even
  // when it is already in the list.
  QTest::newRow("preferred names")
      << 6 << QStringList{"fr-CA", "fr-FR"} << 0 << QStringList{"fr-CA", "fr-FR", "en-US"};
  QTest::newRow("en-US early") << 6 << QStringList{"en-US", "de-DE"} << 0
                               << QStringList{"en-US", "de-DE", "en-US"};
  // Before version 6, the user LCID is mapped to a name and its neutral name follows: 0x0407 gives
  // de-DE, then de.
  QTest::newRow("before version 6")
      << 5 << QStringList{} << 0x0407 << QStringList{"de-DE", "de", "en-US"};
  // An unknown LCID maps to an empty name. That name is still listed before en-US, with no neutral
  // name after it.
  QTest::newRow("unknown lcid") << 5 << QStringList{} << 0x7777 << QStringList{"", "en-US"};
  // 0x0C0A maps to es-ES, while 0x040A maps to es-ES_tradnl (see lcidTable). Here the neutral es
  // follows.
  QTest::newRow("neutral only for compound")
      << 5 << QStringList{} << 0x0C0A << QStringList{"es-ES", "es", "en-US"};
}

void TestStringTable::languageOrder() {
  QFETCH(int, major);
  QFETCH(QStringList, preferred);
  QFETCH(int, uiLanguage);
  QFETCH(QStringList, expected);
  win32::setWindowsVersion(static_cast<DWORD>(major), 1);
  win32::setPreferredUILanguagesOverride(preferred);
  win32::setUserDefaultUILanguage(static_cast<LANGID>(uiLanguage));
  // GetUILanguages is static and reads only the faked OS state, so no file is needed.
  QCOMPARE(CStringTable::GetUILanguages(), expected);
}

void TestStringTable::firstLanguageWithFileWins() {
  writeFile("fr-FR", "UI", "Camera.xml",
            "<Kestrum><String Value=\"20\" Title=\"Caméra\"/></Kestrum>");
  writeFile("en-US", "UI", "Camera.xml",
            "<Kestrum><String Value=\"20\" Title=\"Camera\"/></Kestrum>");
  win32::setPreferredUILanguagesOverride({"fr-CA", "fr-FR"});
  CStringTable table;
  // fr-CA has no folder, so fr-FR is the first language that has the file and is chosen over
  // en-US.
  table.LoadStringFile(u"Camera.xml", nullptr);
  QCOMPARE(table.GetString(20), QStringLiteral("Caméra"));

  // Without the preferred-language function only "en-US" is tried.
  win32::removeFakeExport("kernel32.dll", "GetThreadPreferredUILanguages");
  QCOMPARE(CStringTable::GetUILanguages(), QStringList{"en-US"});
  win32::resetFakeExports();
  // A failing version query also falls back to en-US alone.
  win32::setVersionQueryFails(true);
  QCOMPARE(CStringTable::GetUILanguages(), QStringList{"en-US"});
}

void TestStringTable::stringBufferCapacities() {
  writeFile("en-US", "UI", "Camera.xml", "<Kestrum><String Value=\"1\" Title=\"abc\"/></Kestrum>");
  CStringTable table;
  table.LoadStringFile(u"Camera.xml", nullptr);
  // A null buffer with size 0 returns the length without the terminator, 3 for "abc". An unknown
  // id gives 0.
  QCOMPARE(table.GetStringBuffer(1, nullptr, 0), 3);
  QCOMPARE(table.GetStringBuffer(2, nullptr, 0), 0);
  WCHAR buffer[8] = {u'x', u'x', u'x', u'x', 0};
  // Size 3 leaves no room for the terminator, so nothing is copied, but the length 3 is still
  // returned. Size 4 fits "abc" plus the terminator.
  QCOMPARE(table.GetStringBuffer(1, buffer, 3), 3);
  QCOMPARE(win32::toQString(buffer), QStringLiteral("xxxx"));  // untouched
  QCOMPARE(table.GetStringBuffer(1, buffer, 4), 3);
  QCOMPARE(win32::toQString(buffer), QStringLiteral("abc"));
}

void TestStringTable::helpFileFound() {
  writeFile("de-DE", "Help", "CameraOverview.html", "<html/>");
  win32::setPreferredUILanguagesOverride({"fr-FR", "de-DE"});
  WCHAR path[MAX_PATH] = {}, folder[MAX_PATH] = {}, language[MAX_PATH] = {};
  // Languages are tried in order. Only de-DE/Help has the file, so fr-FR is skipped and all three
  // outputs describe de-DE.
  CStringTable().FindHelpFile(u"CameraOverview.html", path, nullptr, folder, language);
  const QString expectedFolder = m_dir->path() + QStringLiteral("/de-DE/Help/");
  QCOMPARE(win32::toQString(folder), expectedFolder);
  QCOMPARE(win32::toQString(path), expectedFolder + QStringLiteral("CameraOverview.html"));
  QCOMPARE(win32::toQString(language), QStringLiteral("de-DE"));
}

void TestStringTable::helpFileMissingLeavesLastFolder() {
  win32::setPreferredUILanguagesOverride({"fr-FR"});
  WCHAR path[MAX_PATH] = {}, folder[MAX_PATH] = {}, language[MAX_PATH] = {};
  CStringTable().FindHelpFile(u"CameraOverview.html", path, nullptr, folder, language);
  // When no language has the file, folder keeps the last folder tried, the en-US one that is
  // appended last. path and language stay empty.
  QCOMPARE(win32::toQString(folder), m_dir->path() + QStringLiteral("/en-US/Help/"));
  QCOMPARE(path[0], u'\0');
  QCOMPARE(language[0], u'\0');
}

void TestStringTable::processWideTable() {
  // Before any load, the process-wide lookup returns an empty string rather than failing.
  QVERIFY(GetStringById(20).isEmpty());
  writeFile("en-US", "UI", "Camera.xml", "<Kestrum><String Value=\"20\" Title=\"One\"/></Kestrum>");
  QVERIFY(LoadStringTable(u"Camera.xml", nullptr));
  QCOMPARE(GetStringById(20), QStringLiteral("One"));
  // A second load keeps the first table and does not read the file again.
  writeFile("en-US", "UI", "Camera.xml", "<Kestrum><String Value=\"20\" Title=\"Two\"/></Kestrum>");
  QVERIFY(LoadStringTable(u"Camera.xml", nullptr));
  QCOMPARE(GetStringById(20), QStringLiteral("One"));
  FreeStringTable();
  QVERIFY(GetStringById(20).isEmpty());
  FreeStringTable();  // harmless when nothing is loaded
}

void TestStringTable::lcidTable_data() {
  QTest::addColumn<int>("lcid");
  QTest::addColumn<QString>("name");
  // The first and last rows check that both ends of the LCID table are reachable.
  QTest::newRow("first row") << 0x0436 << "af-ZA";
  QTest::newRow("last row") << 0x0435 << "zu-ZA";
  QTest::newRow("en-US") << 0x0409 << "en-US";
  QTest::newRow("kh-KH spelling") << 0x0453 << "kh-KH";
  QTest::newRow("tr-IN spelling") << 0x0820 << "tr-IN";
  QTest::newRow("traditional sort") << 0x040A << "es-ES_tradnl";
  QTest::newRow("three-part name") << 0x085F << "tmz-Latn-DZ";
  QTest::newRow("unknown") << 0x0000 << "";
  // Both 0 and -1 give an empty name.
  QTest::newRow("negative") << -1 << "";
}

void TestStringTable::lcidTable() {
  QFETCH(int, lcid);
  QFETCH(QString, name);
  QCOMPARE(win32::toQString(LcidToLocaleName(lcid)), name);
}

void TestStringTable::installedEnglishTableHasEveryId() {
  // With the override cleared, the real program folder is used, so this test reads the installed
  // en-US file.
  win32::setProgramPathOverride(QString());  // the real program folder
  CStringTable table;
  table.LoadStringFile(u"Camera.xml", nullptr);
  for (int id : {4, 5, 6, 7, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 88, 89, 90, 91, 92})
    QVERIFY2(!table.GetString(id).isEmpty(), qPrintable(QString::number(id)));
  QCOMPARE(table.GetString(20), QStringLiteral("ZeloCamera"));
  // Ids 15 and 22 carry %1 and %3 placeholders for later substitution.
  QVERIFY(table.GetString(15).contains(QLatin1String("%1")));
  QVERIFY(table.GetString(22).contains(QLatin1String("%3")));
}

QTEST_GUILESS_MAIN(TestStringTable)
#include "test_string_table.moc"
