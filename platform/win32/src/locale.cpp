#include "win32/locale.h"

#include "win32/errors.h"
#include "win32/wstring.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct LocaleSettings {
  QMutex lock;
  DWORD major = 6;
  DWORD minor = 1;
  bool versionFails = false;
  QStringList languagesOverride;
  LANGID uiLanguage = 0x0409;
};

LocaleSettings& settings() {
  static LocaleSettings s;
  return s;
}

// "fr_CA.UTF-8@euro" -> "fr-CA"; "C" and "POSIX" give nothing.
QString posixToLanguageName(QString name) {
  const int cut = name.indexOf(QRegExp(QStringLiteral("[.@]")));
  if (cut >= 0) name.truncate(cut);
  if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX")) return QString();
  name.replace(QLatin1Char('_'), QLatin1Char('-'));
  return name;
}

QStringList languagesFromEnvironment() {
  QStringList names;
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

BOOL GetThreadPreferredUILanguages(DWORD flags, PULONG numLanguages, PZZWSTR buffer, PULONG bufferSize) {
  if (!numLanguages || !bufferSize || !(flags & MUI_LANGUAGE_NAME)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const QStringList names = win32::preferredUILanguages();
  QString multi;
  for (const QString& name : names) multi += name + QChar(0);
  multi += QChar(0);
  const ULONG needed = static_cast<ULONG>(multi.size());
  *numLanguages = static_cast<ULONG>(names.size());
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
  for (ULONG i = 0; i < needed; ++i) buffer[i] = src[i];
  *bufferSize = needed;
  return TRUE;
}

LANGID GetUserDefaultUILanguage() {
  QMutexLocker locker(&settings().lock);
  return settings().uiLanguage;
}
