/*
 * Emulates Windows module loading on top of dlopen. The names kernel32 and user32 are built-in
 * modules with no library behind them, and GetProcAddress answers them from a table of fake
 * exports. Any other DLL name maps to lib<base>.so, found case-insensitively in its folder or in
 * the program's folder, and is opened with dlopen. Modules live in one locked table keyed by
 * canonical path or built-in name and are reference-counted. An HMODULE is the Module pointer
 * itself, checked against the table before use.
 */
#include "win32/module.h"

#include "win32/errors.h"
#include "win32/locale.h"
#include "win32/monitor.h"
#include "win32/power.h"
#include "win32/window.h"
#include "win32/wstring.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

#include <memory>

namespace {

struct Module {
  QString key;  // canonical .so path, or the lower-case built-in name
  void* dl = nullptr;
  bool builtIn = false;
  // LoadLibraryW adds one per call and FreeLibrary removes one.
  int refs = 0;
};

struct ModuleTable {
  QMutex lock;
  QHash<QString, Module*> byKey;                         // guarded by lock
  // Keyed by lower-case module base name, then by lower-case function name, so lookups ignore
  // case.
  QHash<QString, QHash<QByteArray, void*>> fakeExports;  // guarded by lock
  // Apart from lock, which is held while a library loads (seconds for a
  // large one): finding the program's folder never waits for a load.
  QMutex programPathLock;
  QString programPathOverride;    // guarded by programPathLock
  // Set back to false only by resetFakeExports.
  bool fakesInitialised = false;  // guarded by lock
};

// Never destroyed: the system modules stay pinned in it until the process
// ends, and modules may still be freed by other objects' destructors at exit.
ModuleTable& table() {
  static ModuleTable* t = new ModuleTable;
  return *t;
}

// The functions callers look up by name in the built-in modules.
void installDefaultFakes(ModuleTable& t) {
  if (t.fakesInitialised) return;
  t.fakesInitialised = true;
  auto publish = [&t](const char* module, const char* name, void* function) {
    t.fakeExports[QLatin1String(module)][QByteArray(name).toLower()] = function;
  };
  publish("kernel32", "GetThreadPreferredUILanguages",
          reinterpret_cast<void*>(&GetThreadPreferredUILanguages));
  publish("kernel32", "PowerCreateRequest", reinterpret_cast<void*>(&PowerCreateRequest));
  publish("kernel32", "PowerSetRequest", reinterpret_cast<void*>(&PowerSetRequest));
  publish("kernel32", "PowerClearRequest", reinterpret_cast<void*>(&PowerClearRequest));
  publish("user32", "MonitorFromWindow", reinterpret_cast<void*>(&MonitorFromWindow));
  publish("user32", "GetMonitorInfoW", reinterpret_cast<void*>(&GetMonitorInfoW));
  publish("user32", "AllowSetForegroundWindow", reinterpret_cast<void*>(&AllowSetForegroundWindow));
  publish("user32", "SwitchToThisWindow", reinterpret_cast<void*>(&SwitchToThisWindow));
}

bool isBuiltInName(const QString& base) {
  return base == QLatin1String("kernel32") || base == QLatin1String("user32");
}

// "C:\\dir\\Name.dll" -> {"C:/dir", "Name"}.
void splitDllPath(const QString& dllPath, QString* folder, QString* base) {
  QString path = dllPath;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  *folder = slash >= 0 ? path.left(slash) : QString();
  QString name = slash >= 0 ? path.mid(slash + 1) : path;
  // Only a trailing .dll, in any case, is removed; "Name.so" keeps its extension in base.
  if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) name.chop(4);
  *base = name;
}

Module* fromHandle(HMODULE h) { return reinterpret_cast<Module*>(h); }

bool isLiveModule(ModuleTable& t, Module* m) {
  // The handle is compared with the table entries and never dereferenced, so a freed or unrelated
  // pointer is rejected.
  for (Module* candidate : qAsConst(t.byKey))
    if (candidate == m) return true;
  return false;
}

}  // namespace

