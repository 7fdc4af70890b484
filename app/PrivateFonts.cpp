/*
 * Registers every file in the program's FontList folder with Qt's application font database on
 * construction, and unregisters them on destruction. The constructor binds two pointers, shaped
 * like the system's private-font calls, to local replacements, and ApplyToFolder drives one of
 * them over the folder. A process-wide table maps each added path to the id that its removal
 * needs.
 */
#include "PrivateFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

namespace {

// Font files registered with the application's font database, by path.
QHash<QString, int>& registeredFonts() {
  static QHash<QString, int> fonts;
  return fonts;
}

// A plain QCoreApplication, or none at all, has no font database; then adds do nothing and
// removals only drop the table entry.
bool haveFontDatabase() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

// The private-font calls of the system: registration with the
// application's own font database, which no other process sees.
int AddPrivateFont(LPCWSTR path, DWORD flags, PVOID) {
  if (!path || !(flags & FR_PRIVATE) || !haveFontDatabase()) return 0;
  const QString file = QString::fromUtf16(path);
  const int id = QFontDatabase::addApplicationFont(file);
  // Qt gives -1 for a file it cannot load; nothing is recorded, so removing that path later
  // returns FALSE.
  if (id < 0) return 0;
  registeredFonts().insert(file, id);
  return 1;
}

BOOL RemovePrivateFont(LPCWSTR path, DWORD, PVOID) {
  if (!path) return FALSE;
  const QString file = QString::fromUtf16(path);
  const auto it = registeredFonts().find(file);
  if (it == registeredFonts().end()) return FALSE;
  if (haveFontDatabase()) QFontDatabase::removeApplicationFont(it.value());
  registeredFonts().erase(it);
  return TRUE;
}

}  // namespace

CPrivateFonts::CPrivateFonts() : m_addFont(&AddPrivateFont), m_removeFont(&RemovePrivateFont) {
  ApplyToFolder(true);
}

CPrivateFonts::~CPrivateFonts() { ApplyToFolder(false); }

int CPrivateFonts::ApplyToFolder(bool add) {
  if (!m_addFont || !m_removeFont) return 0;
  const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/FontList"));
  const QFileInfoList entries =
      folder.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo& entry : entries) {
    const QString path = entry.filePath();
    // This pointer is valid only while path lives, that is, for this iteration.
    const LPCWSTR wide = reinterpret_cast<LPCWSTR>(path.utf16());
    if (add)
      m_addFont(wide, FR_PRIVATE, nullptr);
    else
      m_removeFont(wide, FR_PRIVATE, nullptr);
  }
  return 1;
}

int CPrivateFonts::RegisteredCount() { return registeredFonts().size(); }
