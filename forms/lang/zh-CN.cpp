// Simplified Chinese texts of the forms.
// The forms use "宋体" in place of the product families in this build.
#include "FormText.h"

namespace pavisk {

namespace {

const char* const kTexts[] = {
    "媒体库",                                        // Library
    "相机",                                          // AboutTitle
    "版本: 1.0.0.101",                               // AboutVersion
    "Copyright © Zelo Corporation. 保留所有权利。",  // AboutCopyright
    "关于",                                          // About
    "帮助",                                          // Help
    "相机设置",                                      // SettingsTitle
    "秒",                                            // Seconds
    "自拍定时器:",                                   // SelfTimer
    "无限制",                                        // NoLimit
    "时",                                            // HourMark
    "分",                                            // MinuteMark
    "秒",                                            // SecondMark
    "图像大小:",                                     // ImageSize
    "高",                                            // QualityHigh
    "中",                                            // QualityMedium
    "低",                                            // QualityLow
    "视频质量:",                                     // VideoQuality
    "确定",                                          // Ok
    "取消",                                          // Cancel
    "为内置摄像头显示镜像视频预览",                  // MirrorPreview
    "照片自动增强",                                  // AutoEnhance
    "防闪烁:",                                       // Flickerless
    "录制时间:",                                     // RecordingTime
    "50Hz",                                          // Flicker50
    "60Hz",                                          // Flicker60
    "上一个",                                        // Previous
    "下一个",                                        // Next
    "还原",                                          // Restore
    "完成",                                          // Done
    "是",                                            // Yes
    "否",                                            // No
    "欢迎使用 Zelo Vantor Camera。\n内置 GPS 模块可以为您的照片和视频添加位置信息。\n是否要将其打开?",  // GpsWelcome
    "GPS (地理标记):",  // GpsCaption
    "关",               // Off
    "开",               // On
};
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

const char* replacementFamily() { return "宋体"; }

}  // namespace pavisk
