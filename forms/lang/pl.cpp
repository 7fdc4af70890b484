// Polish texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Entry order is the mapping: slot n holds the text for the TextId whose value is n, as the
// trailing comments list. Seconds and SecondMark both read "s" but keep separate slots so that
// both ids resolve. Off and On are short abbreviations. GpsWelcome uses \n to break into three
// lines.
const char* const kTexts[] = {
    "Biblioteka",                                                 // Library
    "Aparat",                                                     // AboutTitle
    "Wersja: 1.0.0.101",                                          // AboutVersion
    "Copyright © Zelo Corporation. Wszelkie prawa zastrzeżone.",  // AboutCopyright
    "Informacje",                                                 // About
    "Pomoc",                                                      // Help
    "Ustawienia aparatu",                                         // SettingsTitle
    "s",                                                          // Seconds
    "Samowyzwalacz:",                                             // SelfTimer
    "Bez limitu",                                                 // NoLimit
    "godz.",                                                      // HourMark
    "min",                                                        // MinuteMark
    "s",                                                          // SecondMark
    "Rozmiar obrazu:",                                            // ImageSize
    "Wysoka",                                                     // QualityHigh
    "Średnia",                                                    // QualityMedium
    "Niska",                                                      // QualityLow
    "Jakość wideo:",                                              // VideoQuality
    "OK",                                                         // Ok
    "Anuluj",                                                     // Cancel
    "Pokaż lustrzany podgląd wideo dla kamery przedniej",         // MirrorPreview
    "Automatyczna poprawa zdjęć",                                 // AutoEnhance
    "Redukcja migotania:",                                        // Flickerless
    "Czas nagrywania:",                                           // RecordingTime
    "50 Hz",                                                      // Flicker50
    "60 Hz",                                                      // Flicker60
    "Poprzednie",                                                 // Previous
    "Następne",                                                   // Next
    "Przywróć",                                                   // Restore
    "Gotowe",                                                     // Done
    "Tak",                                                        // Yes
    "Nie",                                                        // No
    "Witamy w aplikacji Zelo Vantor Camera. \nWbudowany moduł GPS może oznaczać zdjęcia i filmy informacjami o lokalizacji.\nCzy chcesz go włączyć?",  // GpsWelcome
    "GPS (geotagowanie):",  // GpsCaption
    "Wył.",                 // Off
    "Wł.",                  // On
};
// Compile-time count check: the number of pointers in kTexts must equal TextId::Count, here 36. A
// missing or extra text is caught, but a text placed under the wrong id is not.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Reads the slot at the id's integer value, with no bounds check, so only ids below Count are
// valid. If ids count from zero in the commented order, Restore is 28 and gives "Przywróć".
// Because this external function is defined once per language file, only one language file can be
// linked into a build.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Polish needs no replacement family, so the result is null. Japanese and Korean return a family
// name used in place of the product families, so callers must check for null.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
