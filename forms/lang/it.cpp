// Italian texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Each slot is addressed by the integer value of a TextId, so the entries keep the enumerator
// order given in the trailing comments. The table sits in an unnamed namespace, so every language
// file can use the name kTexts without a link clash. Ids such as Seconds and SecondMark keep
// separate slots even where their texts are alike.
const char* const kTexts[] = {
    "Raccolta",                                                    // Library
    "Fotocamera",                                                  // AboutTitle
    "Versione: 1.0.0.101",                                         // AboutVersion
    "Copyright © Zelo Corporation. Tutti i diritti riservati.",    // AboutCopyright
    "Informazioni",                                                // About
    "Guida",                                                       // Help
    "Impostazioni fotocamera",                                     // SettingsTitle
    "secondi",                                                     // Seconds
    "Autoscatto:",                                                 // SelfTimer
    "Nessun limite",                                               // NoLimit
    "h",                                                           // HourMark
    "min",                                                         // MinuteMark
    "s",                                                           // SecondMark
    "Dimensioni immagine:",                                        // ImageSize
    "Alta",                                                        // QualityHigh
    "Media",                                                       // QualityMedium
    "Bassa",                                                       // QualityLow
    "Qualità video:",                                              // VideoQuality
    "OK",                                                          // Ok
    "Annulla",                                                     // Cancel
    "Mostra anteprima video speculare per la fotocamera interna",  // MirrorPreview
    "Miglioramento automatico foto",                               // AutoEnhance
    "Antisfarfallio:",                                             // Flickerless
    "Durata registrazione:",                                       // RecordingTime
    "50 Hz",                                                       // Flicker50
    "60 Hz",                                                       // Flicker60
    "Precedente",                                                  // Previous
    "Successivo",                                                  // Next
    "Ripristina",                                                  // Restore
    "Fine",                                                        // Done
    "Sì",                                                          // Yes
    "No",                                                          // No
    "Benvenuti in Zelo Vantor Camera. \nIl modulo GPS integrato può aggiungere informazioni sulla posizione a foto e video.\nAttivarlo?",  // GpsWelcome
    "GPS (geotag):",  // GpsCaption
    "Disattivato",    // Off
    "Attivato",       // On
};
// Stops the build when the entry count and TextId::Count differ, for example 35 entries against a
// Count of 36. Entries placed in the wrong order still compile, so this check alone does not prove
// the mapping.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Looks up directly by position with no bounds test, so id has to be below Count. If TextId counts
// from zero in the order of the comments, TextId::Cancel is 19 and yields "Annulla". Every
// language file defines this same external function, so only one of them can be linked into a
// build.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// A null result means the Italian forms keep the product families. The Japanese and Korean files
// return a family name to use in their place, so a caller must test for null before treating the
// result as a name.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
