// Swedish texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Swedish texts, one per TextId and in the enum's order, since formText indexes by ordinal; the
// trailing comments say which id each entry serves. AboutCopyright ends in "Med ensamrätt." and
// Seconds is "sekunder". The entries are literals with static storage, so callers may keep the
// pointers. The "\n" characters in GpsWelcome split it into three lines.
const char* const kTexts[] = {
    "Bibliotek",                                                    // Library
    "Kamera",                                                       // AboutTitle
    "Version: 1.0.0.101",                                           // AboutVersion
    "Copyright © Zelo Corporation. Med ensamrätt.",                 // AboutCopyright
    "Om",                                                           // About
    "Hjälp",                                                        // Help
    "Kamerainställningar",                                          // SettingsTitle
    "sekunder",                                                     // Seconds
    "Självutlösare:",                                               // SelfTimer
    "Ingen gräns",                                                  // NoLimit
    "h",                                                            // HourMark
    "min",                                                          // MinuteMark
    "s",                                                            // SecondMark
    "Bildstorlek:",                                                 // ImageSize
    "Hög",                                                          // QualityHigh
    "Medel",                                                        // QualityMedium
    "Låg",                                                          // QualityLow
    "Videokvalitet:",                                               // VideoQuality
    "OK",                                                           // Ok
    "Avbryt",                                                       // Cancel
    "Visa spegelvänd förhandsvisning för den inåtriktade kameran",  // MirrorPreview
    "Automatisk fotoförbättring",                                   // AutoEnhance
    "Flimmerskydd:",                                                // Flickerless
    "Inspelningstid:",                                              // RecordingTime
    "50 Hz",                                                        // Flicker50
    "60 Hz",                                                        // Flicker60
    "Föregående",                                                   // Previous
    "Nästa",                                                        // Next
    "Återställ",                                                    // Restore
    "Klar",                                                         // Done
    "Ja",                                                           // Yes
    "Nej",                                                          // No
    "Välkommen till Zelo Vantor Camera. \nDen inbyggda GPS-modulen kan märka dina foton och videor med platsinformation.\nVill du aktivera den?",  // GpsWelcome
    "GPS (geotaggning):",  // GpsCaption
    "Av",                  // Off
    "På",                  // On
};
// Fails compilation when the entry count differs from TextId::Count, so adding or deleting an id
// forces an update here. Swapped entries are not detected, so keep the order.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Looks up the entry at the id's ordinal with no bounds check. The id must be below TextId::Count.
// Ordinal 31, which the comments list as No, gives "Nej".
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// nullptr means Swedish names no replacement family, unlike the Simplified Chinese file. These
// functions have the same external names in every language file, so each build links one language
// file only.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
