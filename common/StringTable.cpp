#include "StringTable.h"

#include <QDomDocument>
#include <QFile>

namespace {

// Ends every language list, so the search still tries this folder when the system gives no
// languages or cannot be asked.
const char16_t kLastResortLanguage[] = u"en-US";
// Created by LoadStringTable and deleted by FreeStringTable; while it is null, GetStringById
// returns null strings.
CStringTable* g_stringTable = nullptr;

// Replaces the escapes \r\n, \r, \n and \t, in that order.
QString unescape(QString text) {
  // A Title written as Line\nTwo, with a backslash and an n, becomes two lines.
  text.replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
  text.replace(QLatin1String("\\r"), QLatin1String("\r"));
  text.replace(QLatin1String("\\n"), QLatin1String("\n"));
  text.replace(QLatin1String("\\t"), QLatin1String("\t"));
  return text;
}

// Empty when the module's path cannot be read, and the candidate paths built from it are then
// relative.
QString programFolderOf(HMODULE module) {
  WCHAR folder[MAX_PATH] = {};
  CStringTable::GetModuleFolder(module, folder);
  return win32::toQString(folder);
}

// The first "<folder><language>/<subFolder>/<fileName>" that exists, or an
// empty string; visit receives each folder tried.
template <typename Visit>
QString findInLanguageFolders(const QString& programFolder, const QString& subFolder,
                              const QString& fileName, QString* language, Visit visit) {
  // Tried in GetUILanguages order, and the first file that exists wins: with "de-DE", "de",
  // "en-US" and only the en-US file present, visit sees three folders and language becomes
  // "en-US".
  for (const QString& lang : CStringTable::GetUILanguages()) {
    const QString folder = programFolder + lang + QLatin1Char('/') + subFolder + QLatin1Char('/');
    visit(folder);
    const QString path = folder + fileName;
    // Paths of MAX_PATH units or more are skipped, because callers copy the result into MAX_PATH
    // buffers.
    if (path.size() < MAX_PATH && PathFileExistsW(win32::wptr(path))) {
      if (language) *language = lang;
      return path;
    }
  }
  return QString();
}

}  // namespace

CStringTable::CStringTable() = default;

CStringTable::~CStringTable() = default;

int CStringTable::LoadStringFile(const WCHAR* fileName, HMODULE module) {
  WCHAR filePath[MAX_PATH] = {};
  FindStringFile(fileName, filePath, module);
  if (filePath[0]) ReadStringFile(win32::toQString(filePath));
  return 1;
}

QString CStringTable::GetString(int id) const { return m_texts.value(id); }

int CStringTable::GetStringBuffer(int id, WCHAR* buffer, int capacity) const {
  const QString text = m_texts.value(id);
  const int length = text.size();
  // One unit is kept for the terminator. A 5-unit text needs a capacity of 6; with a capacity of 5
  // nothing is written, but 5 is still returned.
  if (buffer && capacity > length) win32::wcopy(buffer, static_cast<size_t>(capacity), text);
  return length;
}

void CStringTable::FindHelpFile(const WCHAR* fileName, WCHAR* filePath, HMODULE module,
                                WCHAR* helpFolder, WCHAR* language) {
  QString foundLanguage;
  const QString found = findInLanguageFolders(programFolderOf(module), QStringLiteral("Help"),
                                              win32::toQString(fileName), &foundLanguage,
                                              [helpFolder](const QString& folder) {
                                                if (helpFolder)
                                                  win32::wcopy(helpFolder, MAX_PATH, folder);
                                              });
  if (found.isEmpty()) return;
  if (filePath) win32::wcopy(filePath, MAX_PATH, found);
  if (language) win32::wcopy(language, MAX_PATH, foundLanguage);
}

void CStringTable::GetModuleFolder(HMODULE module, WCHAR* folder) {
  if (!folder) return;
  folder[0] = 0;
  WCHAR path[MAX_PATH - 1] = {};
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH - 1);
  // GetModuleFileNameW fills the whole buffer when the path does not fit, so a count that reaches
  // the buffer size means the path was cut short.
  if (n == 0 || n >= MAX_PATH - 1) return;  // failed or truncated
  const QString full = win32::toQString(path);
  const int slash = full.lastIndexOf(QLatin1Char('/'));
  if (slash >= 0) win32::wcopy(folder, MAX_PATH, full.left(slash + 1));
}

