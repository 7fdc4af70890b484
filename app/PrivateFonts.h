// Makes the font files of the program's "FontList" folder available to this
// process only, from construction (after the QApplication) to destruction
// (after the event loop).
#pragma once

#include <windows.h>

typedef int (*PFN_AddFontResourceExW)(LPCWSTR path, DWORD flags, PVOID reserved);
typedef BOOL (*PFN_RemoveFontResourceExW)(LPCWSTR path, DWORD flags, PVOID reserved);

#define FR_PRIVATE 0x10u

class CPrivateFonts {
 public:
  CPrivateFonts();
  ~CPrivateFonts();

  // Number of font files registered now, process-wide (tests).
  static int RegisteredCount();

 private:
  CPrivateFonts(const CPrivateFonts&) = delete;
  CPrivateFonts& operator=(const CPrivateFonts&) = delete;

  // Walks the folder with add (true) or remove; 0 when an entry is missing.
  int ApplyToFolder(bool add);

  PFN_AddFontResourceExW m_addFont = nullptr;
  PFN_RemoveFontResourceExW m_removeFont = nullptr;
};
