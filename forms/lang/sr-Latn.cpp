// Serbian (Latin) texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Serbian Latin texts in TextId order, one each, because the id's ordinal is used as the index;
// the trailing comments name the matching ids. HourMark is "č" and MinuteMark is "m", so these
// marks differ from the "h"/"min" pair used elsewhere. The literals live for the whole program.
// GpsWelcome is split into three lines by its "\n" characters.
const char* const kTexts[] = {
    "Biblioteka",                                             // Library
    "Kamera",                                                 // AboutTitle
    "Verzija: 1.0.0.101",                                     // AboutVersion
    "Copyright © Zelo Corporation. Sva prava zadržana.",      // AboutCopyright
    "O programu",                                             // About
    "Pomoć",                                                  // Help
    "Postavke kamere",                                        // SettingsTitle
    "sekundi",                                                // Seconds
    "Samookidač:",                                            // SelfTimer
    "Bez ograničenja",                                        // NoLimit
    "č",                                                      // HourMark
    "m",                                                      // MinuteMark
    "s",                                                      // SecondMark
    "Veličina slike:",                                        // ImageSize
    "Visok",                                                  // QualityHigh
    "Srednji",                                                // QualityMedium
    "Nizak",                                                  // QualityLow
    "Kvalitet videa:",                                        // VideoQuality
    "U redu",                                                 // Ok
    "Otkaži",                                                 // Cancel
    "Prikaži preslikani pregled videa za unutrašnju kameru",  // MirrorPreview
    "Automatsko poboljšanje fotografija",                     // AutoEnhance
    "Bez treperenja:",                                        // Flickerless
    "Vreme snimanja:",                                        // RecordingTime
    "50 Hz",                                                  // Flicker50
    "60 Hz",                                                  // Flicker60
    "Prethodno",                                              // Previous
    "Sledeće",                                                // Next
    "Vrati",                                                  // Restore
    "Gotovo",                                                 // Done
    "Da",                                                     // Yes
    "Ne",                                                     // No
    "Dobro došli u Zelo Vantor Camera. \nUgrađeni GPS modul može da doda informacije o lokaciji vašim fotografijama i video zapisima.\nDa li želite da ga uključite?",  // GpsWelcome
    "GPS (geografsko označavanje):",  // GpsCaption
    "Isključeno",                     // Off
    "Uključeno",                      // On
};
// Compile-time guard: the number of entries must equal TextId::Count. This stops the build when an
// id is added or removed without a matching text. It cannot detect entries that are out of order.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Returns kTexts at the id's ordinal with no range check, so only ids below TextId::Count may be
// passed. Ordinal 10, listed as HourMark, yields "č".
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Returns nullptr, so Serbian names no replacement family, while the Simplified Chinese file does.
// Every language file defines these functions with external linkage in pavisk, so a build includes
// only one language file.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
