// Windows version and the user's interface languages.
#pragma once

#include "win32/types.h"

#include <QStringList>

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276, "OSVERSIONINFOW is 276 bytes");

#define VER_PLATFORM_WIN32_NT 2u
#define MUI_LANGUAGE_ID 0x4u
#define MUI_LANGUAGE_NAME 0x8u
#define MUI_MERGE_SYSTEM_FALLBACK 0x10u
#define MUI_MERGE_USER_FALLBACK 0x20u

// Fills the record when its size field is 276; FALSE otherwise.
BOOL GetVersionExW(OSVERSIONINFOW* info);

// The preferred interface languages as a zero-separated list of names ending
// with an empty name. With either merge flag each name is followed by the
// display language of its family ("de-AT", then "de-DE"). With a null buffer only the size (in
// units, both terminators included) is reported.
BOOL GetThreadPreferredUILanguages(DWORD flags, PULONG numLanguages, PZZWSTR buffer,
                                   PULONG bufferSize);
LANGID GetUserDefaultUILanguage();

namespace win32 {

// Test hooks and settings. The version defaults to 6.1 (build 7601).
void setWindowsVersion(DWORD major, DWORD minor);
void setVersionQueryFails(bool fails);
// Preferred languages: the override when set, else LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG ("fr_CA.UTF-8" becomes "fr-CA").
QStringList preferredUILanguages();
void setPreferredUILanguagesOverride(const QStringList& names);  // empty clears
void setUserDefaultUILanguage(LANGID id);

}  // namespace win32
