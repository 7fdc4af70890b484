// Romanian texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Romanian texts, one per TextId and stored in the enum's order, so an id's ordinal is its index;
// the trailing comments give the id each entry must match. The literals have static storage, so
// the returned pointers never dangle. MinuteMark is "m" here, not "min" as in several other
// languages. The two "\n" in GpsWelcome break it into three lines.
const char* const kTexts[] = {
    "Bibliotecă",                                                      // Library
    "Cameră",                                                          // AboutTitle
    "Versiune: 1.0.0.101",                                             // AboutVersion
    "Copyright © Zelo Corporation. Toate drepturile rezervate.",       // AboutCopyright
    "Despre",                                                          // About
    "Ajutor",                                                          // Help
    "Setări cameră",                                                   // SettingsTitle
    "secunde",                                                         // Seconds
    "Autodeclanșator:",                                                // SelfTimer
    "Fără limită",                                                     // NoLimit
    "h",                                                               // HourMark
    "m",                                                               // MinuteMark
    "s",                                                               // SecondMark
    "Dimensiune imagine:",                                             // ImageSize
    "Ridicată",                                                        // QualityHigh
    "Medie",                                                           // QualityMedium
    "Scăzută",                                                         // QualityLow
    "Calitate video:",                                                 // VideoQuality
    "OK",                                                              // Ok
    "Anulare",                                                         // Cancel
    "Afișare previzualizare video în oglindă pentru camera frontală",  // MirrorPreview
    "Îmbunătățire automată a fotografiilor",                           // AutoEnhance
    "Anti-pâlpâire:",                                                  // Flickerless
    "Durată înregistrare:",                                            // RecordingTime
    "50 Hz",                                                           // Flicker50
    "60 Hz",                                                           // Flicker60
    "Anterior",                                                        // Previous
    "Următor",                                                         // Next
    "Restabilire",                                                     // Restore
    "Gata",                                                            // Done
    "Da",                                                              // Yes
    "Nu",                                                              // No
    "Bun venit la Zelo Vantor Camera. \nModulul GPS încorporat poate adăuga informații de localizare fotografiilor și videoclipurilor.\nDoriți să îl activați?",  // GpsWelcome
    "GPS (geoetichetare):",  // GpsCaption
    "Dezactivat",            // Off
    "Activat",               // On
};
// Checks at compile time that the entry count equals TextId::Count. A new id without a Romanian
// text, or a stray extra entry, stops the build. Two swapped entries still compile and would put
// the wrong labels on the forms.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Reads kTexts at the id's ordinal without a bounds check, so callers must pass an id below
// TextId::Count. Ordinal 0, which the first trailing comment calls Library, yields "Bibliotecă".
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// nullptr names no replacement family for Romanian, while the Simplified Chinese file returns one.
// These two functions have external linkage in pavisk in every language file, so only one of those
// files can be linked. kTexts is in an unnamed namespace, so it does not clash.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
