/*
 * Answers version and UI-language queries from one process-wide settings record, which the setters
 * in win32 change under its lock. Preferred UI languages come from an override list when one is
 * set. Otherwise they come from the POSIX locale variables, turned into dash-separated language
 * names. GetThreadPreferredUILanguages can merge each name with the display language its family
 * falls back to. It returns the list as a double-null-terminated string using the two-call size
 * protocol: a call with no buffer reports the size, and a second call fills the buffer.
 */
#include "win32/locale.h"

#include "win32/errors.h"
#include "win32/wstring.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// The defaults hold until a setter runs; every read and write of these fields in this file happens
// with lock held.
struct LocaleSettings {
  QMutex lock;
  DWORD major = 6;
  DWORD minor = 1;
  bool versionFails = false;
  QStringList languagesOverride;
  LANGID uiLanguage = 0x0409;
};

// Never destroyed, as every process-wide table of this layer: exit hooks
// may call in after the statics built later are gone.
LocaleSettings& settings() {
  static LocaleSettings* const s = new LocaleSettings;
  return *s;
}

// "fr_CA.UTF-8@euro" -> "fr-CA", "sr_RS@latin" -> "sr-Latn-RS"; "C" and
// "POSIX" give nothing.
QString posixToLanguageName(QString name) {
  const int at = name.indexOf(QLatin1Char('@'));
  const QString modifier = at >= 0 ? name.mid(at + 1) : QString();
  // Cuts at whichever of '.' or '@' comes first, so the codeset and the modifier are both dropped
  // once the modifier has been saved above.
  const int cut = name.indexOf(QRegExp(QStringLiteral("[.@]")));
  if (cut >= 0) name.truncate(cut);
  if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
    return QString();
  QStringList parts = name.split(QLatin1Char('_'));
  // The script part goes right after the language code, ahead of the region.
  if (modifier == QLatin1String("latin")) parts.insert(1, QStringLiteral("Latn"));
  return parts.join(QLatin1Char('-'));
}

// The display languages the system falls back to from a language of the same
// family: each language's main region.
const char* const kDisplayLanguages[] = {
    "bg-BG",      "cs-CZ", "da-DK", "de-DE", "el-GR", "en-US", "es-ES", "et-EE", "fi-FI",
    "fr-FR",      "hi-IN", "hr-HR", "hu-HU", "it-IT", "ja-JP", "ko-KR", "lt-LT", "lv-LV",
    "nb-NO",      "nl-NL", "pl-PL", "pt-BR", "pt-PT", "ro-RO", "ru-RU", "sk-SK", "sl-SI",
    "sr-Latn-RS", "sv-SE", "th-TH", "tr-TR", "zh-CN", "zh-TW"};

// Families whose fallback is not simply the first display language of the
// same primary code.
QString specialFallback(const QString& primary, const QStringList& rest) {
  const auto has = [&rest](const char* part) { return rest.contains(QLatin1String(part)); };
  if (primary == QLatin1String("zh"))
    return has("TW") || has("HK") || has("MO") || has("Hant") ? QStringLiteral("zh-TW")
                                                              : QStringLiteral("zh-CN");
  if (primary == QLatin1String("pt"))
    return rest.isEmpty() || has("BR") ? QStringLiteral("pt-BR") : QStringLiteral("pt-PT");
  if (primary == QLatin1String("no") || primary == QLatin1String("nn"))
    return QStringLiteral("nb-NO");
  return QString();
}

// The display language a name falls back to ("de-AT" -> "de-DE"), or an
// empty string when the name is one itself or its family has none.
QString displayLanguageFallback(const QString& name) {
  QStringList rest = name.split(QLatin1Char('-'));
  const QString primary = rest.takeFirst().toLower();
  QString fallback = specialFallback(primary, rest);
  // Table order matters: the first entry with the same primary code wins, so "en-GB" gives en-US
  // and "sr-Cyrl-RS" gives sr-Latn-RS.
  for (const char* display : kDisplayLanguages) {
    if (!fallback.isEmpty()) break;
    if (QString::fromLatin1(display).section(QLatin1Char('-'), 0, 0) == primary)
      fallback = QString::fromLatin1(display);
  }
  // The comparison ignores case, so "de-de" counts as a display language itself and gets no
  // fallback.
  return fallback.compare(name, Qt::CaseInsensitive) == 0 ? QString() : fallback;
}

