/*
 * Exercises the Win32 layer that lets Windows-style calls run on this Unix system: last error,
 * wide strings, module loading and exports, program path, preferred UI languages, version, global
 * heap, file attributes, volumes, known folders, command lines, processes, the shell and the
 * clock. Each slot calls a Windows-named function or a win32:: helper and compares the result with
 * a known value. Several slots change process-wide settings through win32:: setters (program path,
 * language list, version, time source, built-in exports, shell dry run) and set them back at the
 * end, so later slots start from the defaults.
 */
#include "EnvironmentScope.h"
#include "event_wait.h"

#include <windows.h>

#include <QtTest>

#include <csignal>
#include <sys/stat.h>

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows that the slot
// of the same name fetches with QFETCH.
class TestWin32Core : public QObject {
  Q_OBJECT
 private slots:
  void lastErrorIsPerThread();
  void wideStringCopy();
  void loadLibraryMapsDllNames_data();
  void loadLibraryMapsDllNames();
  void loadLibraryFailures();
  void builtInExportsCanChange();
  void moduleFileNameTruncates();
  void preferredLanguagesFromEnvironment();
  void preferredLanguagesBufferProtocol();
  void mergedFallbacks_data();
  void mergedFallbacks();
  void versionQuery();
  void globalHeapRefusesForeignHandles();
  void hiddenAttributeRoundTrip();
  void volumeAndFreeSpace();
  void stripToRoot();
  void knownFolders();
  void commandLineSplitting_data();
  void commandLineSplitting();
  void processWaitAndHandles();
  void shellExecuteIsRecorded();
  void shellHandsOverToTheDesktop_data();
  void shellHandsOverToTheDesktop();
  void injectedClock();
  void privateTempFolderIsPrivate();
};

void TestWin32Core::lastErrorIsPerThread() {
  SetLastError(ERROR_ALREADY_EXISTS);
  // Starts at 1 rather than 0, so ERROR_SUCCESS afterwards proves the new thread really wrote it
  // and did not inherit ERROR_ALREADY_EXISTS.
  DWORD other = 1;
  QThread* t = QThread::create([&] { other = GetLastError(); });
  t->start();
  t->wait();
  delete t;
  QCOMPARE(other, ERROR_SUCCESS);
  QCOMPARE(GetLastError(), ERROR_ALREADY_EXISTS);
}

void TestWin32Core::wideStringCopy() {
  WCHAR buf[4];
  // Four units fit "abc" plus its terminator; with only three, wcopy reports failure and leaves an
  // empty string rather than a cut one.
  QVERIFY(win32::wcopy(buf, 4, QStringLiteral("abc")));
  QCOMPARE(win32::toQString(buf), QStringLiteral("abc"));
  QVERIFY(!win32::wcopy(buf, 3, QStringLiteral("abc")));
  QCOMPARE(buf[0], u'\0');
  QCOMPARE(win32::wcompareNoCase(u"ABC", u"abc"), 0);
}

void TestWin32Core::loadLibraryMapsDllNames_data() {
  QTest::addColumn<QString>("name");
  // ZELO_BIN_DIR names the folder holding the built libFakePlugIn.so, so the path rows point at
  // the real file.
  const QString bin = QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR"));
  // The rows differ in case, in slashes and in whether the .dll name or the .so file is given;
  // each must reach the same module.
  QTest::newRow("bare name") << "FakePlugIn.dll";
  QTest::newRow("other case") << "FAKEPLUGIN.DLL";
  QTest::newRow("absolute path") << bin + "/fakeplugin.dll";
  QTest::newRow("backslashes") << QString(bin + "/FakePlugIn.dll").replace('/', '\\');
  QTest::newRow("the .so itself") << bin + "/libFakePlugIn.so";
}