namespace win32 {

QString programPath() {
  ModuleTable& t = table();
  {
    QMutexLocker locker(&t.programPathLock);
    // Precedence: the override, then ZELO_PROGRAM_PATH, then the resolved /proc/self/exe link.
    if (!t.programPathOverride.isEmpty()) return t.programPathOverride;
  }
  const QByteArray env = qgetenv("ZELO_PROGRAM_PATH");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString programFolder() {
  const QString path = programPath();
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  // Keeps the trailing slash: "/opt/app/bin/prog" gives "/opt/app/bin/", and a path with no slash
  // gives an empty string.
  return slash >= 0 ? path.left(slash + 1) : QString();
}

void setProgramPathOverride(const QString& path) {
  QMutexLocker locker(&table().programPathLock);
  table().programPathOverride = path;
}

QString resolveLibraryPath(const QString& dllPath) {
  QString folder, base;
  splitDllPath(dllPath, &folder, &base);
  if (base.isEmpty()) return QString();
  // A bare name such as "Foo.dll" is searched for in the program's folder.
  if (folder.isEmpty()) folder = programFolder();
  // A path that already names a shared object is taken as it stands.
  const QFileInfo direct(dllPath);
  if (dllPath.endsWith(QLatin1String(".so")) && direct.isFile()) return direct.canonicalFilePath();
  // Example: "plugins/Foo.dll" looks in "plugins" for an entry named libFoo.so, compared
  // case-insensitively, so libfoo.so matches. The first match in listing order is returned in
  // canonical form, and no match gives an empty string.
  const QString wanted = QStringLiteral("lib") + base + QStringLiteral(".so");
  const QDir dir(folder);
  const QStringList entries = dir.entryList(QDir::Files | QDir::System);
  for (const QString& entry : entries) {
    if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
      return QFileInfo(dir.filePath(entry)).canonicalFilePath();
  }
  return QString();
}

void setFakeExport(const QString& module, const QByteArray& name, void* function) {
  ModuleTable& t = table();
  QMutexLocker locker(&t.lock);
  // The defaults go in first so that a later first lookup cannot install them over this change.
  installDefaultFakes(t);
  QString folder, base;
  splitDllPath(module, &folder, &base);
  // Only the base name counts, so "KERNEL32.DLL" and "kernel32" name the same table.
  t.fakeExports[base.toLower()][name.toLower()] = function;
}

void removeFakeExport(const QString& module, const QByteArray& name) {
  ModuleTable& t = table();
  QMutexLocker locker(&t.lock);
  installDefaultFakes(t);
  QString folder, base;
  splitDllPath(module, &folder, &base);
  t.fakeExports[base.toLower()].remove(name.toLower());
}

void resetFakeExports() {
  ModuleTable& t = table();
  QMutexLocker locker(&t.lock);
  // Drops every custom entry and restores only the defaults.
  t.fakeExports.clear();
  t.fakesInitialised = false;
  installDefaultFakes(t);
}

}  // namespace win32

HMODULE LoadLibraryW(LPCWSTR fileName) {
  const QString name = win32::toQString(fileName);
  if (name.isEmpty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  QString folder, base;
  splitDllPath(name, &folder, &base);
  ModuleTable& t = table();
  QString key;
  const bool builtIn = isBuiltInName(base.toLower());
  if (builtIn) {
    key = base.toLower();
  } else {
    // Resolved before the lock is taken, since it scans a directory.
    key = win32::resolveLibraryPath(name);
    if (key.isEmpty()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
  }
  QMutexLocker locker(&t.lock);
  installDefaultFakes(t);
  // Any name that resolves to the same key returns the existing entry with one more reference.
  if (Module* existing = t.byKey.value(key)) {
    ++existing->refs;
    return reinterpret_cast<HMODULE>(existing);
  }
  auto module = std::make_unique<Module>();
  module->key = key;
  module->builtIn = builtIn;
  module->refs = 1;
  if (!builtIn) {
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here and not on
    // first call; RTLD_LOCAL keeps the library's symbols out of other libraries' lookups.
    module->dl = dlopen(key.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module->dl) {
      qWarning("LoadLibraryW: %s", dlerror());
      SetLastError(ERROR_BAD_FORMAT);
      // The unique_ptr frees the unused entry on this return.
      return nullptr;
    }
  }
  Module* raw = module.release();
  t.byKey.insert(key, raw);
  return reinterpret_cast<HMODULE>(raw);
}

static FARPROC lookupOrdinal(Module* m, WORD ordinal) {
  // Ordinals come from a table that the library itself exports; a library without that table has
  // no ordinal exports.
  auto tableFn = reinterpret_cast<ZeloOrdinalTableFn>(dlsym(m->dl, ZELO_ORDINAL_TABLE_SYMBOL));
  if (!tableFn) return nullptr;
  // The table ends at the first entry with a null name; the ordinal is mapped to that entry's
  // name, which is then resolved with dlsym.
  for (const ZeloOrdinalExport* e = tableFn(); e && e->name; ++e) {
    if (e->ordinal == ordinal) return reinterpret_cast<FARPROC>(dlsym(m->dl, e->name));
  }
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  ModuleTable& t = table();
  QMutexLocker locker(&t.lock);
  Module* m = fromHandle(module);
  if (!m || !procName || !isLiveModule(t, m)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  FARPROC result = nullptr;
  if (m->builtIn) {
    // Built-in modules have no ordinals, so an ordinal lookup on them finds nothing.
    if (!IS_INTRESOURCE(procName))
      result = reinterpret_cast<FARPROC>(
          t.fakeExports.value(m->key).value(QByteArray(procName).toLower()));
  } else if (IS_INTRESOURCE(procName)) {
    result = lookupOrdinal(m, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(procName)));
  } else {
    result = reinterpret_cast<FARPROC>(dlsym(m->dl, procName));
  }
  if (!result) SetLastError(ERROR_PROC_NOT_FOUND);
  return result;
}

BOOL FreeLibrary(HMODULE module) {
  ModuleTable& t = table();
  QMutexLocker locker(&t.lock);
  Module* m = fromHandle(module);
  if (!m || !isLiveModule(t, m)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The entry, and its library if it has one, goes only when the last reference is released.
  if (--m->refs > 0) return TRUE;
  t.byKey.remove(m->key);
  if (m->dl) dlclose(m->dl);
  delete m;
  return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName) return nullptr;  // the program itself
  const QString name = win32::toQString(moduleName);
  QString folder, base;
  splitDllPath(name, &folder, &base);
  const QString key =
      isBuiltInName(base.toLower()) ? base.toLower() : win32::resolveLibraryPath(name);
  ModuleTable& t = table();
  QMutexLocker locker(&t.lock);
  Module* m = t.byKey.value(key);
  // Adds no reference to an existing entry; a built-in entry made here starts with one reference.
  if (!m && isBuiltInName(key)) {
    // The system modules are always loaded: pin one entry for them.
    installDefaultFakes(t);
    m = new Module;
    m->key = key;
    m->builtIn = true;
    m->refs = 1;
    t.byKey.insert(key, m);
  }
  // A library is found here only if LoadLibraryW already holds it under the same resolved key.
  if (!m) SetLastError(ERROR_MOD_NOT_FOUND);
  return reinterpret_cast<HMODULE>(m);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  QString path;
  if (!module) {
    path = win32::programPath();
  } else {
    ModuleTable& t = table();
    QMutexLocker locker(&t.lock);
    Module* m = fromHandle(module);
    if (!isLiveModule(t, m)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    // Built-in modules report a made-up path such as "/kernel32.dll".
    path = m->builtIn ? QStringLiteral("/") + m->key + QStringLiteral(".dll") : m->key;
  }
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const DWORD n = static_cast<DWORD>(path.size());
  // Room is kept for the terminator. A 10-character path with size 5 copies 4 characters, sets
  // ERROR_INSUFFICIENT_BUFFER and returns 5; with size 11 it copies all 10 and returns 10.
  const DWORD copied = qMin(n, size - 1);
  const WCHAR* src = win32::wptr(path);
  for (DWORD i = 0; i < copied; ++i) fileName[i] = src[i];
  fileName[copied] = 0;
  if (copied < n) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  SetLastError(ERROR_SUCCESS);
  return copied;
}

// Written to Qt's debug output as UTF-8; the A variant passes its bytes through unchanged and
// prints an empty line for null.
void OutputDebugStringW(LPCWSTR text) { qDebug("%s", qUtf8Printable(win32::toQString(text))); }

void OutputDebugStringA(LPCSTR text) { qDebug("%s", text ? text : ""); }
