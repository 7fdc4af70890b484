// Bulgarian texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Entries are looked up by the numeric value of a TextId, so an entry's position is its id. The
// trailing comment names the id each line is meant for. Inserting, dropping or swapping a line
// shifts or mislabels every later text. Entries such as OK or 50 Hz are the same in every language
// but still need their slot to keep the positions aligned. The embedded \n breaks split the GPS
// welcome text into three lines.
const char* const kTexts[] = {
    "Библиотека",                                                     // Library
    "Камера",                                                         // AboutTitle
    "Версия: 1.0.0.101",                                              // AboutVersion
    "Copyright © Zelo Corporation. Всички права запазени.",           // AboutCopyright
    "Относно",                                                        // About
    "Помощ",                                                          // Help
    "Настройки на камерата",                                          // SettingsTitle
    "секунди",                                                        // Seconds
    "Самоснимачка:",                                                  // SelfTimer
    "Без ограничение",                                                // NoLimit
    "ч",                                                              // HourMark
    "м",                                                              // MinuteMark
    "с",                                                              // SecondMark
    "Размер на изображението:",                                       // ImageSize
    "Високо",                                                         // QualityHigh
    "Средно",                                                         // QualityMedium
    "Ниско",                                                          // QualityLow
    "Качество на видеото:",                                           // VideoQuality
    "OK",                                                             // Ok
    "Отказ",                                                          // Cancel
    "Показване на огледална видеовизуализация за вътрешната камера",  // MirrorPreview
    "Автоматично подобряване на снимки",                              // AutoEnhance
    "Без трептене:",                                                  // Flickerless
    "Време за запис:",                                                // RecordingTime
    "50 Hz",                                                          // Flicker50
    "60 Hz",                                                          // Flicker60
    "Предишно",                                                       // Previous
    "Следващо",                                                       // Next
    "Възстанови",                                                     // Restore
    "Готово",                                                         // Done
    "Да",                                                             // Yes
    "Не",                                                             // No
    "Добре дошли в Zelo Vantor Camera. \nВграденият GPS модул може да добавя информация за местоположение към вашите снимки и видеоклипове.\nИскате ли да го включите?",  // GpsWelcome
    "GPS (геомаркиране):",  // GpsCaption
    "Изкл.",                // Off
    "Вкл.",                 // On
};
// The table has 36 entries, so the build fails unless TextId::Count is also 36. The check catches
// only a missing or extra text. Two texts in the wrong order still compile.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Casts the id to int and indexes the table directly, with no range check. Callers must pass a
// real id below TextId::Count. For example, the id whose comment is Ok sits at index 18 only if
// TextId lists ids in the table's order starting at zero.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Always null for this language, so the Bulgarian forms supply no font family of their own.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