void TestWin32Core::loadLibraryMapsDllNames() {
  QFETCH(QString, name);
  HMODULE first = LoadLibraryW(win32::wptr(name));
  QVERIFY(first);
  // Two names of one file give one module.
  HMODULE second = LoadLibraryW(u"FakePlugIn.dll");
  QCOMPARE(second, first);
  typedef int (*AnswerFn)();
  auto answer = reinterpret_cast<AnswerFn>(GetProcAddress(first, "FakePluginAnswer"));
  QVERIFY(answer);
  QCOMPARE(answer(), 42);
  // MAKEINTRESOURCEA(2) passes a number instead of a name; the plugin's ordinal table maps 2 to
  // FakePluginOrdinalTwo, which returns 2.
  auto byOrdinal = reinterpret_cast<AnswerFn>(GetProcAddress(first, MAKEINTRESOURCEA(2)));
  QVERIFY(byOrdinal);
  QCOMPARE(byOrdinal(), 2);
  // Ordinal 7 is not in the table, so the lookup fails.
  QVERIFY(!GetProcAddress(first, MAKEINTRESOURCEA(7)));
  QVERIFY(!GetProcAddress(first, "Missing"));
  // Checked after the lookup by name, so the error comes from that call.
  QCOMPARE(GetLastError(), ERROR_PROC_NOT_FOUND);
  WCHAR path[MAX_PATH];
  QVERIFY(GetModuleFileNameW(first, path, MAX_PATH) > 0);
  // Whatever name was loaded, the reported file name is the .so file on disk.
  QVERIFY(win32::toQString(path).endsWith("/libFakePlugIn.so"));
  // Each LoadLibraryW counts as one reference: two frees succeed, and the third fails because the
  // module is already gone.
  QVERIFY(FreeLibrary(second));
  QVERIFY(FreeLibrary(first));
  QVERIFY(!FreeLibrary(first));
  QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
}

void TestWin32Core::loadLibraryFailures() {
  QVERIFY(!LoadLibraryW(nullptr));
  QVERIFY(!LoadLibraryW(u"NoSuchLibrary.dll"));
  QCOMPARE(GetLastError(), ERROR_MOD_NOT_FOUND);
  QVERIFY(!LoadLibraryW(u"/no/such/folder/FakePlugIn.dll"));
  QVERIFY(!GetProcAddress(nullptr, "x"));
  QVERIFY(!GetProcAddress(reinterpret_cast<HMODULE>(0x1234), "x"));
}

void TestWin32Core::builtInExportsCanChange() {
  // user32.dll loads even though no such file exists in the test folders.
  HMODULE user32 = LoadLibraryW(u"user32.dll");
  QVERIFY(user32);
  QVERIFY(!GetProcAddress(user32, "GetGestureInfo"));
  // Static so the local struct's static function can reach it without a capture.
  static int calls = 0;
  struct Fake {
    static int gesture() { return ++calls; }
  };
  win32::setFakeExport("user32.dll", "GetGestureInfo", reinterpret_cast<void*>(&Fake::gesture));
  // Asked for in lower case, so export names are matched without regard to case, as the module
  // name is in the removal below.
  auto fn = reinterpret_cast<int (*)()>(GetProcAddress(user32, "getgestureinfo"));
  QVERIFY(fn);
  QCOMPARE(fn(), 1);
  win32::removeFakeExport("USER32.DLL", "GetGestureInfo");
  QVERIFY(!GetProcAddress(user32, "GetGestureInfo"));
  HMODULE kernel32 = LoadLibraryW(u"KERNEL32.dll");
  QVERIFY(GetProcAddress(kernel32, "GetThreadPreferredUILanguages"));
  FreeLibrary(kernel32);
  FreeLibrary(user32);
  // System modules are always there, and a reset keeps their own exports.
  win32::resetFakeExports();
  // The bare name without .dll still finds the module, after both references were freed.
  HMODULE loaded = GetModuleHandleW(u"user32");
  QVERIFY(loaded);
  QVERIFY(GetProcAddress(loaded, "MonitorFromWindow"));
  QVERIFY(GetProcAddress(GetModuleHandleW(u"kernel32.dll"), "PowerCreateRequest"));
}

