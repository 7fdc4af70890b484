// Danish texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Danish texts in TextId order: the entry at index i is returned for the id whose integer value is
// i, and the trailing comment names that id. A new text must therefore go at the same position as
// its id in the enum. Captions such as "Selvudløser:" carry their own colon, and GpsWelcome holds
// two "\n" escapes that split it into three lines, with a space left before the first break.
const char* const kTexts[] = {
    "Bibliotek",                                                    // Library
    "Kamera",                                                       // AboutTitle
    "Version: 1.0.0.101",                                           // AboutVersion
    "Copyright © Zelo Corporation. Alle rettigheder forbeholdes.",  // AboutCopyright
    "Om",                                                           // About
    "Hjælp",                                                        // Help
    "Kameraindstillinger",                                          // SettingsTitle
    "sekunder",                                                     // Seconds
    "Selvudløser:",                                                 // SelfTimer
    "Ingen grænse",                                                 // NoLimit
    "t",                                                            // HourMark
    "m",                                                            // MinuteMark
    "s",                                                            // SecondMark
    "Billedstørrelse:",                                             // ImageSize
    "Høj",                                                          // QualityHigh
    "Middel",                                                       // QualityMedium
    "Lav",                                                          // QualityLow
    "Videokvalitet:",                                               // VideoQuality
    "OK",                                                           // Ok
    "Annuller",                                                     // Cancel
    "Vis spejlvendt videoeksempel for det indadvendte kamera",      // MirrorPreview
    "Automatisk fotoforbedring",                                    // AutoEnhance
    "Flimmerfri:",                                                  // Flickerless
    "Optagetid:",                                                   // RecordingTime
    "50 Hz",                                                        // Flicker50
    "60 Hz",                                                        // Flicker60
    "Forrige",                                                      // Previous
    "Næste",                                                        // Next
    "Gendan",                                                       // Restore
    "Udført",                                                       // Done
    "Ja",                                                           // Yes
    "Nej",                                                          // No
    "Velkommen til Zelo Vantor Camera. \nDet indbyggede GPS-modul kan tilføje placeringsoplysninger til dine fotos og videoer.\nVil du slå det til?",  // GpsWelcome
    "GPS (geotagging):",  // GpsCaption
    "Fra",                // Off
    "Til",                // On
};
// Stops the build when the table length and TextId::Count differ. For example, 36 texts against a
// Count of 37 after a new id fails. Two entries that swap places still compile, so their order has
// to be checked by eye.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Indexes the table with the id's integer value and has no range check, so the caller must pass an
// id below TextId::Count. The result points at a string literal with static storage: it is never
// null, stays valid for the whole run and must not be freed.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Returns nullptr for Danish, so a caller gets no replacement family from this language. Every
// language file here defines this function and formText with the same signature, so only one of
// them can be linked into a program.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
