// Japanese texts of the forms.
// The forms use "MS Gothic" in place of the product families in this build.
#include "FormText.h"

namespace pavisk {

namespace {

const char* const kTexts[] = {
    "ライブラリ",                                                // Library
    "カメラ",                                                    // AboutTitle
    "バージョン: 1.0.0.101",                                     // AboutVersion
    "Copyright © Zelo Corporation. 無断複写・転載を禁じます。",  // AboutCopyright
    "バージョン情報",                                            // About
    "ヘルプ",                                                    // Help
    "カメラの設定",                                              // SettingsTitle
    "秒",                                                        // Seconds
    "セルフタイマー:",                                           // SelfTimer
    "制限なし",                                                  // NoLimit
    "時",                                                        // HourMark
    "分",                                                        // MinuteMark
    "秒",                                                        // SecondMark
    "画像サイズ:",                                               // ImageSize
    "高",                                                        // QualityHigh
    "中",                                                        // QualityMedium
    "低",                                                        // QualityLow
    "ビデオ画質:",                                               // VideoQuality
    "OK",                                                        // Ok
    "キャンセル",                                                // Cancel
    "内側カメラのビデオ プレビューを左右反転して表示する",       // MirrorPreview
    "写真の自動補正",                                            // AutoEnhance
    "フリッカー防止:",                                           // Flickerless
    "録画時間:",                                                 // RecordingTime
    "50Hz",                                                      // Flicker50
    "60Hz",                                                      // Flicker60
    "前へ",                                                      // Previous
    "次へ",                                                      // Next
    "元に戻す",                                                  // Restore
    "完了",                                                      // Done
    "はい",                                                      // Yes
    "いいえ",                                                    // No
    "Zelo Vantor Camera へようこそ。\n内蔵 GPS モジュールで写真やビデオに位置情報を付けることができます。\nオンにしますか?",  // GpsWelcome
    "GPS (ジオタグ):",  // GpsCaption
    "オフ",             // Off
    "オン",             // On
};
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

const char* replacementFamily() { return "MS Gothic"; }

}  // namespace pavisk