void TestWin32Core::moduleFileNameTruncates() {
  // With the override, the program's own file name (module handle null) is this 20-character path.
  win32::setProgramPathOverride("/opt/zelo/ZeloCamera");
  WCHAR path[MAX_PATH];
  QCOMPARE(GetModuleFileNameW(nullptr, path, MAX_PATH), DWORD(20));
  QCOMPARE(win32::toQString(path), QStringLiteral("/opt/zelo/ZeloCamera"));
  // A buffer of 5 holds "/opt" and its terminator; the call returns the buffer size 5 and sets
  // ERROR_INSUFFICIENT_BUFFER to report the cut.
  QCOMPARE(GetModuleFileNameW(nullptr, path, 5), DWORD(5));
  QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  QCOMPARE(win32::toQString(path), QStringLiteral("/opt"));
  // The folder keeps its trailing slash.
  QCOMPARE(win32::programFolder(), QStringLiteral("/opt/zelo/"));
  // An empty override falls back to the path given in ZELO_PROGRAM_PATH.
  win32::setProgramPathOverride(QString());
  QCOMPARE(win32::programPath(), QString::fromLocal8Bit(qgetenv("ZELO_PROGRAM_PATH")));
}

void TestWin32Core::preferredLanguagesFromEnvironment() {
  testsupport::EnvironmentScope environment;
  // LANGUAGE gives an ordered colon list; fr_CA becomes fr-CA.
  environment.set("LANGUAGE", "fr_CA:fr");
  // An empty LC_ALL and the "C" locale in LC_MESSAGES add nothing, so LANG is used next:
  // de_DE.UTF-8 becomes de-DE, the encoding dropped.
  environment.set("LC_ALL", "");
  environment.set("LC_MESSAGES", "C");
  environment.set("LANG", "de_DE.UTF-8");
  QCOMPARE(win32::preferredUILanguages(), (QStringList{"fr-CA", "fr", "de-DE"}));
  // An override replaces the environment's list entirely; an empty list clears it again.
  win32::setPreferredUILanguagesOverride({"ja-JP"});
  QCOMPARE(win32::preferredUILanguages(), QStringList{"ja-JP"});
  win32::setPreferredUILanguagesOverride({});
}

void TestWin32Core::mergedFallbacks_data() {
  QTest::addColumn<QString>("lang");
  QTest::addColumn<QStringList>("merged");
  // Each row gives LANG and the expected merged list: a language that is its family's display
  // language stands alone (fr-FR, pt-BR), and one with no display language (ga-IE) has nothing
  // added.
  QTest::newRow("region of a family") << "de_AT.UTF-8" << QStringList{"de-AT", "de-DE"};
  QTest::newRow("display language itself") << "fr_FR.UTF-8" << QStringList{"fr-FR"};
  QTest::newRow("bare language") << "ja" << QStringList{"ja", "ja-JP"};
  QTest::newRow("Canadian French") << "fr_CA.UTF-8" << QStringList{"fr-CA", "fr-FR"};
  // The @latin modifier selects the Latin script, which is itself the display form, so no second
  // entry follows.
  QTest::newRow("Serbian in Latin") << "sr_RS.UTF-8@latin" << QStringList{"sr-Latn-RS"};
  QTest::newRow("Serbian in Cyrillic") << "sr_RS.UTF-8" << QStringList{"sr-RS", "sr-Latn-RS"};
  QTest::newRow("Hong Kong Chinese") << "zh_HK.UTF-8" << QStringList{"zh-HK", "zh-TW"};
  QTest::newRow("Singapore Chinese") << "zh_SG.UTF-8" << QStringList{"zh-SG", "zh-CN"};
  QTest::newRow("Angolan Portuguese") << "pt_AO.UTF-8" << QStringList{"pt-AO", "pt-PT"};
  QTest::newRow("Brazilian Portuguese") << "pt_BR.UTF-8" << QStringList{"pt-BR"};
  QTest::newRow("Nynorsk") << "nn_NO.UTF-8" << QStringList{"nn-NO", "nb-NO"};
  QTest::newRow("British English") << "en_GB.UTF-8" << QStringList{"en-GB", "en-US"};
  QTest::newRow("no display language") << "ga_IE.UTF-8" << QStringList{"ga-IE"};
}

