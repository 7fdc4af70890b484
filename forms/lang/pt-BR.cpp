// Brazilian Portuguese texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Texts are bound to ids only by their place in this array, so the order has to track the TextId
// enumerators named in the trailing comments. Putting a new text anywhere but its id's position
// moves every following text onto a neighbouring id. Being an unnamed-namespace table, it stays
// local to this file, so each language can define its own kTexts without conflict.
const char* const kTexts[] = {
    "Biblioteca",                                                     // Library
    "Câmera",                                                         // AboutTitle
    "Versão: 1.0.0.101",                                              // AboutVersion
    "Copyright © Zelo Corporation. Todos os direitos reservados.",    // AboutCopyright
    "Sobre",                                                          // About
    "Ajuda",                                                          // Help
    "Configurações da câmera",                                        // SettingsTitle
    "segundos",                                                       // Seconds
    "Temporizador:",                                                  // SelfTimer
    "Sem limite",                                                     // NoLimit
    "h",                                                              // HourMark
    "min",                                                            // MinuteMark
    "s",                                                              // SecondMark
    "Tamanho da imagem:",                                             // ImageSize
    "Alta",                                                           // QualityHigh
    "Média",                                                          // QualityMedium
    "Baixa",                                                          // QualityLow
    "Qualidade do vídeo:",                                            // VideoQuality
    "OK",                                                             // Ok
    "Cancelar",                                                       // Cancel
    "Mostrar visualização de vídeo espelhada para a câmera frontal",  // MirrorPreview
    "Aprimoramento automático de fotos",                              // AutoEnhance
    "Antioscilação:",                                                 // Flickerless
    "Tempo de gravação:",                                             // RecordingTime
    "50 Hz",                                                          // Flicker50
    "60 Hz",                                                          // Flicker60
    "Anterior",                                                       // Previous
    "Próximo",                                                        // Next
    "Restaurar",                                                      // Restore
    "Concluído",                                                      // Done
    "Sim",                                                            // Yes
    "Não",                                                            // No
    "Bem-vindo à Zelo Vantor Camera. \nO módulo GPS integrado pode marcar suas fotos e vídeos com informações de localização.\nDeseja ativá-lo?",  // GpsWelcome
    "GPS (marcação geográfica):",  // GpsCaption
    "Desligado",                   // Off
    "Ligado",                      // On
};
// Guards at compile time that the texts and the TextId enumerators match in number. With the 36
// texts present, Count must be 36, and an added id with no Portuguese text fails the build. An
// order mistake still compiles, so the trailing comments are the only guide for placement.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Returns the array element at the id's integer value, with no range test, so id has to be below
// Count. If TextId counts from zero in the commented order, Previous is 26 and gives "Anterior".
// The pointer refers to a literal with static storage, so it stays valid and the caller does not
// free it.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Null for Brazilian Portuguese: no family replaces the product families here. The Japanese and
// Korean files return a family name instead, so any caller using this value must accept both null
// and a name.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
