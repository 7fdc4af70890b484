// Turkish texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Turkish texts, one per TextId, ordered like the enum since the ordinal is the index; each
// trailing comment names the id it must match. HourMark, MinuteMark and SecondMark are the
// two-letter "sa", "dk" and "sn", which are longer than the one-letter marks in some languages.
// The literals have static storage, so the returned pointers stay valid. GpsWelcome is split into
// three lines by "\n".
const char* const kTexts[] = {
    "Kitaplık",                                               // Library
    "Kamera",                                                 // AboutTitle
    "Sürüm: 1.0.0.101",                                       // AboutVersion
    "Telif Hakkı © Zelo Corporation. Tüm hakları saklıdır.",  // AboutCopyright
    "Hakkında",                                               // About
    "Yardım",                                                 // Help
    "Kamera Ayarları",                                        // SettingsTitle
    "saniye",                                                 // Seconds
    "Zamanlayıcı:",                                           // SelfTimer
    "Sınır yok",                                              // NoLimit
    "sa",                                                     // HourMark
    "dk",                                                     // MinuteMark
    "sn",                                                     // SecondMark
    "Görüntü Boyutu:",                                        // ImageSize
    "Yüksek",                                                 // QualityHigh
    "Orta",                                                   // QualityMedium
    "Düşük",                                                  // QualityLow
    "Video Kalitesi:",                                        // VideoQuality
    "Tamam",                                                  // Ok
    "İptal",                                                  // Cancel
    "İç kamera için aynalanmış video önizlemesini göster",    // MirrorPreview
    "Fotoğrafı Otomatik İyileştir",                           // AutoEnhance
    "Titreşimsiz:",                                           // Flickerless
    "Kayıt Süresi:",                                          // RecordingTime
    "50 Hz",                                                  // Flicker50
    "60 Hz",                                                  // Flicker60
    "Önceki",                                                 // Previous
    "Sonraki",                                                // Next
    "Geri Yükle",                                             // Restore
    "Bitti",                                                  // Done
    "Evet",                                                   // Yes
    "Hayır",                                                  // No
    "Zelo Vantor Camera uygulamasına hoş geldiniz. \nYerleşik GPS modülü fotoğraflarınıza ve videolarınıza konum bilgisi ekleyebilir.\nAçmak ister misiniz?",  // GpsWelcome
    "GPS (Coğrafi etiketleme):",  // GpsCaption
    "Kapalı",                     // Off
    "Açık",                       // On
};
// Matches the entry count against TextId::Count at compile time. A new or removed id breaks the
// build until this list follows. A swapped pair of entries still compiles.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Returns the entry at the id's ordinal, with no bounds check, so the id must be below
// TextId::Count. Ordinal 19, which the comments call Cancel, yields "İptal".
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// nullptr names no replacement family for Turkish, whereas the Simplified Chinese file returns
// one. Each language file defines formText and this function with external linkage, so a build
// links exactly one.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
