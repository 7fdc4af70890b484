// The file-backed registry and the registrar: round trips, views, scripts,
// damaged files, concurrent writers in several processes, crash safety.
#include <objbase.h>

#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "event_wait.h"
#include "win32/processend.h"

namespace {

// Tests the registry that serves the Win32 registry calls from a JSON file at registryPath(), and
// the script registrar that writes into it. The same executable is both the test runner and its
// child processes: main checks kWriterEnv, and when it is set, runWriter runs the mode named by
// the first argument instead of the tests. init removes the file's directory and points the
// registry at the path before each test, so each test starts with no registry file and with
// HKEY_CLASSES_ROOT not overridden. Tests that call setRegistryFilePath again do so to load the
// file afresh. kWriterEnv also carries a child writer's index.
const char kWriterEnv[] = "ZELO_TEST_REGISTRY_WRITER";

// Every process, parent and children alike, derives the same path from the temp directory, which
// is how the writers share one file with the test.
QString registryPath() { return QDir::tempPath() + QStringLiteral("/reg-test/registry.json"); }

// Creates the key, including any missing parents, and sets one REG_SZ value. An empty name passes
// null, which sets the key's default value. A failing QCOMPARE records the failure and returns
// from this helper only, so the caller carries on.
void writeString(HKEY root, const QString& subKey, const QString& name, const QString& text) {
  HKEY key = nullptr;
  QCOMPARE(RegCreateKeyExW(root, win32::wptr(subKey), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
           LONG(ERROR_SUCCESS));
  // The size counts the terminating null in UTF-16 bytes: "abcdef" gives (6 + 1) * 2 = 14, which
  // queryBufferSizes expects back.
  QCOMPARE(RegSetValueExW(key, name.isEmpty() ? nullptr : win32::wptr(name), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.utf16()),
                          static_cast<DWORD>((text.size() + 1) * 2)),
           LONG(ERROR_SUCCESS));
  RegCloseKey(key);
}

// Opens for reading and closes the handle at once, so the check leaves no handle open.
bool keyExists(HKEY root, const QString& subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, win32::wptr(subKey), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Said by the end handler of the child below once it has run.
const char kEndHandlerRan[] = "end handler ran";

// Child process: reads the registry on another thread (each read calls
// into Qt) while the process ends by the process's end road, as the
// program does when its display goes away or a signal ends it. The end
// handler, registered before the registry was first used, gives the
// reader time to read on: a plain exit() would by then have destroyed
// the statics of Qt and the stand-ins that the reader uses.
int endWhileReading() {
  // Registered before setRegistryFilePath and before the reader's first call, so it runs while the
  // registry and Qt are still whole. The 300 ms sleep keeps the process alive while the reader
  // goes on, and the stderr line is what readerOutlivesTheRegistryAtExit looks for.
  win32::atProcessEnd([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::fprintf(stderr, "%s\n", kEndHandlerRan);
  });
  com::setRegistryFilePath(registryPath());
  // Static, so the detached thread can use it without a capture. The main thread waits for ten
  // reads so the reader is surely inside its loop when the process ends.
  static std::atomic<int> reads{0};
  // Detached and endless: only the end of the process stops it, and that ending is what the test
  // exercises.
  std::thread([] {
    for (;;) {
      // The parent writes this key before starting the child. The result is ignored; each call
      // only has to read the registry.
      keyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Before"));
      ++reads;
    }
  }).detach();
  while (reads < 10) std::this_thread::yield();
  // Ends by the process end road instead of returning from main, so the end handler runs while the
  // reader is still reading.
  win32::endProcess(0);
}

// Child process: writes `count` values named after its index.
int runWriter(const QString& mode) {
  // This child sets the file path itself, after registering its end handler, so it branches off
  // before the path is set below.
  if (mode == QLatin1String("end-while-reading")) return endWhileReading();
  com::setRegistryFilePath(registryPath());
  // Gives zero when the variable holds no number; startWriter always sets it.
  const int index = qEnvironmentVariableIntValue(kWriterEnv);
  // Endlessly overwrites 50 names in turn with 4000-character values, so the file is rewritten
  // again and again and a kill from the parent is likely to land during a save.
  if (mode == QLatin1String("forever")) {
    const QString big(4000, QLatin1Char('x'));
    for (int i = 0;; ++i)
      writeString(HKEY_CURRENT_USER, QStringLiteral("Software\\Crash"),
                  QStringLiteral("v%1").arg(i % 50), big);
  }
  // Any mode other than the two above writes 25 values named w<index>_<i>, for example w2_0 to
  // w2_24 for index 2. No two writers share a name, so a name missing afterwards means a lost
  // update.
  for (int i = 0; i < 25; ++i)
    writeString(HKEY_CURRENT_USER, QStringLiteral("Software\\Writers"),
                QStringLiteral("w%1_%2").arg(index).arg(i), QStringLiteral("x"));
  return 0;
}

// Starts this same executable with the writer index in the environment and the mode as its only
// argument. The process is not waited for, and the caller deletes the returned QProcess.
QProcess* startWriter(int index, const QString& mode) {
  auto* p = new QProcess;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kWriterEnv), QString::number(index));
  p->setProcessEnvironment(env);
  p->start(QCoreApplication::applicationFilePath(), {mode});
  return p;
}

