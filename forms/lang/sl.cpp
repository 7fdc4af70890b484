// Slovenian texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Slovenian texts, one per TextId in enum order, since the id's ordinal is the array index; the
// trailing comments pair each entry with its id. Ok is the two-word "V redu", and About is
// "Vizitka". The literals have static storage, so pointers from formText never dangle.
// GpsWelcome's "\n" characters give a three-line message.
const char* const kTexts[] = {
    "Knjižnica",                                             // Library
    "Kamera",                                                // AboutTitle
    "Različica: 1.0.0.101",                                  // AboutVersion
    "Copyright © Zelo Corporation. Vse pravice pridržane.",  // AboutCopyright
    "Vizitka",                                               // About
    "Pomoč",                                                 // Help
    "Nastavitve kamere",                                     // SettingsTitle
    "sekund",                                                // Seconds
    "Samosprožilec:",                                        // SelfTimer
    "Brez omejitve",                                         // NoLimit
    "h",                                                     // HourMark
    "min",                                                   // MinuteMark
    "s",                                                     // SecondMark
    "Velikost slike:",                                       // ImageSize
    "Visoka",                                                // QualityHigh
    "Srednja",                                               // QualityMedium
    "Nizka",                                                 // QualityLow
    "Kakovost videa:",                                       // VideoQuality
    "V redu",                                                // Ok
    "Prekliči",                                              // Cancel
    "Prikaži zrcaljen predogled videa za notranjo kamero",   // MirrorPreview
    "Samodejna izboljšava fotografij",                       // AutoEnhance
    "Odprava utripanja:",                                    // Flickerless
    "Čas snemanja:",                                         // RecordingTime
    "50 Hz",                                                 // Flicker50
    "60 Hz",                                                 // Flicker60
    "Prejšnje",                                              // Previous
    "Naslednje",                                             // Next
    "Obnovi",                                                // Restore
    "Končano",                                               // Done
    "Da",                                                    // Yes
    "Ne",                                                    // No
    "Dobrodošli v aplikaciji Zelo Vantor Camera. \nVgrajeni modul GPS lahko fotografijam in videoposnetkom doda podatke o lokaciji.\nAli ga želite vklopiti?",  // GpsWelcome
    "GPS (geooznačevanje):",  // GpsCaption
    "Izklop",                 // Off
    "Vklop",                  // On
};
// Keeps the table and the enum the same length: the element count must equal TextId::Count or
// compilation stops. A reordering still passes, so entries must stay next to the id named in their
// comment.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Maps the id's ordinal straight to an entry without bounds checking. Valid ids are those below
// TextId::Count. Ordinal 18, which the comments list as Ok, returns "V redu".
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// nullptr: no replacement family for Slovenian, in contrast to the Simplified Chinese file. All
// language files export formText and this function under the same names in pavisk, so one build
// links exactly one of them.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
