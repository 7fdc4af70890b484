// Thai texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Thai texts, one per TextId in enum order, because the id's ordinal is the index; the trailing
// comments name the ids. Flicker50 and Flicker60 have no space before "Hz", and AboutCopyright
// ends without a period. Each literal lives for the whole program. GpsWelcome uses "\n" for three
// lines.
const char* const kTexts[] = {
    "คลังภาพ",                                  // Library
    "กล้อง",                                    // AboutTitle
    "เวอร์ชัน: 1.0.0.101",                       // AboutVersion
    "ลิขสิทธิ์ © Zelo Corporation สงวนลิขสิทธิ์",      // AboutCopyright
    "เกี่ยวกับ",                                  // About
    "วิธีใช้",                                    // Help
    "การตั้งค่ากล้อง",                             // SettingsTitle
    "วินาที",                                    // Seconds
    "ตั้งเวลาถ่าย:",                              // SelfTimer
    "ไม่จำกัด",                                  // NoLimit
    "ชม.",                                     // HourMark
    "น.",                                      // MinuteMark
    "วิ.",                                      // SecondMark
    "ขนาดภาพ:",                                // ImageSize
    "สูง",                                      // QualityHigh
    "ปานกลาง",                                 // QualityMedium
    "ต่ำ",                                      // QualityLow
    "คุณภาพวิดีโอ:",                              // VideoQuality
    "ตกลง",                                    // Ok
    "ยกเลิก",                                   // Cancel
    "แสดงภาพตัวอย่างวิดีโอแบบกลับด้านสำหรับกล้องหน้า",  // MirrorPreview
    "ปรับปรุงภาพถ่ายอัตโนมัติ",                      // AutoEnhance
    "ลดการกะพริบ:",                             // Flickerless
    "เวลาบันทึก:",                               // RecordingTime
    "50Hz",                                    // Flicker50
    "60Hz",                                    // Flicker60
    "ก่อนหน้า",                                  // Previous
    "ถัดไป",                                    // Next
    "คืนค่า",                                    // Restore
    "เสร็จสิ้น",                                  // Done
    "ใช่",                                      // Yes
    "ไม่",                                      // No
    "ยินดีต้อนรับสู่ Zelo Vantor Camera \nโมดูล GPS ในตัวสามารถใส่ข้อมูลตำแหน่งให้กับภาพถ่ายและวิดีโอของคุณ\nคุณต้องการเปิดใช้งานหรือไม่",  // GpsWelcome
    "GPS (แท็กตำแหน่ง):",  // GpsCaption
    "ปิด",                // Off
    "เปิด",               // On
};
// Requires exactly TextId::Count entries, so a missing or extra Thai text stops the build. Order
// is not checked.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Indexes by the id's ordinal without a range check. Only ids below TextId::Count are valid.
// Ordinal 24, listed as Flicker50, returns "50Hz".
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Returns nullptr: no replacement family for Thai, unlike the Simplified Chinese file. Only one
// language file can be linked, because each defines these functions in pavisk.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