// With the merge flags, as the string table asks, each preferred language is
// followed by the display language of its family.
void TestWin32Core::mergedFallbacks() {
  QFETCH(QString, lang);
  QFETCH(QStringList, merged);
  testsupport::EnvironmentScope environment;
  // Unset, not emptied, so LANG alone decides the language.
  environment.unset("LANGUAGE");
  environment.unset("LC_ALL");
  environment.unset("LC_MESSAGES");
  environment.set("LANG", lang);
  const DWORD flags = MUI_LANGUAGE_NAME | MUI_MERGE_SYSTEM_FALLBACK | MUI_MERGE_USER_FALLBACK;
  ULONG count = 0, size = 0;
  // A null buffer asks only for the size in characters, which then sizes the real buffer.
  QVERIFY(GetThreadPreferredUILanguages(flags, &count, nullptr, &size));
  QVector<WCHAR> buffer(static_cast<int>(size));
  QVERIFY(GetThreadPreferredUILanguages(flags, &count, buffer.data(), &size));
  QStringList names;
  // The result is a list of null-terminated names ended by an empty name; each step skips a name
  // and its terminator.
  for (const WCHAR* name = buffer.constData(); *name; name += win32::wlen(name) + 1)
    names << win32::toQString(name);
  QCOMPARE(names, merged);
  QCOMPARE(count, ULONG(merged.size()));
}

void TestWin32Core::preferredLanguagesBufferProtocol() {
  win32::setPreferredUILanguagesOverride({"fr-CA", "fr-FR"});
  ULONG count = 0, size = 0;
  const DWORD flags = MUI_LANGUAGE_NAME;
  QVERIFY(GetThreadPreferredUILanguages(flags, &count, nullptr, &size));
  // Two names of five characters, each with its terminator, plus the final empty string: 6 + 6 + 1
  // = 13.
  QCOMPARE(size, ULONG(13));  // "fr-CA\0fr-FR\0\0"
  WCHAR small[4];
  ULONG smallSize = 4;
  // Four characters cannot hold 13, so the call fails rather than writing part of the list.
  QVERIFY(!GetThreadPreferredUILanguages(flags, &count, small, &smallSize));
  QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  QVector<WCHAR> buffer(size);
  QVERIFY(GetThreadPreferredUILanguages(flags, &count, buffer.data(), &size));
  QCOMPARE(count, ULONG(2));
  // The second name starts after "fr-CA" and its terminator, at offset 6.
  QCOMPARE(win32::toQString(buffer.data() + 6), QStringLiteral("fr-FR"));
  // Without MUI_LANGUAGE_NAME among the flags the call is refused.
  QVERIFY(!GetThreadPreferredUILanguages(0, &count, nullptr, &size));
  win32::setPreferredUILanguagesOverride({});
}

void TestWin32Core::versionQuery() {
  OSVERSIONINFOW info = {};
  // The zeroed structure leaves dwOSVersionInfoSize at 0, and the query requires it to be set.
  QVERIFY(!GetVersionExW(&info));  // size field not set
  info.dwOSVersionInfoSize = sizeof(info);
  QVERIFY(GetVersionExW(&info));
  // With nothing set, the reported version is 6.1.
  QCOMPARE(info.dwMajorVersion, DWORD(6));
  QCOMPARE(info.dwMinorVersion, DWORD(1));
  win32::setWindowsVersion(5, 1);
  QVERIFY(GetVersionExW(&info));
  QCOMPARE(info.dwMajorVersion, DWORD(5));
  win32::setVersionQueryFails(true);
  QVERIFY(!GetVersionExW(&info));
  win32::setVersionQueryFails(false);
  // Puts back 6.1 and a working query for later slots.
  win32::setWindowsVersion(6, 1);
}

void TestWin32Core::globalHeapRefusesForeignHandles() {
  // GHND asks for zeroed memory, so the last of the 16 bytes reads 0.
  HGLOBAL memory = GlobalAlloc(GHND, 16);
  QVERIFY(memory);
  QCOMPARE(GlobalSize(memory), SIZE_T(16));
  auto* bytes = static_cast<BYTE*>(GlobalLock(memory));
  QVERIFY(bytes);
  QCOMPARE(bytes[15], BYTE(0));
  // FALSE here means the lock count reached zero, not an error.
  QCOMPARE(GlobalUnlock(memory), FALSE);  // no lock left
  // GlobalFree returns null on success and gives the handle back when it cannot free it, as on the
  // second call.
  QCOMPARE(GlobalFree(memory), HGLOBAL(nullptr));
  QVERIFY(!GlobalLock(memory));
  QCOMPARE(GlobalFree(memory), memory);
  // A handle the heap never handed out has size 0.
  QCOMPARE(GlobalSize(reinterpret_cast<HGLOBAL>(0x77)), SIZE_T(0));
}

