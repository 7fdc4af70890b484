// Slovak texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Slovak texts indexed by TextId ordinal, so the entries must follow the enum's order exactly;
// each trailing comment names the id for its entry. The literals last for the whole program, so
// the returned pointers stay valid. Previous and Next are neuter forms ("Predchádzajúce",
// "Ďalšie"). GpsWelcome breaks into three lines at its "\n" characters.
const char* const kTexts[] = {
    "Knižnica",                                               // Library
    "Fotoaparát",                                             // AboutTitle
    "Verzia: 1.0.0.101",                                      // AboutVersion
    "Copyright © Zelo Corporation. Všetky práva vyhradené.",  // AboutCopyright
    "O aplikácii",                                            // About
    "Pomocník",                                               // Help
    "Nastavenia fotoaparátu",                                 // SettingsTitle
    "sekúnd",                                                 // Seconds
    "Samospúšť:",                                             // SelfTimer
    "Bez obmedzenia",                                         // NoLimit
    "h",                                                      // HourMark
    "min",                                                    // MinuteMark
    "s",                                                      // SecondMark
    "Veľkosť obrázka:",                                       // ImageSize
    "Vysoká",                                                 // QualityHigh
    "Stredná",                                                // QualityMedium
    "Nízka",                                                  // QualityLow
    "Kvalita videa:",                                         // VideoQuality
    "OK",                                                     // Ok
    "Zrušiť",                                                 // Cancel
    "Zobraziť zrkadlový náhľad videa pre prednú kameru",      // MirrorPreview
    "Automatické vylepšenie fotografií",                      // AutoEnhance
    "Potlačenie blikania:",                                   // Flickerless
    "Čas nahrávania:",                                        // RecordingTime
    "50 Hz",                                                  // Flicker50
    "60 Hz",                                                  // Flicker60
    "Predchádzajúce",                                         // Previous
    "Ďalšie",                                                 // Next
    "Obnoviť",                                                // Restore
    "Hotovo",                                                 // Done
    "Áno",                                                    // Yes
    "Nie",                                                    // No
    "Vitajte v aplikácii Zelo Vantor Camera. \nVstavaný modul GPS môže k fotografiám a videám pridávať informácie o polohe.\nChcete ho zapnúť?",  // GpsWelcome
    "GPS (geografické značky):",  // GpsCaption
    "Vyp.",                       // Off
    "Zap.",                       // On
};
// Makes the build fail unless there is exactly one entry per TextId, counted against
// TextId::Count. This catches a missing or extra entry, but not two entries in the wrong order.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Indexes kTexts directly by the id's ordinal, with no range check. The caller must pass an id
// below TextId::Count. Ordinal 6, which the comments mark as SettingsTitle, returns "Nastavenia
// fotoaparátu".
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Returns nullptr, naming no replacement family for Slovak, where the Simplified Chinese file
// names one. Since every language file defines these functions in pavisk with external linkage, a
// build contains only one of them.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
