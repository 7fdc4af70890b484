// Chooses the forms library build of the user's language. The program links
// the forms library by name; each language has its own build of it in
// "lang/<code>/" of the program folder, and the English build sits beside the
// program. On Windows an installer copies the right build into place; here
// the program starts itself once more with the loader pointed at that build.
#pragma once

#include <QString>
#include <QStringList>

// The forms build code of a language folder name ("de-DE" -> "de",
// "pt-BR" -> "pt-BR", "sr-Latn-RS" -> "sr-Latn").
QString FormsBuildCode(const QString& languageFolder);

// The folder of the forms build that matches the language the program's texts
// are read in (the first of languages with "<lang>/UI/Camera.xml" under the
// program folder), or an empty string when that is English or has no build.
QString FormsBuildFolder(const QString& programFolder, const QStringList& languages);

// Called first thing in main: when the user's language has a forms build of
// its own, replaces the process with the same program loading that build.
// Returns when the right build is loaded already or none is needed.
void LoadFormsOfUserLanguage(char** argv);