void TestWin32Core::hiddenAttributeRoundTrip() {
  QTemporaryDir dir;
  const QString path = dir.filePath("clip.mp4");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.close();
  const WCHAR* wpath = win32::wptr(path);
  QCOMPARE(GetFileAttributesW(wpath) & FILE_ATTRIBUTE_HIDDEN, 0u);
  QVERIFY(SetFileAttributesW(wpath, FILE_ATTRIBUTE_HIDDEN));
  QVERIFY(GetFileAttributesW(wpath) & FILE_ATTRIBUTE_HIDDEN);
  // Setting the hidden bit leaves the file at its own path.
  QVERIFY(QFileInfo::exists(path));  // never renamed
  QVERIFY(SetFileAttributesW(wpath, FILE_ATTRIBUTE_NORMAL));
  QCOMPARE(GetFileAttributesW(wpath) & FILE_ATTRIBUTE_HIDDEN, 0u);
  QVERIFY(GetFileAttributesW(win32::wptr(dir.path())) & FILE_ATTRIBUTE_DIRECTORY);
  // Missing files give INVALID_FILE_ATTRIBUTES, and setting attributes on them fails.
  QCOMPARE(GetFileAttributesW(u"/no/such/file"), INVALID_FILE_ATTRIBUTES);
  QVERIFY(!SetFileAttributesW(u"/no/such/file", FILE_ATTRIBUTE_HIDDEN));
  QVERIFY(DeleteFileW(wpath));
  // The second delete fails because the file is already gone.
  QVERIFY(!DeleteFileW(wpath));
}

void TestWin32Core::volumeAndFreeSpace() {
  const QString home = QDir::homePath();
  ULARGE_INTEGER available = {}, total = {}, free = {};
  QVERIFY(GetDiskFreeSpaceExW(win32::wptr(home), &available, &total, &free));
  // The three totals must nest: all bytes at least the free bytes, which are at least those this
  // user may use.
  QVERIFY(total.QuadPart >= free.QuadPart);
  QVERIFY(free.QuadPart >= available.QuadPart);
  // Only the available count is asked for here; a missing folder still fails.
  QVERIFY(!GetDiskFreeSpaceExW(u"/no/such/folder", &available, nullptr, nullptr));
  WCHAR fsName[16];
  QVERIFY(
      GetVolumeInformationW(win32::wptr(home), nullptr, 0, nullptr, nullptr, nullptr, fsName, 16));
  const QString name = win32::toQString(fsName);
  // The name is shown on failure, to tell which file system was reported.
  QVERIFY2(name == "NTFS" || name.contains("FAT"), qPrintable(name));
  // A two-character buffer cannot hold the file system name, so the call fails.
  QVERIFY(
      !GetVolumeInformationW(win32::wptr(home), nullptr, 0, nullptr, nullptr, nullptr, fsName, 2));
}

void TestWin32Core::stripToRoot() {
  QString home = QDir::homePath() + "/Pictures/a.jpg";
  QVector<WCHAR> buffer(MAX_PATH, 0);
  win32::wcopy(buffer.data(), MAX_PATH, home);
  // The buffer is cut down in place to the root of the path.
  QVERIFY(PathStripToRootW(buffer.data()));
  const QString root = win32::toQString(buffer.data());
  QVERIFY(home.startsWith(root));
  struct stat a {
  }, b{};
  // The same st_dev for the root and the home folder means the root lies on the home folder's file
  // system.
  QCOMPARE(stat(QFile::encodeName(root).constData(), &a), 0);
  QCOMPARE(stat(QFile::encodeName(QDir::homePath()).constData(), &b), 0);
  QCOMPARE(a.st_dev, b.st_dev);
  WCHAR relative[] = u"relative/path";
  // A relative path has no root, so nothing is stripped and the call fails.
  QVERIFY(!PathStripToRootW(relative));
}