QStringList CStringTable::GetUILanguages() {
  const QString lastResort = QString::fromUtf16(kLastResortLanguage);
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExW(&version)) return {lastResort};

  QStringList languages;
  if (version.dwMajorVersion >= 6) {
    // The function is looked up at run time, so the program still runs where kernel32 does not
    // export it.
    HMODULE kernel = LoadLibraryW(u"kernel32.dll");
    typedef BOOL (*PreferredLanguagesFn)(DWORD, PULONG, PZZWSTR, PULONG);
    auto preferred = kernel ? reinterpret_cast<PreferredLanguagesFn>(
                                  GetProcAddress(kernel, "GetThreadPreferredUILanguages"))
                            : nullptr;
    if (!preferred) {
      if (kernel) FreeLibrary(kernel);
      return {lastResort};
    }
    // Asks for names such as "de-DE" rather than numeric ids, with the system and user fallback
    // languages merged in.
    const DWORD flags = MUI_LANGUAGE_NAME | MUI_MERGE_SYSTEM_FALLBACK | MUI_MERGE_USER_FALLBACK;
    ULONG count = 0, size = 0;
    // The first call, with a null buffer, only reports the size in WCHARs; the second fills the
    // buffer with the list.
    if (preferred(flags, &count, nullptr, &size)) {
      QVector<WCHAR> buffer(static_cast<int>(size) + 1, 0);
      if (preferred(flags, &count, buffer.data(), &size) && size != 0) {
        // Walks the list of names: each name ends with a null, and an empty name ends the list.
        for (const WCHAR* name = buffer.constData(); *name; name += win32::wlen(name) + 1)
          languages << win32::toQString(name);
      }
    }
    FreeLibrary(kernel);
  } else {
    const QString name = win32::toQString(LcidToLocaleName(GetUserDefaultUILanguage()));
    languages << name;
    const QStringList parts = name.split(QLatin1Char('-'));
    // A regional name such as "de-DE" also adds its bare language "de".
    if (parts.size() > 1) languages << parts.first();
  }
  // Added even when the system list already holds it; the search then only tries that folder a
  // second time.
  languages << lastResort;
  return languages;
}

void CStringTable::FindStringFile(const WCHAR* fileName, WCHAR* filePath, HMODULE module) {
  if (!filePath) return;
  filePath[0] = 0;
  const QString found =
      findInLanguageFolders(programFolderOf(module), QStringLiteral("UI"),
                            win32::toQString(fileName), nullptr, [](const QString&) {});
  if (!found.isEmpty()) win32::wcopy(filePath, MAX_PATH, found);
}

bool CStringTable::ReadStringFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QDomDocument document;
  if (!document.setContent(&file)) return false;
  const QDomElement root = document.documentElement();
  if (root.tagName() != QLatin1String("Kestrum")) return false;
  for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
    const QDomElement element = node.toElement();
    if (element.isNull() || element.tagName() != QLatin1String("String")) continue;
    // A Value that is not a number gives id 0, and a later String with the same id replaces the
    // earlier text.
    const int id = element.attribute(QStringLiteral("Value")).toInt(nullptr, 10);
    m_texts.insert(id, unescape(element.attribute(QStringLiteral("Title"))));
  }
  return true;
}

bool LoadStringTable(const WCHAR* fileName, HMODULE module) {
  // Only the first call loads a file. Later calls return true and keep the existing table, even
  // when they name another file, until FreeStringTable runs.
  if (g_stringTable) return true;
  g_stringTable = new CStringTable;
  g_stringTable->LoadStringFile(fileName, module);
  return g_stringTable != nullptr;
}

void FreeStringTable() {
  delete g_stringTable;
  g_stringTable = nullptr;
}

QString GetStringById(int id) { return g_stringTable ? g_stringTable->GetString(id) : QString(); }
