// Greek texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Greek texts in TextId order, selected by index rather than by the trailing labels. The Greek
// letters are written straight into the literals, so the bytes the forms receive follow the
// compiler's execution character set. The hour, minute and second marks are single Greek letters,
// while "OK", "GPS" and "50 Hz" stay in Latin script. Off and On are shortened forms ending in a
// period, and GpsWelcome breaks into three lines at its "\n" escapes.
const char* const kTexts[] = {
    "Βιβλιοθήκη",                                                           // Library
    "Κάμερα",                                                               // AboutTitle
    "Έκδοση: 1.0.0.101",                                                    // AboutVersion
    "Copyright © Zelo Corporation. Με την επιφύλαξη παντός δικαιώματος.",   // AboutCopyright
    "Πληροφορίες",                                                          // About
    "Βοήθεια",                                                              // Help
    "Ρυθμίσεις κάμερας",                                                    // SettingsTitle
    "δευτερόλεπτα",                                                         // Seconds
    "Χρονοδιακόπτης:",                                                      // SelfTimer
    "Χωρίς όριο",                                                           // NoLimit
    "ώ",                                                                    // HourMark
    "λ",                                                                    // MinuteMark
    "δ",                                                                    // SecondMark
    "Μέγεθος εικόνας:",                                                     // ImageSize
    "Υψηλή",                                                                // QualityHigh
    "Μεσαία",                                                               // QualityMedium
    "Χαμηλή",                                                               // QualityLow
    "Ποιότητα βίντεο:",                                                     // VideoQuality
    "OK",                                                                   // Ok
    "Άκυρο",                                                                // Cancel
    "Εμφάνιση κατοπτρικής προεπισκόπησης βίντεο για την εσωτερική κάμερα",  // MirrorPreview
    "Αυτόματη βελτίωση φωτογραφιών",                                        // AutoEnhance
    "Χωρίς τρεμόπαιγμα:",                                                   // Flickerless
    "Χρόνος εγγραφής:",                                                     // RecordingTime
    "50 Hz",                                                                // Flicker50
    "60 Hz",                                                                // Flicker60
    "Προηγούμενο",                                                          // Previous
    "Επόμενο",                                                              // Next
    "Επαναφορά",                                                            // Restore
    "Τέλος",                                                                // Done
    "Ναι",                                                                  // Yes
    "Όχι",                                                                  // No
    "Καλώς ορίσατε στο Zelo Vantor Camera. \nΗ ενσωματωμένη μονάδα GPS μπορεί να προσθέτει πληροφορίες τοποθεσίας στις φωτογραφίες και τα βίντεό σας.\nΘέλετε να την ενεργοποιήσετε;",  // GpsWelcome
    "GPS (γεωσήμανση):",  // GpsCaption
    "Απενεργ.",           // Off
    "Ενεργ.",             // On
};
// Fails compilation unless the table has exactly TextId::Count entries, 36 as the labels stand. A
// text dropped or added without a matching id change is caught, but a reordering is not.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Casts the id to int and indexes the table directly with no bounds check, so the id must name a
// real entry below TextId::Count. The returned pointer refers to a static literal, so it is never
// null and the caller must not release it.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Always nullptr for Greek, so callers receive no replacement family with these texts. Since every
// language file defines this and formText under the same names, only one can be part of a linked
// program.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