void TestWin32Core::knownFolders() {
  WCHAR path[MAX_PATH];
  // CSIDL_FLAG_CREATE makes the call create the Pictures folder if it is missing, so it must exist
  // afterwards.
  QCOMPARE(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  QVERIFY(QFileInfo(win32::toQString(path)).isDir());
  // An unknown folder id fails and leaves an empty string in the buffer.
  QCOMPARE(SHGetFolderPathW(nullptr, 0x77, nullptr, 0, path), E_FAIL);
  QCOMPARE(path[0], u'\0');
  // A null buffer gives E_POINTER.
  QCOMPARE(SHGetFolderPathW(nullptr, CSIDL_MYMUSIC, nullptr, 0, nullptr), E_POINTER);
}

void TestWin32Core::commandLineSplitting_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QStringList>("words");
  QTest::newRow("plain") << "a b  c" << QStringList{"a", "b", "c"};
  QTest::newRow("quotes") << "a \"b c\" d" << QStringList{"a", "b c", "d"};
  // A backslash before a quote makes the quote literal instead of starting a quoted part.
  QTest::newRow("escaped quote") << "a \\\"b" << QStringList{"a", "\"b"};
  // Backslashes not followed by a quote stay as they are, and the space outside quotes still
  // splits "a b".
  QTest::newRow("backslashes kept")
      << "C:\\dir\\x.exe /select,C:\\a b" << QStringList{"C:\\dir\\x.exe", "/select,C:\\a", "b"};
  // A pair of quotes gives an empty word, while an empty line gives no words at all.
  QTest::newRow("empty quoted") << "a \"\"" << QStringList{"a", ""};
  QTest::newRow("empty") << "" << QStringList{};
}

void TestWin32Core::commandLineSplitting() {
  QFETCH(QString, line);
  QFETCH(QStringList, words);
  QCOMPARE(win32::splitCommandLine(line), words);
}

void TestWin32Core::processWaitAndHandles() {
  // CreateProcessW may change the command line buffer it is given, so the line lives in a writable
  // array.
  WCHAR line[] = u"sh -c \"exit 0\"";
  STARTUPINFOW startup = {};
  PROCESS_INFORMATION info = {};
  QVERIFY(CreateProcessW(u"/bin/sh", line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &info));
  QVERIFY(info.dwProcessId != 0);
  QCOMPARE(WaitForSingleObject(info.hProcess, 5000), WAIT_OBJECT_0);
  QVERIFY(CloseHandle(info.hThread));
  QVERIFY(CloseHandle(info.hProcess));
  // Closing an already closed handle fails, and waiting on it returns WAIT_FAILED instead of
  // blocking.
  QVERIFY(!CloseHandle(info.hProcess));
  QCOMPARE(WaitForSingleObject(info.hProcess, 0), WAIT_FAILED);

  WCHAR sleeper[] = u"sh -c \"exec sleep 5\"";
  QVERIFY(CreateProcessW(u"/bin/sh", sleeper, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &info));
  // The sleeper is still running after 20 ms, so the wait times out.
  QCOMPARE(WaitForSingleObject(info.hProcess, 20), WAIT_TIMEOUT);
  // Zero here means the wait for input idle ended without error or time-out.
  QCOMPARE(WaitForInputIdle(info.hProcess, 100), DWORD(0));
  // dwProcessId is the system process id, so the sleeper can be ended with a signal.
  kill(static_cast<pid_t>(info.dwProcessId), SIGKILL);
  QCOMPARE(WaitForSingleObject(info.hProcess, 5000), WAIT_OBJECT_0);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);

  QVERIFY(!CreateProcessW(u"/no/such/program", nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &info));
  // A program path that does not exist fails with ERROR_FILE_NOT_FOUND.
  QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);
}

void TestWin32Core::shellExecuteIsRecorded() {
  win32::clearShellExecuteLog();
  HINSTANCE r =
      ShellExecuteW(nullptr, u"open", u"explorer.exe", u" /select,/a.jpg", nullptr, SW_SHOWNORMAL);
  // ShellExecuteW values above 32 mean success, values of 32 or below an error.
  QVERIFY(reinterpret_cast<intptr_t>(r) > 32);
  QVERIFY(reinterpret_cast<intptr_t>(
              ShellExecuteW(nullptr, u"open", nullptr, nullptr, nullptr, 1)) <= 32);
  const auto log = win32::shellExecuteLog();
  // Both calls are logged, the failing one with no file too, and entries keep their order.
  QCOMPARE(log.size(), 2);
  QCOMPARE(log.first().file, QStringLiteral("explorer.exe"));
  // The parameters are logged as given, the leading space kept.
  QCOMPARE(log.first().parameters, QStringLiteral(" /select,/a.jpg"));
}