// Exercises these registrar forms: a key with a default string, NoRemove and ForceRemove keys, a
// quoted key name, a key with no value, the %MODULE% replacement and a DWORD set with val.
const char kClassScript[] = R"(
HKCR
{
  Camvale.OrvPlugIn.1 = s 'OrvPlugIn Class'
  {
    CLSID = s '{C18C74E8-5648-4172-B03C-744D111B2D25}'
  }
  NoRemove CLSID
  {
    ForceRemove {C18C74E8-5648-4172-B03C-744D111B2D25} = s 'OrvPlugIn Class'
    {
      ProgID = s 'Camvale.OrvPlugIn.1'
      ForceRemove 'Programmable'
      LocalServer32 = s '%MODULE%'
      'TypeLib' = s '{1BE0DCA8-4367-4e51-AFDB-B00A3C878F4D}'
      val Flags = d 0x10
    }
  }
}
)";

}  // namespace

// Each private slot is a QtTest case, and init runs before each one.
class TestComRegistry : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void valueRoundTrip();
  void queryBufferSizes();
  void keysAreCaseInsensitive();
  void deleteKeyRefusesSubkeys();
  void classesRootMergesUserFirst();
  void perUserOverride();
  void invalidHandles();
  void registrarWritesAndRemoves();
  void registrarForceRemoveAndDelete();
  void registrarSyntaxErrorChangesNothing_data();
  void registrarSyntaxErrorChangesNothing();
  void damagedFileIsIgnored_data();
  void damagedFileIsIgnored();
  void concurrentWritersInSeveralProcesses();
  void killedWriterLeavesAWholeFile();
  void readerOutlivesTheRegistryAtExit();
};

void TestComRegistry::init() {
  // Removing the directory also removes a registry.json.bad left by damagedFileIsIgnored.
  QDir(QFileInfo(registryPath()).absolutePath()).removeRecursively();
  com::setRegistryFilePath(registryPath());
  // Undoes the HKEY_CLASSES_ROOT override that perUserOverride sets, in case that test failed
  // before its own reset.
  RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
}

