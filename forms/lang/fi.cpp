// Finnish texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Finnish texts in TextId order, looked up by index. The trailing comments name the id of each
// slot but do not drive the lookup. The captions end with their own colon, the minute mark is
// "min", and Flicker50 and Flicker60 put a space before "Hz". GpsWelcome is one literal that "\n"
// breaks into three lines.
const char* const kTexts[] = {
    "Kirjasto",                                                   // Library
    "Kamera",                                                     // AboutTitle
    "Versio: 1.0.0.101",                                          // AboutVersion
    "Copyright © Zelo Corporation. Kaikki oikeudet pidätetään.",  // AboutCopyright
    "Tietoja",                                                    // About
    "Ohje",                                                       // Help
    "Kameran asetukset",                                          // SettingsTitle
    "sekuntia",                                                   // Seconds
    "Ajastin:",                                                   // SelfTimer
    "Ei rajaa",                                                   // NoLimit
    "t",                                                          // HourMark
    "min",                                                        // MinuteMark
    "s",                                                          // SecondMark
    "Kuvan koko:",                                                // ImageSize
    "Korkea",                                                     // QualityHigh
    "Keskitaso",                                                  // QualityMedium
    "Matala",                                                     // QualityLow
    "Videon laatu:",                                              // VideoQuality
    "OK",                                                         // Ok
    "Peruuta",                                                    // Cancel
    "Näytä sisäkameran videon esikatselu peilattuna",             // MirrorPreview
    "Kuvien automaattinen parannus",                              // AutoEnhance
    "Välkynnänesto:",                                             // Flickerless
    "Tallennusaika:",                                             // RecordingTime
    "50 Hz",                                                      // Flicker50
    "60 Hz",                                                      // Flicker60
    "Edellinen",                                                  // Previous
    "Seuraava",                                                   // Next
    "Palauta",                                                    // Restore
    "Valmis",                                                     // Done
    "Kyllä",                                                      // Yes
    "Ei",                                                         // No
    "Tervetuloa käyttämään sovellusta Zelo Vantor Camera. \nSisäänrakennettu GPS-moduuli voi lisätä valokuviin ja videoihin sijaintitiedot.\nHaluatko ottaa sen käyttöön?",  // GpsWelcome
    "GPS (paikkatiedot):",  // GpsCaption
    "Pois",                 // Off
    "Päällä",               // On
};
// Fails the build when the number of entries differs from TextId::Count, for example after a new
// id is added without a Finnish text. Entries that change places still compile.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Returns the slot at the id's integer value without any range check, so the id must be below
// TextId::Count. The text is a static literal: never null, valid for the program's lifetime and
// not to be freed.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Finnish supplies no replacement family, so the result is nullptr. With identical definitions in
// each language file, exactly one file of the set can be linked.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
