// Dutch texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Lookup is purely positional, so this list follows the TextId enumerators in the order the
// trailing comments give. A line added, removed or moved breaks the mapping for every id after it.
// The strings are literals with static storage, so pointers handed out stay valid for the whole
// run. The \n escapes inside GpsWelcome put its sentences on separate lines.
const char* const kTexts[] = {
    "Bibliotheek",                                                     // Library
    "Camera",                                                          // AboutTitle
    "Versie: 1.0.0.101",                                               // AboutVersion
    "Copyright © Zelo Corporation. Alle rechten voorbehouden.",        // AboutCopyright
    "Info",                                                            // About
    "Help",                                                            // Help
    "Camera-instellingen",                                             // SettingsTitle
    "seconden",                                                        // Seconds
    "Zelfontspanner:",                                                 // SelfTimer
    "Geen limiet",                                                     // NoLimit
    "u",                                                               // HourMark
    "m",                                                               // MinuteMark
    "s",                                                               // SecondMark
    "Afbeeldingsgrootte:",                                             // ImageSize
    "Hoog",                                                            // QualityHigh
    "Gemiddeld",                                                       // QualityMedium
    "Laag",                                                            // QualityLow
    "Videokwaliteit:",                                                 // VideoQuality
    "OK",                                                              // Ok
    "Annuleren",                                                       // Cancel
    "Gespiegeld videovoorbeeld tonen voor de camera aan de voorkant",  // MirrorPreview
    "Foto's automatisch verbeteren",                                   // AutoEnhance
    "Flikkervrij:",                                                    // Flickerless
    "Opnameduur:",                                                     // RecordingTime
    "50 Hz",                                                           // Flicker50
    "60 Hz",                                                           // Flicker60
    "Vorige",                                                          // Previous
    "Volgende",                                                        // Next
    "Herstellen",                                                      // Restore
    "Gereed",                                                          // Done
    "Ja",                                                              // Yes
    "Nee",                                                             // No
    "Welkom bij Zelo Vantor Camera. \nDe ingebouwde GPS-module kan locatiegegevens toevoegen aan uw foto's en video's.\nWilt u deze inschakelen?",  // GpsWelcome
    "GPS (geotagging):",  // GpsCaption
    "Uit",                // Off
    "Aan",                // On
};
// Rejects the build when the table length differs from TextId::Count, for instance if an id is
// added to the enum without a Dutch text. The count check cannot see whether entries sit in the
// right order.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Casts the id to int and uses it directly as the array index, with no range test, so the caller
// must pass an id below Count. If ids start at zero in the order of the comments, Done is 29 and
// returns "Gereed". The result is not owned by the caller and is never freed.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Returns null: the Dutch forms keep their product families. The Japanese and Korean files return
// a family name meant to replace them, so callers have to distinguish null from a name before
// using it.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
