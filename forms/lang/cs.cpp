// Czech texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Czech table, indexed by TextId value exactly like the other language tables. The line order must
// follow the id order named in the trailing comments, because formText reads by position alone. A
// missing line would shift every later text onto the wrong control.
const char* const kTexts[] = {
    "Knihovna",                                                // Library
    "Fotoaparát",                                              // AboutTitle
    "Verze: 1.0.0.101",                                        // AboutVersion
    "Copyright © Zelo Corporation. Všechna práva vyhrazena.",  // AboutCopyright
    "O aplikaci",                                              // About
    "Nápověda",                                                // Help
    "Nastavení fotoaparátu",                                   // SettingsTitle
    "sekund",                                                  // Seconds
    "Samospoušť:",                                             // SelfTimer
    "Bez omezení",                                             // NoLimit
    "h",                                                       // HourMark
    "min",                                                     // MinuteMark
    "s",                                                       // SecondMark
    "Velikost obrázku:",                                       // ImageSize
    "Vysoká",                                                  // QualityHigh
    "Střední",                                                 // QualityMedium
    "Nízká",                                                   // QualityLow
    "Kvalita videa:",                                          // VideoQuality
    "OK",                                                      // Ok
    "Zrušit",                                                  // Cancel
    "Zobrazit zrcadlený náhled videa pro přední kameru",       // MirrorPreview
    "Automatické vylepšení fotografií",                        // AutoEnhance
    "Potlačení blikání:",                                      // Flickerless
    "Doba záznamu:",                                           // RecordingTime
    "50 Hz",                                                   // Flicker50
    "60 Hz",                                                   // Flicker60
    "Předchozí",                                               // Previous
    "Další",                                                   // Next
    "Obnovit",                                                 // Restore
    "Hotovo",                                                  // Done
    "Ano",                                                     // Yes
    "Ne",                                                      // No
    "Vítá vás Zelo Vantor Camera. \nVestavěný modul GPS může k fotografiím a videím přidávat informace o poloze.\nChcete jej zapnout?",  // GpsWelcome
    "GPS (geotagování):",  // GpsCaption
    "Vyp.",                // Off
    "Zap.",                // On
};
// Compares the entry count, here 36, with TextId::Count, so a table that is too short or too long
// fails to build. It cannot detect two entries that have traded places.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Plain array lookup with no bounds check. An id must be below TextId::Count, and TextId::Count
// itself is not a valid argument.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Null for Czech, the same as in the Bulgarian table, so this language asks for no font family of
// its own.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
