// German texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// German texts, one per TextId, found by position, so the trailing comments only label the entries
// and the array order decides which id an entry serves. The time marks are abbreviations ending in
// a period ("Std.", "Min.", "Sek."), several letters longer than the one-letter marks used for
// English. GpsWelcome breaks into three lines at its "\n" escapes.
const char* const kTexts[] = {
    "Bibliothek",                                              // Library
    "Kamera",                                                  // AboutTitle
    "Version: 1.0.0.101",                                      // AboutVersion
    "Copyright © Zelo Corporation. Alle Rechte vorbehalten.",  // AboutCopyright
    "Info",                                                    // About
    "Hilfe",                                                   // Help
    "Kameraeinstellungen",                                     // SettingsTitle
    "Sekunden",                                                // Seconds
    "Selbstauslöser:",                                         // SelfTimer
    "Keine Begrenzung",                                        // NoLimit
    "Std.",                                                    // HourMark
    "Min.",                                                    // MinuteMark
    "Sek.",                                                    // SecondMark
    "Bildgröße:",                                              // ImageSize
    "Hoch",                                                    // QualityHigh
    "Mittel",                                                  // QualityMedium
    "Niedrig",                                                 // QualityLow
    "Videoqualität:",                                          // VideoQuality
    "OK",                                                      // Ok
    "Abbrechen",                                               // Cancel
    "Gespiegelte Videovorschau für die Frontkamera anzeigen",  // MirrorPreview
    "Automatische Fotoverbesserung",                           // AutoEnhance
    "Flimmerfrei:",                                            // Flickerless
    "Aufnahmedauer:",                                          // RecordingTime
    "50 Hz",                                                   // Flicker50
    "60 Hz",                                                   // Flicker60
    "Zurück",                                                  // Previous
    "Weiter",                                                  // Next
    "Wiederherstellen",                                        // Restore
    "Fertig",                                                  // Done
    "Ja",                                                      // Yes
    "Nein",                                                    // No
    "Willkommen bei Zelo Vantor Camera. \nDas integrierte GPS-Modul kann Ihre Fotos und Videos mit Standortinformationen versehen.\nMöchten Sie es einschalten?",  // GpsWelcome
    "GPS (Geotagging):",  // GpsCaption
    "Aus",                // Off
    "Ein",                // On
};
// Compares the entry count with TextId::Count at compile time, so a missing or surplus text stops
// the build. It cannot detect that two texts have traded places.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Returns the entry at static_cast<int>(id) with no range check, so the caller must pass an id
// below TextId::Count. The pointer refers to a literal that lives for the whole program and is
// never null.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// German supplies no replacement family, so this returns nullptr. The name is defined with
// external linkage in each language file, so a build links exactly one of them.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
