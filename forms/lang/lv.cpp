// Latvian texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Texts are found only by index, so this list must keep the exact order of the TextId enumerators
// shown in the trailing comments. A new id needs its text at the matching position, not at the
// end. Short marks such as "h", "min" and "s" sit in their own slots, apart from the full word for
// Seconds. The embedded \n breaks the welcome message into lines.
const char* const kTexts[] = {
    "Bibliotēka",                                                   // Library
    "Kamera",                                                       // AboutTitle
    "Versija: 1.0.0.101",                                           // AboutVersion
    "Autortiesības © Zelo Corporation. Visas tiesības paturētas.",  // AboutCopyright
    "Par",                                                          // About
    "Palīdzība",                                                    // Help
    "Kameras iestatījumi",                                          // SettingsTitle
    "sekundes",                                                     // Seconds
    "Taimeris:",                                                    // SelfTimer
    "Bez ierobežojuma",                                             // NoLimit
    "h",                                                            // HourMark
    "min",                                                          // MinuteMark
    "s",                                                            // SecondMark
    "Attēla lielums:",                                              // ImageSize
    "Augsta",                                                       // QualityHigh
    "Vidēja",                                                       // QualityMedium
    "Zema",                                                         // QualityLow
    "Video kvalitāte:",                                             // VideoQuality
    "Labi",                                                         // Ok
    "Atcelt",                                                       // Cancel
    "Rādīt spoguļattēla video priekšskatījumu iekšējai kamerai",    // MirrorPreview
    "Fotoattēlu automātiska uzlabošana",                            // AutoEnhance
    "Mirgošanas novēršana:",                                        // Flickerless
    "Ierakstīšanas laiks:",                                         // RecordingTime
    "50 Hz",                                                        // Flicker50
    "60 Hz",                                                        // Flicker60
    "Iepriekšējais",                                                // Previous
    "Nākamais",                                                     // Next
    "Atjaunot",                                                     // Restore
    "Gatavs",                                                       // Done
    "Jā",                                                           // Yes
    "Nē",                                                           // No
    "Laipni lūdzam Zelo Vantor Camera. \nIebūvētais GPS modulis var pievienot jūsu fotoattēliem un video atrašanās vietas informāciju.\nVai vēlaties to ieslēgt?",  // GpsWelcome
    "GPS (ģeogrāfiskās atzīmes):",  // GpsCaption
    "Izsl.",                        // Off
    "Iesl.",                        // On
};
// Makes the compiler reject the file when the number of texts and TextId::Count disagree. With 36
// texts here, Count has to be 36 as well. Matching counts say nothing about order, which still has
// to be kept by hand.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Returns the entry at the id's integer value, with no check, so ids at or past Count are outside
// the table's range and must not be passed. If TextId counts from zero in the commented order, Yes
// is 30 and maps to "Jā". The string is a literal that lives as long as the program.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Yields null, so the Latvian forms use no replacement family. The Japanese and Korean files
// instead return a family name said to stand in for the product families. Because either case can
// occur, callers need to handle null here.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
