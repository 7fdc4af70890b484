// European Portuguese texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Holds one text per TextId, in the enum's order, so an id's ordinal is its index here; the
// trailing comment on each entry names the id it has to line up with. The entries are string
// literals, so the pointers handed out stay valid for the whole program. GpsWelcome uses two "\n"
// to split into three lines. AboutVersion embeds the version number, so a version change means
// editing this string in every language file.
const char* const kTexts[] = {
    "Biblioteca",                                                         // Library
    "Câmara",                                                             // AboutTitle
    "Versão: 1.0.0.101",                                                  // AboutVersion
    "Copyright © Zelo Corporation. Todos os direitos reservados.",        // AboutCopyright
    "Acerca de",                                                          // About
    "Ajuda",                                                              // Help
    "Definições da câmara",                                               // SettingsTitle
    "segundos",                                                           // Seconds
    "Temporizador:",                                                      // SelfTimer
    "Sem limite",                                                         // NoLimit
    "h",                                                                  // HourMark
    "min",                                                                // MinuteMark
    "s",                                                                  // SecondMark
    "Tamanho da imagem:",                                                 // ImageSize
    "Alta",                                                               // QualityHigh
    "Média",                                                              // QualityMedium
    "Baixa",                                                              // QualityLow
    "Qualidade de vídeo:",                                                // VideoQuality
    "OK",                                                                 // Ok
    "Cancelar",                                                           // Cancel
    "Mostrar pré-visualização de vídeo espelhada para a câmara frontal",  // MirrorPreview
    "Melhoramento automático de fotografias",                             // AutoEnhance
    "Anti-cintilação:",                                                   // Flickerless
    "Tempo de gravação:",                                                 // RecordingTime
    "50 Hz",                                                              // Flicker50
    "60 Hz",                                                              // Flicker60
    "Anterior",                                                           // Previous
    "Seguinte",                                                           // Next
    "Restaurar",                                                          // Restore
    "Concluído",                                                          // Done
    "Sim",                                                                // Yes
    "Não",                                                                // No
    "Bem-vindo à Zelo Vantor Camera. \nO módulo GPS incorporado pode adicionar informações de localização às suas fotografias e vídeos.\nPretende ativá-lo?",  // GpsWelcome
    "GPS (georreferenciação):",  // GpsCaption
    "Desligado",                 // Off
    "Ligado",                    // On
};
// Stops the build if an entry is added or dropped without the same change to TextId, because the
// element count must equal TextId::Count. It cannot catch two swapped entries, so keep the order
// when editing.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Turns the id into an array slot with no range check, so the id must be a real text id below
// TextId::Count. Ordinal 5, which the trailing comments list as Help, returns "Ajuda".
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Returns nullptr, so no replacement family is named for Portuguese, unlike the Simplified Chinese
// file. Each language file defines formText and this function in pavisk with external linkage, so
// a build links only one language file.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
