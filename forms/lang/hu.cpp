// Hungarian texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Entries are matched to TextId by position alone, so their order has to follow the enumerators
// named in the trailing comments. Inserting or dropping one entry shifts every later text onto the
// wrong id. Equal strings still get separate slots. The \n sequences in GpsWelcome split that
// prompt into three lines.
const char* const kTexts[] = {
    "Könyvtár",                                                 // Library
    "Kamera",                                                   // AboutTitle
    "Verzió: 1.0.0.101",                                        // AboutVersion
    "Copyright © Zelo Corporation. Minden jog fenntartva.",     // AboutCopyright
    "Névjegy",                                                  // About
    "Súgó",                                                     // Help
    "Kamerabeállítások",                                        // SettingsTitle
    "másodperc",                                                // Seconds
    "Önkioldó:",                                                // SelfTimer
    "Nincs korlát",                                             // NoLimit
    "ó",                                                        // HourMark
    "p",                                                        // MinuteMark
    "mp",                                                       // SecondMark
    "Képméret:",                                                // ImageSize
    "Magas",                                                    // QualityHigh
    "Közepes",                                                  // QualityMedium
    "Alacsony",                                                 // QualityLow
    "Videominőség:",                                            // VideoQuality
    "OK",                                                       // Ok
    "Mégse",                                                    // Cancel
    "Tükrözött videóelőnézet megjelenítése a belső kamerához",  // MirrorPreview
    "Fényképek automatikus javítása",                           // AutoEnhance
    "Villódzásmentesítés:",                                     // Flickerless
    "Felvételi idő:",                                           // RecordingTime
    "50 Hz",                                                    // Flicker50
    "60 Hz",                                                    // Flicker60
    "Előző",                                                    // Previous
    "Következő",                                                // Next
    "Visszaállítás",                                            // Restore
    "Kész",                                                     // Done
    "Igen",                                                     // Yes
    "Nem",                                                      // No
    "Üdvözli a Zelo Vantor Camera. \nA beépített GPS-modul helyadatokkal láthatja el a fényképeket és videókat.\nBekapcsolja?",  // GpsWelcome
    "GPS (földrajzi címkézés):",  // GpsCaption
    "Ki",                         // Off
    "Be",                         // On
};
// Compile-time check that the table holds exactly one entry per id: with the 36 entries listed,
// TextId::Count must be 36. It catches a missing or extra entry, but not two entries swapped with
// each other.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Indexes the table with the id's integer value and has no range check, so id must lie below
// TextId::Count. If TextId counts from zero in the order of the comments, TextId::Help is 5 and
// yields "Súgó". The pointer refers to a string literal, which lasts for the whole run and is not
// freed by the caller.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Returns null, so Hungarian gets no replacement family. The ja and ko files return a family name
// instead, which means callers have to allow for both cases.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
