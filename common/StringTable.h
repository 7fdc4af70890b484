// Localised texts by numeric id, read from an XML string file in the
// language folders beside the running program ("<lang>/UI/<file>").
#pragma once

#include <windows.h>

#include <QHash>
#include <QString>
#include <QStringList>

class CStringTable {
 public:
  CStringTable();
  ~CStringTable();

  // Finds the string file for the user's languages and reads it. Returns 1
  // whether or not a file was found; the table then stays empty.
  int LoadStringFile(const WCHAR* fileName, HMODULE module);
  // The id's text; a null string for an id the table lacks.
  QString GetString(int id) const;
  // The length of the id's text in UTF-16 units (0 for a missing id). The
  // text and its terminator are written only when buffer is not null and
  // capacity exceeds the length.
  int GetStringBuffer(int id, WCHAR* buffer, int capacity) const;
  // Looks for "<program folder><lang>/Help/<fileName>" in language order.
  // helpFolder (MAX_PATH units) receives every folder tried; filePath and
  // language are written only when the file is found.
  void FindHelpFile(const WCHAR* fileName, WCHAR* filePath, HMODULE module, WCHAR* helpFolder,
                    WCHAR* language);

  // Folder of the module's file (the running program for null), ending with
  // a separator; empty on failure.
  static void GetModuleFolder(HMODULE module, WCHAR* folder);
  // The languages to try, in order; always ends with "en-US".
  static QStringList GetUILanguages();
  // Path of the first language's string file that exists, or empty.
  static void FindStringFile(const WCHAR* fileName, WCHAR* filePath, HMODULE module);
  // Reads the file into the table; false when it cannot be opened or parsed
  // or its root element is not "Kestrum".
  bool ReadStringFile(const QString& path);

 private:
  CStringTable(const CStringTable&) = delete;
  CStringTable& operator=(const CStringTable&) = delete;

  QHash<int, QString> m_texts;
};

// Locale name of a Windows language id, or the empty string.
const WCHAR* LcidToLocaleName(int lcid);

// The process-wide table of the camera program (GUI thread only).
bool LoadStringTable(const WCHAR* fileName, HMODULE module);
void FreeStringTable();
QString GetStringById(int id);
