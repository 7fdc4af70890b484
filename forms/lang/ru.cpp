// Russian texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Russian texts, one per TextId and ordered like the enum, because formText uses the id's ordinal
// as the index; keep each entry beside the id named in its trailing comment. Seconds ("сек.") and
// SecondMark ("с") are separate ids with separate forms. AboutCopyright begins with the © sign.
// The entries are literals, so the pointers returned remain valid for the program's lifetime.
const char* const kTexts[] = {
    "Библиотека",                                                  // Library
    "Камера",                                                      // AboutTitle
    "Версия: 1.0.0.101",                                           // AboutVersion
    "© Zelo Corporation. Все права защищены.",                     // AboutCopyright
    "О программе",                                                 // About
    "Справка",                                                     // Help
    "Настройки камеры",                                            // SettingsTitle
    "сек.",                                                        // Seconds
    "Автоспуск:",                                                  // SelfTimer
    "Без ограничения",                                             // NoLimit
    "ч",                                                           // HourMark
    "мин",                                                         // MinuteMark
    "с",                                                           // SecondMark
    "Размер изображения:",                                         // ImageSize
    "Высокое",                                                     // QualityHigh
    "Среднее",                                                     // QualityMedium
    "Низкое",                                                      // QualityLow
    "Качество видео:",                                             // VideoQuality
    "ОК",                                                          // Ok
    "Отмена",                                                      // Cancel
    "Зеркальный предварительный просмотр для фронтальной камеры",  // MirrorPreview
    "Автоулучшение фото",                                          // AutoEnhance
    "Подавление мерцания:",                                        // Flickerless
    "Время записи:",                                               // RecordingTime
    "50 Гц",                                                       // Flicker50
    "60 Гц",                                                       // Flicker60
    "Назад",                                                       // Previous
    "Далее",                                                       // Next
    "Восстановить",                                                // Restore
    "Готово",                                                      // Done
    "Да",                                                          // Yes
    "Нет",                                                         // No
    "Добро пожаловать в Zelo Vantor Camera. \nВстроенный модуль GPS может добавлять сведения о местоположении к вашим фото и видео.\nВключить его?",  // GpsWelcome
    "GPS (геотеги):",  // GpsCaption
    "Выкл.",           // Off
    "Вкл.",            // On
};
// Ties the array length to TextId::Count at compile time. Adding or removing an id without
// updating this list fails the build. Reordered entries are not detected.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Returns the entry at the id's ordinal, with no range check. An id at or past TextId::Count reads
// outside kTexts, so only real text ids may be passed. Ordinal 1, listed as AboutTitle, gives
// "Камера".
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// No replacement family for Russian: nullptr, unlike the named family the Simplified Chinese file
// returns. Every language file defines this and formText with the same external names, so each
// build links just one language file.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
