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

// How long the program waits at its start for a process of its own, loading
// its language's forms build as the restarted program would, to set up every
// form before it keeps the English forms. That takes about a second on a
// machine with seven times as many busy processes as cores, a few seconds
// in an AddressSanitizer build. The limit is several times that, for a cold
// disk and a machine busier still; only a build that never finishes loading
// pays all of it. ZELO_FORMS_PROBE_TIME_LIMIT_MS in the environment, when
// set, gives another limit.
constexpr int kFormsProbeTimeLimitMs = 15000;

// Called first thing in main: when the user's language has a forms build of
// its own, replaces the process with the same program loading that build.
// Returns when the right build is loaded already, none is needed (the
// program runs already: this start only hands its arguments over), the
// build does not load as this program's forms, or its trial cannot be
// recorded (a read-only or full data folder); in the last two cases the
// English forms are kept, with a warning that says why. A trial belongs to
// the process that tries the build: a start that meets another's trial in
// progress waits, within bounds, for that trial to end or that program to
// run. A build with which the process on trial died before it had made its
// forms is not tried again until it changes; an orderly end of that
// process (its main's return, exit(), a signal that ends it by its normal
// road, a hand-over to a program already running) ends its trial without
// judging the build.
void LoadFormsOfUserLanguage(char** argv);

// Called once the program stands with its forms: its page has made every
// form of its start (the first-run prompt's included), or it serves. Ends
// this process's trial of the language's build, if it has one.
void FormsOfUserLanguageStood();
