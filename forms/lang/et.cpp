// Estonian texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Estonian texts, one per TextId, reached by the id's integer value, so each entry must stay at
// the same position as its id in the enum. The minute mark is three letters ("min") while the hour
// and second marks are one letter each. GpsWelcome holds two "\n" escapes that split it into three
// lines.
const char* const kTexts[] = {
    "Kogu",                                                    // Library
    "Kaamera",                                                 // AboutTitle
    "Versioon: 1.0.0.101",                                     // AboutVersion
    "Autoriõigus © Zelo Corporation. Kõik õigused kaitstud.",  // AboutCopyright
    "Teave",                                                   // About
    "Spikker",                                                 // Help
    "Kaamera sätted",                                          // SettingsTitle
    "sekundit",                                                // Seconds
    "Taimer:",                                                 // SelfTimer
    "Piiranguta",                                              // NoLimit
    "t",                                                       // HourMark
    "min",                                                     // MinuteMark
    "s",                                                       // SecondMark
    "Pildi suurus:",                                           // ImageSize
    "Kõrge",                                                   // QualityHigh
    "Keskmine",                                                // QualityMedium
    "Madal",                                                   // QualityLow
    "Video kvaliteet:",                                        // VideoQuality
    "OK",                                                      // Ok
    "Loobu",                                                   // Cancel
    "Kuva sisekaamera jaoks peegelpildis video eelvaade",      // MirrorPreview
    "Foto automaatne täiustamine",                             // AutoEnhance
    "Värelusvaba:",                                            // Flickerless
    "Salvestusaeg:",                                           // RecordingTime
    "50 Hz",                                                   // Flicker50
    "60 Hz",                                                   // Flicker60
    "Eelmine",                                                 // Previous
    "Järgmine",                                                // Next
    "Taasta",                                                  // Restore
    "Valmis",                                                  // Done
    "Jah",                                                     // Yes
    "Ei",                                                      // No
    "Tere tulemast kasutama rakendust Zelo Vantor Camera. \nSisseehitatud GPS-moodul saab lisada teie fotodele ja videotele asukohateabe.\nKas soovite selle sisse lülitada?",  // GpsWelcome
    "GPS (geomärgistus):",  // GpsCaption
    "Väljas",               // Off
    "Sees",                 // On
};
// Guarantees at compile time that there are exactly TextId::Count texts. It does not guard against
// two entries being swapped, which would show the wrong text under a still-valid id.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Indexes kTexts directly, so the id passed in must lie below TextId::Count. The pointer returned
// refers to a string literal with static storage, valid for the whole run and never null.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Estonian has no replacement family, so this returns nullptr. The other language files define the
// same external function, so only one of them can be linked into a program.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