// Writes a string with a non-ASCII letter, a DWORD and a binary blob, loads the file afresh and
// reads all three back.
void TestComRegistry::valueRoundTrip() {
  writeString(HKEY_LOCAL_MACHINE, "Software\\Zelo\\Test", "Name", "value ü");
  HKEY key = nullptr;
  QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Zelo\\Test", 0, KEY_ALL_ACCESS, &key),
           LONG(ERROR_SUCCESS));
  const DWORD number = 0x12345678;
  QCOMPARE(RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
           LONG(ERROR_SUCCESS));
  const BYTE blob[3] = {0, 1, 255};
  QCOMPARE(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, 3), LONG(ERROR_SUCCESS));
  RegCloseKey(key);
  // A fresh load from the file sees the same.
  com::setRegistryFilePath(registryPath());
  QCOMPARE(com::registryString(HKEY_LOCAL_MACHINE, "Software\\Zelo\\Test", "Name"),
           QString("value ü"));
  QVERIFY(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Zelo\\Test", 0, KEY_READ, &key) ==
          ERROR_SUCCESS);
  DWORD type = 0, read = 0, size = 4;
  // Asked for as "number" though written as "Number", so value names match without regard to case.
  QCOMPARE(RegQueryValueExW(key, u"number", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size),
           LONG(ERROR_SUCCESS));
  QCOMPARE(type, DWORD(REG_DWORD));
  QCOMPARE(read, number);
  BYTE back[3] = {};
  size = 3;
  QCOMPARE(RegQueryValueExW(key, u"Blob", nullptr, &type, back, &size), LONG(ERROR_SUCCESS));
  QCOMPARE(QByteArray(reinterpret_cast<char*>(back), 3),
           QByteArray(reinterpret_cast<const char*>(blob), 3));
  // After the delete, both a query and a second delete give ERROR_FILE_NOT_FOUND.
  QCOMPARE(RegDeleteValueW(key, u"Blob"), LONG(ERROR_SUCCESS));
  QCOMPARE(RegQueryValueExW(key, u"Blob", nullptr, &type, back, &size), LONG(ERROR_FILE_NOT_FOUND));
  QCOMPARE(RegDeleteValueW(key, u"Blob"), LONG(ERROR_FILE_NOT_FOUND));
  RegCloseKey(key);
}

void TestComRegistry::queryBufferSizes() {
  writeString(HKEY_CURRENT_USER, "Software\\Zelo", QString(), "abcdef");
  HKEY key = nullptr;
  QVERIFY(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zelo", 0, KEY_READ, &key) == ERROR_SUCCESS);
  DWORD size = 0;
  // A null data pointer with a size pointer asks only for the size: "abcdef" plus its null is 7
  // UTF-16 units, 14 bytes.
  QCOMPARE(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), LONG(ERROR_SUCCESS));
  QCOMPARE(size, DWORD(14));
  BYTE small[4];
  size = 4;
  // A buffer that is too small fails with ERROR_MORE_DATA and still reports the full 14 bytes.
  QCOMPARE(RegQueryValueExW(key, nullptr, nullptr, nullptr, small, &size), LONG(ERROR_MORE_DATA));
  QCOMPARE(size, DWORD(14));
  // A data buffer without a size pointer is refused.
  QCOMPARE(RegQueryValueExW(key, nullptr, nullptr, nullptr, small, nullptr),
           LONG(ERROR_INVALID_PARAMETER));
  RegCloseKey(key);
}

