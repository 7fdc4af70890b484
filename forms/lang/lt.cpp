// Lithuanian texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Position in this array is the only link between a text and its id, so the sequence must match
// the TextId enumerators named in the comments. Seconds and SecondMark both read "sek." yet stay
// as two entries, because each id needs its own slot. GpsWelcome holds two line breaks, giving a
// three-line prompt.
const char* const kTexts[] = {
    "Biblioteka",                                                 // Library
    "Kamera",                                                     // AboutTitle
    "Versija: 1.0.0.101",                                         // AboutVersion
    "Autorių teisės © Zelo Corporation. Visos teisės saugomos.",  // AboutCopyright
    "Apie",                                                       // About
    "Žinynas",                                                    // Help
    "Kameros nustatymai",                                         // SettingsTitle
    "sek.",                                                       // Seconds
    "Laikmatis:",                                                 // SelfTimer
    "Be apribojimų",                                              // NoLimit
    "val.",                                                       // HourMark
    "min.",                                                       // MinuteMark
    "sek.",                                                       // SecondMark
    "Vaizdo dydis:",                                              // ImageSize
    "Aukšta",                                                     // QualityHigh
    "Vidutinė",                                                   // QualityMedium
    "Žema",                                                       // QualityLow
    "Vaizdo įrašo kokybė:",                                       // VideoQuality
    "Gerai",                                                      // Ok
    "Atšaukti",                                                   // Cancel
    "Rodyti veidrodinę vaizdo peržiūrą vidinei kamerai",          // MirrorPreview
    "Automatinis nuotraukų gerinimas",                            // AutoEnhance
    "Mirgėjimo slopinimas:",                                      // Flickerless
    "Įrašymo laikas:",                                            // RecordingTime
    "50 Hz",                                                      // Flicker50
    "60 Hz",                                                      // Flicker60
    "Ankstesnis",                                                 // Previous
    "Kitas",                                                      // Next
    "Atkurti",                                                    // Restore
    "Atlikta",                                                    // Done
    "Taip",                                                       // Yes
    "Ne",                                                         // No
    "Sveiki atvykę į Zelo Vantor Camera. \nĮtaisytasis GPS modulis gali pažymėti jūsų nuotraukas ir vaizdo įrašus vietos informacija.\nAr norite jį įjungti?",  // GpsWelcome
    "GPS (geografinės žymos):",  // GpsCaption
    "Išj.",                      // Off
    "Įj.",                       // On
};
// Compares the element count, computed as the array size divided by one pointer's size, with
// TextId::Count while compiling. Adding an enumerator without a text here, or a text without an
// enumerator, makes the build fail. A reordered pair passes unnoticed.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Converts the id to int and returns that slot directly, which requires id to be a real text id
// below Count. If ids count from zero in the commented order, TextId::Ok is 18 and gives "Gerai".
// The returned pointer refers to a literal with static storage, valid for the program's lifetime.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// No replacement family for Lithuanian, so null comes back. Only files such as ja and ko name a
// family to use in place of the product ones, so the result must be checked before use.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
