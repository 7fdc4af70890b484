// Hindi texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Hindi texts, one per TextId, looked up by position. The Devanagari is written directly into the
// literals, so the bytes produced depend on the compiler's execution character set. "GPS", "50Hz"
// and the version digits stay in Latin script, and the time marks are two-character abbreviations.
// GpsWelcome splits into three lines at its "\n" escapes.
const char* const kTexts[] = {
    "लाइब्रेरी",                                         // Library
    "कैमरा",                                            // AboutTitle
    "संस्करण: 1.0.0.101",                                // AboutVersion
    "कॉपीराइट © Zelo Corporation. सर्वाधिकार सुरक्षित.",  // AboutCopyright
    "परिचय",                                           // About
    "सहायता",                                          // Help
    "कैमरा सेटिंग्स",                                      // SettingsTitle
    "सेकंड",                                             // Seconds
    "सेल्फ़-टाइमर:",                                      // SelfTimer
    "कोई सीमा नहीं",                                    // NoLimit
    "घं",                                               // HourMark
    "मि",                                              // MinuteMark
    "से",                                               // SecondMark
    "छवि आकार:",                                       // ImageSize
    "उच्च",                                             // QualityHigh
    "मध्यम",                                            // QualityMedium
    "निम्न",                                            // QualityLow
    "वीडियो गुणवत्ता:",                                  // VideoQuality
    "ठीक है",                                           // Ok
    "रद्द करें",                                          // Cancel
    "अंदर वाले कैमरे के लिए दर्पण वीडियो पूर्वावलोकन दिखाएँ",   // MirrorPreview
    "फ़ोटो स्वतः सुधार",                                  // AutoEnhance
    "झिलमिलाहट रहित:",                                 // Flickerless
    "रिकॉर्डिंग समय:",                                   // RecordingTime
    "50Hz",                                            // Flicker50
    "60Hz",                                            // Flicker60
    "पिछला",                                           // Previous
    "अगला",                                            // Next
    "पुनर्स्थापित करें",                                    // Restore
    "पूर्ण",                                             // Done
    "हाँ",                                              // Yes
    "नहीं",                                             // No
    "Zelo Vantor Camera में आपका स्वागत है. \nअंतर्निहित GPS मॉड्यूल आपकी फ़ोटो और वीडियो में स्थान की जानकारी जोड़ सकता है.\nक्या आप इसे चालू करना चाहते हैं?",  // GpsWelcome
    "GPS (जियो-टैगिंग):",  // GpsCaption
    "बंद",                // Off
    "चालू",               // On
};
// Fails compilation when the entry count is not TextId::Count. It does not check that each text
// matches its id.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Indexes the table by the id's integer value with no range check, so callers must pass an id
// below TextId::Count. The result is a static literal, never null.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Returns nullptr, so Hindi names no replacement family. This function and formText are defined in
// every language file, so one build links only one of them.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
