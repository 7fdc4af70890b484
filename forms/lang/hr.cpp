// Croatian texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Croatian texts in TextId order: formText selects an entry by the id's integer value, and the
// trailing comments only name the id each slot belongs to. Several texts are much longer than
// their English counterparts, for instance "Uklanjanje treperenja:" for Flickerless and "Kvaliteta
// videozapisa:" for VideoQuality. Ok is "U redu" rather than "OK". GpsWelcome uses two "\n"
// escapes to form three lines.
const char* const kTexts[] = {
    "Biblioteka",                                                   // Library
    "Kamera",                                                       // AboutTitle
    "Verzija: 1.0.0.101",                                           // AboutVersion
    "Copyright © Zelo Corporation. Sva prava pridržana.",           // AboutCopyright
    "O programu",                                                   // About
    "Pomoć",                                                        // Help
    "Postavke kamere",                                              // SettingsTitle
    "sekundi",                                                      // Seconds
    "Samookidač:",                                                  // SelfTimer
    "Bez ograničenja",                                              // NoLimit
    "h",                                                            // HourMark
    "min",                                                          // MinuteMark
    "s",                                                            // SecondMark
    "Veličina slike:",                                              // ImageSize
    "Visoka",                                                       // QualityHigh
    "Srednja",                                                      // QualityMedium
    "Niska",                                                        // QualityLow
    "Kvaliteta videozapisa:",                                       // VideoQuality
    "U redu",                                                       // Ok
    "Odustani",                                                     // Cancel
    "Prikaži zrcalni pretpregled videozapisa za unutarnju kameru",  // MirrorPreview
    "Automatsko poboljšanje fotografija",                           // AutoEnhance
    "Uklanjanje treperenja:",                                       // Flickerless
    "Vrijeme snimanja:",                                            // RecordingTime
    "50 Hz",                                                        // Flicker50
    "60 Hz",                                                        // Flicker60
    "Prethodno",                                                    // Previous
    "Sljedeće",                                                     // Next
    "Vrati",                                                        // Restore
    "Gotovo",                                                       // Done
    "Da",                                                           // Yes
    "Ne",                                                           // No
    "Dobro došli u Zelo Vantor Camera. \nUgrađeni GPS modul može vašim fotografijama i videozapisima dodati podatke o lokaciji.\nŽelite li ga uključiti?",  // GpsWelcome
    "GPS (geooznačavanje):",  // GpsCaption
    "Isključeno",             // Off
    "Uključeno",              // On
};
// Keeps the table length equal to TextId::Count. Adding an id without a Croatian text, or a text
// without an id, makes the build fail, but swapping two entries does not.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Reads kTexts at static_cast<int>(id) without a bounds check, so the id must lie below
// TextId::Count. The returned pointer is a string literal with static storage: never null and
// valid for the whole run.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Croatian provides no replacement family, so this returns nullptr. Because each language file
// defines the same two functions, a program can link only one of these files.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
