// Korean texts of the forms.
// The forms use "Gulim" in place of the product families in this build.
#include "FormText.h"

namespace pavisk {

namespace {

const char* const kTexts[] = {
    "라이브러리",                                           // Library
    "카메라",                                               // AboutTitle
    "버전: 1.0.0.101",                                      // AboutVersion
    "Copyright © Zelo Corporation. 모든 권리 보유.",        // AboutCopyright
    "정보",                                                 // About
    "도움말",                                               // Help
    "카메라 설정",                                          // SettingsTitle
    "초",                                                   // Seconds
    "셀프 타이머:",                                         // SelfTimer
    "제한 없음",                                            // NoLimit
    "시",                                                   // HourMark
    "분",                                                   // MinuteMark
    "초",                                                   // SecondMark
    "이미지 크기:",                                         // ImageSize
    "높음",                                                 // QualityHigh
    "보통",                                                 // QualityMedium
    "낮음",                                                 // QualityLow
    "비디오 품질:",                                         // VideoQuality
    "확인",                                                 // Ok
    "취소",                                                 // Cancel
    "내부 카메라의 비디오 미리 보기를 좌우 반전하여 표시",  // MirrorPreview
    "사진 자동 보정",                                       // AutoEnhance
    "깜박임 방지:",                                         // Flickerless
    "녹화 시간:",                                           // RecordingTime
    "50Hz",                                                 // Flicker50
    "60Hz",                                                 // Flicker60
    "이전",                                                 // Previous
    "다음",                                                 // Next
    "복원",                                                 // Restore
    "완료",                                                 // Done
    "예",                                                   // Yes
    "아니요",                                               // No
    "Zelo Vantor Camera에 오신 것을 환영합니다. \n내장 GPS 모듈로 사진과 비디오에 위치 정보를 태그할 수 있습니다.\nGPS를 켜시겠습니까?",  // GpsWelcome
    "GPS (지오태깅):",  // GpsCaption
    "끄기",             // Off
    "켜기",             // On
};
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

const char* replacementFamily() { return "Gulim"; }

}  // namespace pavisk