// Lookups ignore case, but enumeration returns the name in the case it was created with. Each test
// starts empty, so Software holds only MixedCase and index 1 is past the end.
void TestComRegistry::keysAreCaseInsensitive() {
  writeString(HKEY_LOCAL_MACHINE, "Software\\MixedCase", "V", "1");
  QVERIFY(keyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\mixedcase"));
  HKEY key = nullptr;
  RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software", 0, KEY_READ, &key);
  WCHAR name[32];
  DWORD size = 32;
  QCOMPARE(RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
           LONG(ERROR_SUCCESS));
  QCOMPARE(win32::toQString(name), QString("MixedCase"));  // as created
  size = 32;
  QCOMPARE(RegEnumKeyExW(key, 1, name, &size, nullptr, nullptr, nullptr, nullptr),
           LONG(ERROR_NO_MORE_ITEMS));
  RegCloseKey(key);
}

void TestComRegistry::deleteKeyRefusesSubkeys() {
  writeString(HKEY_CURRENT_USER, "Software\\A\\B", "V", "1");
  // RegDeleteKeyW refuses a key that still has subkeys, while RegDeleteTreeW below removes the key
  // and everything under it.
  QCOMPARE(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\A"), LONG(ERROR_ACCESS_DENIED));
  QCOMPARE(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\A\\B"), LONG(ERROR_SUCCESS));
  QCOMPARE(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\A\\B"), LONG(ERROR_FILE_NOT_FOUND));
  writeString(HKEY_CURRENT_USER, "Software\\A\\B\\C", "V", "1");
  QCOMPARE(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\A"), LONG(ERROR_SUCCESS));
  QVERIFY(!keyExists(HKEY_CURRENT_USER, "Software\\A"));
}

// HKEY_CLASSES_ROOT reads the user's Software\\Classes before the machine's, so the user's default
// value hides the machine's once both exist.
void TestComRegistry::classesRootMergesUserFirst() {
  writeString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Thing", QString(), "machine");
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, "Thing", QString()), QString("machine"));
  writeString(HKEY_CURRENT_USER, "Software\\Classes\\Thing", QString(), "user");
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, "Thing", QString()), QString("user"));
  // New keys through the merged view go to the machine's classes.
  writeString(HKEY_CLASSES_ROOT, "Other", QString(), "x");
  // A key created through HKEY_CLASSES_ROOT that exists on neither side is placed under the
  // machine's classes.
  QVERIFY(keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\Other"));
  QVERIFY(!keyExists(HKEY_CURRENT_USER, "Software\\Classes\\Other"));
}

void TestComRegistry::perUserOverride() {
  HKEY userClasses = nullptr;
  QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &userClasses, nullptr),
           LONG(ERROR_SUCCESS));
  // While the override is set, writes through HKEY_CLASSES_ROOT go to the user's classes key. The
  // override keeps working after the handle passed to it is closed.
  QCOMPARE(RegOverridePredefKey(HKEY_CLASSES_ROOT, userClasses), LONG(ERROR_SUCCESS));
  RegCloseKey(userClasses);
  writeString(HKEY_CLASSES_ROOT, "PerUser", QString(), "x");
  QCOMPARE(RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr), LONG(ERROR_SUCCESS));
  QVERIFY(keyExists(HKEY_CURRENT_USER, "Software\\Classes\\PerUser"));
  QVERIFY(!keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\PerUser"));
  // After the reset, the merged view still finds the key, now through the user side.
  QVERIFY(keyExists(HKEY_CLASSES_ROOT, "PerUser"));
}

void TestComRegistry::invalidHandles() {
  HKEY key = nullptr;
  QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Missing", 0, KEY_READ, &key),
           LONG(ERROR_FILE_NOT_FOUND));
  // A failed open leaves the out handle null.
  QVERIFY(key == nullptr);
  QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, nullptr),
           LONG(ERROR_INVALID_PARAMETER));
  // A made-up handle value that was never handed out; close and set both reject it.
  auto bogus = reinterpret_cast<HKEY>(static_cast<quintptr>(0x1234));
  QCOMPARE(RegCloseKey(bogus), LONG(ERROR_INVALID_HANDLE));
  QCOMPARE(RegSetValueExW(bogus, nullptr, 0, REG_SZ, nullptr, 0), LONG(ERROR_INVALID_HANDLE));
  writeString(HKEY_CURRENT_USER, "Software\\Gone", "V", "1");
  RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Gone", 0, KEY_ALL_ACCESS, &key);
  RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Gone");
  const DWORD v = 1;
  // The handle stays open after its key is deleted, but writing through it gives
  // ERROR_KEY_DELETED. It can be closed once, and a second close is an invalid handle.
  QCOMPARE(RegSetValueExW(key, u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
           LONG(ERROR_KEY_DELETED));
  QCOMPARE(RegCloseKey(key), LONG(ERROR_SUCCESS));
  QCOMPARE(RegCloseKey(key), LONG(ERROR_INVALID_HANDLE));
}