// Each name followed by its display-language fallback, without repeats.
QStringList withFallbacks(const QStringList& names) {
  // Example: ["de-AT", "de-CH"] gives ["de-AT", "de-DE", "de-CH"], because the fallback of de-CH
  // is already present.
  QStringList merged;
  for (const QString& name : names) {
    if (!merged.contains(name)) merged << name;
    const QString fallback = displayLanguageFallback(name);
    if (!fallback.isEmpty() && !merged.contains(fallback)) merged << fallback;
  }
  return merged;
}

QStringList languagesFromEnvironment() {
  QStringList names;
  // All four variables are read in this order and all their names are collected; LANGUAGE may hold
  // a colon-separated list.
  const char* vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* var : vars) {
    const QString value = QString::fromLocal8Bit(qgetenv(var));
    for (const QString& part : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
      const QString name = posixToLanguageName(part);
      if (!name.isEmpty() && !names.contains(name)) names << name;
    }
  }
  return names;
}

}  // namespace

namespace win32 {

void setWindowsVersion(DWORD major, DWORD minor) {
  QMutexLocker locker(&settings().lock);
  settings().major = major;
  settings().minor = minor;
}

void setVersionQueryFails(bool fails) {
  QMutexLocker locker(&settings().lock);
  settings().versionFails = fails;
}

QStringList preferredUILanguages() {
  {
    QMutexLocker locker(&settings().lock);
    // An empty override counts as none, so setting an empty list returns to the environment; the
    // lock is let go before the environment is read.
    if (!settings().languagesOverride.isEmpty()) return settings().languagesOverride;
  }
  return languagesFromEnvironment();
}

void setPreferredUILanguagesOverride(const QStringList& names) {
  QMutexLocker locker(&settings().lock);
  settings().languagesOverride = names;
}

void setUserDefaultUILanguage(LANGID id) {
  QMutexLocker locker(&settings().lock);
  settings().uiLanguage = id;
}

}  // namespace win32

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  LocaleSettings& s = settings();
  QMutexLocker locker(&s.lock);
  // Fails with ERROR_INVALID_PARAMETER for a null pointer, for a size field other than this
  // struct's size, or after setVersionQueryFails(true).
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) || s.versionFails) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->dwMajorVersion = s.major;
  info->dwMinorVersion = s.minor;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->szCSDVersion[0] = 0;
  return TRUE;
}

BOOL GetThreadPreferredUILanguages(DWORD flags, PULONG numLanguages, PZZWSTR buffer,
                                   PULONG bufferSize) {
  // Only language-name output is supported; without MUI_LANGUAGE_NAME the call fails.
  if (!numLanguages || !bufferSize || !(flags & MUI_LANGUAGE_NAME)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool mergeFallbacks = flags & (MUI_MERGE_SYSTEM_FALLBACK | MUI_MERGE_USER_FALLBACK);
  const QStringList preferred = win32::preferredUILanguages();
  const QStringList names = mergeFallbacks ? withFallbacks(preferred) : preferred;
  QString multi;
  for (const QString& name : names) multi += name + QChar(0);
  // Example: ["fr-CA", "fr-FR"] becomes fr-CA, NUL, fr-FR, NUL, NUL, so needed is 13 WCHARs; an
  // empty list gives needed 1, just the final terminator.
  multi += QChar(0);
  const ULONG needed = static_cast<ULONG>(multi.size());
  *numLanguages = static_cast<ULONG>(names.size());
  // The language count is written even for the size query and for a buffer that is too small; a
  // null buffer only reports needed and succeeds.
  if (!buffer) {
    *bufferSize = needed;
    return TRUE;
  }
  if (*bufferSize < needed) {
    *bufferSize = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const WCHAR* src = win32::wptr(multi);
  // Copies needed units, the embedded terminators included.
  for (ULONG i = 0; i < needed; ++i) buffer[i] = src[i];
  *bufferSize = needed;
  return TRUE;
}

LANGID GetUserDefaultUILanguage() {
  QMutexLocker locker(&settings().lock);
  return settings().uiLanguage;
}
