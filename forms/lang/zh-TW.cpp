// Traditional Chinese texts of the forms.
// The forms use "PMingLiU" in place of the product families in this build.
#include "FormText.h"

namespace pavisk {

namespace {

const char* const kTexts[] = {
    "媒體櫃",                                    // Library
    "相機",                                      // AboutTitle
    "版本: 1.0.0.101",                           // AboutVersion
    "Copyright © Zelo Corporation. 版權所有。",  // AboutCopyright
    "關於",                                      // About
    "說明",                                      // Help
    "相機設定",                                  // SettingsTitle
    "秒",                                        // Seconds
    "自拍計時器:",                               // SelfTimer
    "無限制",                                    // NoLimit
    "時",                                        // HourMark
    "分",                                        // MinuteMark
    "秒",                                        // SecondMark
    "影像大小:",                                 // ImageSize
    "高",                                        // QualityHigh
    "中",                                        // QualityMedium
    "低",                                        // QualityLow
    "視訊品質:",                                 // VideoQuality
    "確定",                                      // Ok
    "取消",                                      // Cancel
    "顯示內側相機的鏡像視訊預覽",                // MirrorPreview
    "相片自動增強",                              // AutoEnhance
    "防閃爍:",                                   // Flickerless
    "錄影時間:",                                 // RecordingTime
    "50Hz",                                      // Flicker50
    "60Hz",                                      // Flicker60
    "上一個",                                    // Previous
    "下一個",                                    // Next
    "還原",                                      // Restore
    "完成",                                      // Done
    "是",                                        // Yes
    "否",                                        // No
    "歡迎使用 Zelo Vantor Camera。\n內建 GPS 模組可以為您的相片和視訊加上位置資訊。\n您要開啟此功能嗎?",  // GpsWelcome
    "GPS (地理標記):",  // GpsCaption
    "關",               // Off
    "開",               // On
};
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

const char* replacementFamily() { return "PMingLiU"; }

}  // namespace pavisk