void TestComRegistry::registrarWritesAndRemoves() {
  // An entry the script does not name, which must survive unregistration, because CLSID is
  // NoRemove and only the script's own class key under it goes.
  writeString(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}", QString(),
              "someone else");
  com::Registrar registrar;
  // Replaces %MODULE% in the script, as the LocalServer32 check shows.
  registrar.addReplacement("MODULE", "/opt/zelo/ZeloCamera");
  QCOMPARE(registrar.registerScript(QString::fromLatin1(kClassScript)), S_OK);
  const QString key = "CLSID\\{C18C74E8-5648-4172-B03C-744D111B2D25}";
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, key, QString()), QString("OrvPlugIn Class"));
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, key + "\\LocalServer32", QString()),
           QString("/opt/zelo/ZeloCamera"));
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, key + "\\TypeLib", QString()),
           QString("{1BE0DCA8-4367-4e51-AFDB-B00A3C878F4D}"));
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, "Camvale.OrvPlugIn.1\\CLSID", QString()),
           QString("{C18C74E8-5648-4172-B03C-744D111B2D25}"));
  // 'Programmable' has no value in the script, yet it is created as an empty key.
  QVERIFY(keyExists(HKEY_CLASSES_ROOT, key + "\\Programmable"));
  HKEY k = nullptr;
  RegOpenKeyExW(HKEY_CLASSES_ROOT, win32::wptr(key), 0, KEY_READ, &k);
  DWORD flags = 0, size = 4, type = 0;
  // The val line sets a REG_DWORD value named Flags on the class key itself, not a subkey.
  QCOMPARE(RegQueryValueExW(k, u"Flags", nullptr, &type, reinterpret_cast<BYTE*>(&flags), &size),
           LONG(ERROR_SUCCESS));
  QCOMPARE(flags, DWORD(0x10));
  RegCloseKey(k);

  // Unregistering removes every key the script names except NoRemove ones, so the ProgID key and
  // the class key go while CLSID and the other class under it stay.
  QCOMPARE(registrar.unregisterScript(QString::fromLatin1(kClassScript)), S_OK);
  QVERIFY(!keyExists(HKEY_CLASSES_ROOT, key));
  QVERIFY(!keyExists(HKEY_CLASSES_ROOT, "Camvale.OrvPlugIn.1"));
  QVERIFY(keyExists(HKEY_CLASSES_ROOT, "CLSID"));  // NoRemove
  QVERIFY(keyExists(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}"));
  // Unregistering again finds nothing to do and still succeeds.
  QCOMPARE(registrar.unregisterScript(QString::fromLatin1(kClassScript)), S_OK);
}

void TestComRegistry::registrarForceRemoveAndDelete() {
  // Stale\\Deep must go through ForceRemove, and Obsolete\\Sub through Delete, because both keys
  // have subkeys.
  writeString(HKEY_CURRENT_USER, "Software\\Filter\\Stale\\Deep", "Old", "1");
  writeString(HKEY_CURRENT_USER, "Software\\Obsolete\\Sub", "Old", "1");
  com::Registrar registrar;
  QCOMPARE(registrar.registerScript(
               "HKCU { NoRemove Software { ForceRemove Filter { val Kept = s 'new' } "
               "Delete Obsolete } }"),
           S_OK);
  // ForceRemove deletes the existing Filter key with all its subkeys before recreating it with
  // only Kept. Delete removes Obsolete and its subtree during registration.
  QVERIFY(!keyExists(HKEY_CURRENT_USER, "Software\\Filter\\Stale"));
  QCOMPARE(com::registryString(HKEY_CURRENT_USER, "Software\\Filter", "Kept"), QString("new"));
  QVERIFY(!keyExists(HKEY_CURRENT_USER, "Software\\Obsolete"));
  // Quoted text with a doubled quote and a percent sign.
  QCOMPARE(registrar.registerScript("HKCU { 'It''s' = s '100%% sure' }"), S_OK);
  QCOMPARE(com::registryString(HKEY_CURRENT_USER, "It's", QString()), QString("100% sure"));
}

