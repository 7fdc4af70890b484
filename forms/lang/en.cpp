// English texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Unlike the other language files, these entries carry no id labels, so the only link between a
// text and its TextId is its position. The first entry is Library and the last is On, in the same
// order as the labelled tables.
const char* const kTexts[] = {
    "Library",
    "Camera",
    "Version: 1.0.0.101",
    "Copyright © Zelo Corporation. All rights reserved.",
    "About",
    "Help",
    "Camera Settings",
    "Seconds",
    "Self-timer:",
    "No limit",
    "H",
    "M",
    "S",
    "Image Size:",
    "High",
    "Medium",
    "Low",
    "Video Quality:",
    "OK",
    "Cancel",
    "Show mirrored video preview for inward camera",
    "Photo Auto Enhance",
    "Flickerless:",
    "Recording Time:",
    "50Hz",
    "60Hz",
    "Previous",
    "Next",
    "Restore",
    "Done",
    "Yes",
    "No",
    "Welcome to Zelo Vantor Camera. \nThe embedded GPS module can tag your photos and videos with location information.\nWould you like to turn it on?",
    "GPS (Geo-tagging):",
    "Off",
    "On",
};
// Catches a length mismatch with TextId::Count but not a reordering.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// The id must be below TextId::Count. The result points at a static literal.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// No replacement family for English, so this returns nullptr.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
