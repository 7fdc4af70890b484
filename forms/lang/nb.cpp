// Norwegian texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// The array index equals the TextId value, so each line must stand where its commented id falls in
// the enumeration. Moving one line changes which text every later id shows. The unnamed namespace
// keeps the table internal to this file, so other language files can declare their own table under
// the same name. The welcome prompt spans three lines through its \n escapes.
const char* const kTexts[] = {
    "Bibliotek",                                                       // Library
    "Kamera",                                                          // AboutTitle
    "Versjon: 1.0.0.101",                                              // AboutVersion
    "Copyright © Zelo Corporation. Med enerett.",                      // AboutCopyright
    "Om",                                                              // About
    "Hjelp",                                                           // Help
    "Kamerainnstillinger",                                             // SettingsTitle
    "sekunder",                                                        // Seconds
    "Selvutløser:",                                                    // SelfTimer
    "Ingen grense",                                                    // NoLimit
    "t",                                                               // HourMark
    "m",                                                               // MinuteMark
    "s",                                                               // SecondMark
    "Bildestørrelse:",                                                 // ImageSize
    "Høy",                                                             // QualityHigh
    "Middels",                                                         // QualityMedium
    "Lav",                                                             // QualityLow
    "Videokvalitet:",                                                  // VideoQuality
    "OK",                                                              // Ok
    "Avbryt",                                                          // Cancel
    "Vis speilvendt forhåndsvisning for det innoverrettede kameraet",  // MirrorPreview
    "Automatisk bildeforbedring",                                      // AutoEnhance
    "Flimmerfri:",                                                     // Flickerless
    "Opptakstid:",                                                     // RecordingTime
    "50 Hz",                                                           // Flicker50
    "60 Hz",                                                           // Flicker60
    "Forrige",                                                         // Previous
    "Neste",                                                           // Next
    "Gjenopprett",                                                     // Restore
    "Ferdig",                                                          // Done
    "Ja",                                                              // Yes
    "Nei",                                                             // No
    "Velkommen til Zelo Vantor Camera. \nDen innebygde GPS-modulen kan merke bildene og videoene dine med stedsinformasjon.\nVil du slå den på?",  // GpsWelcome
    "GPS (geomerking):",  // GpsCaption
    "Av",                 // Off
    "På",                 // On
};
// Holds the table length equal to TextId::Count at compile time, so an enumerator added without a
// Norwegian text, or an extra text, stops the build. For the 36 entries present, Count must be 36.
// Two texts swapped with each other still pass this check.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Performs a plain array read at the id's integer position, so id must stay below Count. Assuming
// ids count from zero in the commented order, Next is 27 and maps to "Neste". Since each language
// file defines this same external function, exactly one of these files can be in a linked program.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Null here means Norwegian needs no replacement family, while ja and ko return a family name for
// the forms to use instead. Code that reads the result must therefore cope with a null pointer.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