void TestComRegistry::registrarSyntaxErrorChangesNothing_data() {
  QTest::addColumn<QString>("script");
  // Each row fails a different check. The last one fails only after a complete first part, so even
  // a valid leading part must not be written.
  QTest::newRow("unknown root") << "HKXX { A = s 'x' }";
  QTest::newRow("missing brace") << "HKCU { A = s 'x' ";
  QTest::newRow("unterminated quote") << "HKCU { A = s 'x }";
  QTest::newRow("unknown type") << "HKCU { A = q 'x' }";
  QTest::newRow("bad number") << "HKCU { A { val N = d 'ten' } }";
  QTest::newRow("unknown replacement") << "HKCU { A = s '%NOPE%' }";
  QTest::newRow("val outside key") << "HKCU { val N = s 'x' }";
  QTest::newRow("error after good part") << "HKCU { A = s 'x' } HKCU { B = }";
}

void TestComRegistry::registrarSyntaxErrorChangesNothing() {
  QFETCH(QString, script);
  com::Registrar registrar;
  // The registrar warns with a message beginning with its line position. QtTest also fails the
  // case if no such warning arrives.
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^registrar: line"));
  QCOMPARE(registrar.registerScript(script), DISP_E_EXCEPTION);
  QVERIFY(!registrar.lastError().isEmpty());
  QVERIFY(!keyExists(HKEY_CURRENT_USER, "A"));
  // init removed the file, so its absence shows that nothing at all was saved.
  QVERIFY(!QFile::exists(registryPath()));
}

void TestComRegistry::damagedFileIsIgnored_data() {
  QTest::addColumn<QByteArray>("content");
  // Rows the loader must refuse: JSON cut off in the middle of a key, valid JSON without the
  // format marker, bytes that are not JSON, and the right marker with a number where key contents
  // belong.
  QTest::newRow("truncated") << QByteArray(
      "{\"format\":\"zelo-registry\",\"version\":1,\"HKEY_LOC");
  QTest::newRow("not ours") << QByteArray("{\"some\":\"other file\"}");
  // The explicit length of 11 keeps the leading null byte, which a plain C string would cut off.
  QTest::newRow("binary") << QByteArray("\x00\xff\x13\x37garbage", 11);
  QTest::newRow("wrong shape") << QByteArray(
      "{\"format\":\"zelo-registry\",\"version\":1,"
      "\"HKEY_LOCAL_MACHINE\":{\"name\":5}}");
}

// A damaged file is reported, treated as empty and kept as registry.json.bad with its bytes
// unchanged. The next write then starts a fresh file that reads back.
void TestComRegistry::damagedFileIsIgnored() {
  QFETCH(QByteArray, content);
  QDir().mkpath(QFileInfo(registryPath()).absolutePath());
  QFile file(registryPath());
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
  file.close();
  com::setRegistryFilePath(registryPath());
  // The ignore is set after setRegistryFilePath, so the file is read, and the warning given, only
  // on first access.
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^registry: .* (damaged|not a registry)"));
  QVERIFY(!keyExists(HKEY_LOCAL_MACHINE, "Software"));
  writeString(HKEY_LOCAL_MACHINE, "Software\\Fresh", "V", "1");
  QCOMPARE(com::registryString(HKEY_LOCAL_MACHINE, "Software\\Fresh", "V"), QString("1"));
  QFile bad(registryPath() + ".bad");
  QVERIFY(bad.open(QIODevice::ReadOnly));
  QCOMPARE(bad.readAll(), content);  // kept for inspection
}