// What the desktop's handler (a stand-in xdg-open that writes down its
// arguments) is given: the folder itself, or the folder of the file that
// the Windows file manager was asked to select.
void TestWin32Core::shellHandsOverToTheDesktop_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("parameters");
  QTest::addColumn<QString>("opened");
  QTest::addColumn<QString>("selected");
  QTest::newRow("folder") << QStringLiteral("/tmp/pics") << QString() << QStringLiteral("/tmp/pics")
                          << QString();
  QTest::newRow("file selected in its folder")
      << QStringLiteral("explorer.exe")
      << QStringLiteral(" /select,\"\\tmp\\pics\\2026_01_02.jpg\"") << QStringLiteral("/tmp/pics")
      << QStringLiteral("/tmp/pics/2026_01_02.jpg");
  QTest::newRow("file manager on a folder")
      << QStringLiteral("EXPLORER.EXE") << QStringLiteral("\"\\tmp\\pics\"")
      << QStringLiteral("/tmp/pics") << QString();
}

void TestWin32Core::shellHandsOverToTheDesktop() {
  QFETCH(QString, file);
  QFETCH(QString, parameters);
  QFETCH(QString, opened);
  QFETCH(QString, selected);
  const win32::ShellTarget target = win32::shellTarget(file, parameters);
  QCOMPARE(target.open, opened);
  QCOMPARE(target.select, selected);

  QTemporaryDir bin;
  const QString record = bin.filePath(QStringLiteral("arguments"));
  QFile opener(bin.filePath(QStringLiteral("xdg-open")));
  QVERIFY(opener.open(QIODevice::WriteOnly));
  // Writes to a .part file and renames it, so the record appears only once complete and the wait
  // below never reads half a line.
  opener.write("#!/bin/sh\necho \"$@\" > " + QFile::encodeName(record) + ".part && mv " +
               QFile::encodeName(record) + ".part " + QFile::encodeName(record) + "\n");
  opener.close();
  // Without execute permission the handler could not be started from PATH.
  opener.setPermissions(opener.permissions() | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  // The temporary folder goes first in PATH so this xdg-open is found before any installed one.
  qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");  // no file manager to ask
  // Unset so ShellExecuteW really starts the handler; it is set back to 1 straight after the call.
  qunsetenv("ZELO_SHELL_DRY_RUN");
  const std::u16string wideFile = file.toStdU16String(),
                       wideParameters = parameters.toStdU16String();
  const HINSTANCE r =
      ShellExecuteW(nullptr, u"open", wideFile.c_str(),
                    parameters.isEmpty() ? nullptr : wideParameters.c_str(), nullptr, SW_SHOW);
  qputenv("ZELO_SHELL_DRY_RUN", "1");
  // PATH is restored before any check, so a failing check does not leave it changed.
  qputenv("PATH", path);
  QVERIFY(reinterpret_cast<intptr_t>(r) > 32);
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), testsupport::kEventWaitMs);
  QFile written(record);
  QVERIFY(written.open(QIODevice::ReadOnly));
  // Only the opened folder reaches the handler; the selected file is not among its arguments.
  QCOMPARE(QString::fromLocal8Bit(written.readAll()).trimmed(), opened);
}

void TestWin32Core::injectedClock() {
  // The injected source makes timeGetTime return a fixed value; nullptr brings back the real
  // clock.
  win32::setTimeSource([] { return DWORD(123456); });
  QCOMPARE(timeGetTime(), DWORD(123456));
  win32::setTimeSource(nullptr);
  const DWORD a = timeGetTime();
  Sleep(20);
  // After a 20 ms sleep, at least 15 ms must have passed, leaving room for coarse timers.
  QVERIFY(timeGetTime() - a >= 15);
}

void TestWin32Core::privateTempFolderIsPrivate() {
  const QString folder = win32::privateTempFolder();
  QVERIFY(!folder.isEmpty());
  QFileInfo info(folder);
  QVERIFY(info.isDir());
  // Neither the group nor others may read the folder, and others may not write to it.
  QCOMPARE(info.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
           QFile::Permissions());
  // A second call gives the same folder rather than making a new one.
  QCOMPARE(win32::privateTempFolder(), folder);
}

QTEST_GUILESS_MAIN(TestWin32Core)
#include "test_win32_core.moc"