// Four children write 25 values each to one key at the same time, and all 100 names must be
// present afterwards. The parent first touches the registry only after every writer has ended, so
// it reads their combined result.
void TestComRegistry::concurrentWritersInSeveralProcesses() {
  QList<QProcess*> writers;
  for (int i = 0; i < 4; ++i) writers.append(startWriter(i, "batch"));
  for (QProcess* p : writers) {
    // Up to 60 s per child leaves room for slow machines.
    QVERIFY(p->waitForFinished(60000));
    QCOMPARE(p->exitCode(), 0);
    delete p;
  }
  HKEY key = nullptr;
  QCOMPARE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Writers", 0, KEY_READ, &key),
           LONG(ERROR_SUCCESS));
  for (int w = 0; w < 4; ++w) {
    for (int i = 0; i < 25; ++i) {
      const QString name = QStringLiteral("w%1_%2").arg(w).arg(i);
      // Null type, data and size pointers ask only whether the value exists.
      QVERIFY2(RegQueryValueExW(key, win32::wptr(name), nullptr, nullptr, nullptr, nullptr) ==
                   ERROR_SUCCESS,
               qPrintable(name));
    }
  }
  RegCloseKey(key);
}

// SIGKILL runs no handlers, so the file must already be whole at any moment: it must still parse
// as JSON and still hold the value written before the child started.
void TestComRegistry::killedWriterLeavesAWholeFile() {
  writeString(HKEY_LOCAL_MACHINE, "Software\\Before", "V", "kept");
  QProcess* writer = startWriter(0, "forever");
  QVERIFY(writer->waitForStarted());
  // Waits until the child's writes are visible to the parent before killing it.
  QTRY_VERIFY_WITH_TIMEOUT(keyExists(HKEY_CURRENT_USER, "Software\\Crash"),
                           testsupport::kEventWaitMs);
  // Lets the child write for another 150 ms so the kill falls among its saves.
  QTest::qWait(150);
  ::kill(static_cast<pid_t>(writer->processId()), SIGKILL);
  writer->waitForFinished();
  delete writer;
  QFile file(registryPath());
  QVERIFY(file.open(QIODevice::ReadOnly));
  QJsonParseError error;
  QJsonDocument::fromJson(file.readAll(), &error);
  QCOMPARE(error.error, QJsonParseError::NoError);
  // Loads afresh so the check reads what the file holds now.
  com::setRegistryFilePath(registryPath());
  QCOMPARE(com::registryString(HKEY_LOCAL_MACHINE, "Software\\Before", "V"), QString("kept"));
}

// A thread that still reads the registry while the process ends by its
// end road reads a registry, and a Qt, that are still whole: the end
// handlers run and the process ends cleanly. Ended by exit() instead, the
// child crashed in the reader nearly every time on two cores.
void TestComRegistry::readerOutlivesTheRegistryAtExit() {
  // Gives the child an existing key to read in its loop.
  writeString(HKEY_LOCAL_MACHINE, "Software\\Before", "V", "kept");
  QProcess* child = startWriter(0, "end-while-reading");
  // Finishing within the wait also shows that the end handler's sleep did not hang the exit.
  QVERIFY(child->waitForFinished(testsupport::kEventWaitMs));
  const QByteArray said = child->readAllStandardError();
  QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0, said.constData());
  QVERIFY2(said.contains(kEndHandlerRan), said.constData());
  // An AddressSanitizer report on stderr would mean the reader touched freed memory, even with a
  // clean exit code.
  QVERIFY2(!said.contains("AddressSanitizer"), said.constData());
  delete child;
}

int main(int argc, char** argv) {
  // Created in both roles, since the child modes call into Qt as well.
  QCoreApplication app(argc, argv);
  // value(1) is empty when no mode is given, and runWriter then runs a batch writer.
  if (qEnvironmentVariableIsSet(kWriterEnv)) return runWriter(app.arguments().value(1));
  TestComRegistry test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_com_registry.moc"
