// Spanish texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// Spanish texts ordered as TextId, since formText picks an entry by position alone and the
// trailing comments only record which id each slot serves. Ok is rendered as "Aceptar" rather than
// "OK". The Flicker entries have no space before "Hz" and the time marks are capitals, as in the
// English table. GpsWelcome uses "\n" to break into three lines, the last opening with an inverted
// question mark.
const char* const kTexts[] = {
    "Biblioteca",                                                          // Library
    "Cámara",                                                              // AboutTitle
    "Versión: 1.0.0.101",                                                  // AboutVersion
    "Copyright © Zelo Corporation. Todos los derechos reservados.",        // AboutCopyright
    "Acerca de",                                                           // About
    "Ayuda",                                                               // Help
    "Configuración de la cámara",                                          // SettingsTitle
    "Segundos",                                                            // Seconds
    "Temporizador:",                                                       // SelfTimer
    "Sin límite",                                                          // NoLimit
    "H",                                                                   // HourMark
    "M",                                                                   // MinuteMark
    "S",                                                                   // SecondMark
    "Tamaño de imagen:",                                                   // ImageSize
    "Alta",                                                                // QualityHigh
    "Media",                                                               // QualityMedium
    "Baja",                                                                // QualityLow
    "Calidad de vídeo:",                                                   // VideoQuality
    "Aceptar",                                                             // Ok
    "Cancelar",                                                            // Cancel
    "Mostrar la vista previa de vídeo reflejada para la cámara interior",  // MirrorPreview
    "Mejora automática de fotos",                                          // AutoEnhance
    "Antiparpadeo:",                                                       // Flickerless
    "Tiempo de grabación:",                                                // RecordingTime
    "50Hz",                                                                // Flicker50
    "60Hz",                                                                // Flicker60
    "Anterior",                                                            // Previous
    "Siguiente",                                                           // Next
    "Restaurar",                                                           // Restore
    "Listo",                                                               // Done
    "Sí",                                                                  // Yes
    "No",                                                                  // No
    "Bienvenido a Zelo Vantor Camera. \nEl módulo GPS integrado puede añadir información de ubicación a sus fotos y vídeos.\n¿Desea activarlo?",  // GpsWelcome
    "GPS (geoetiquetado):",  // GpsCaption
    "Desactivado",           // Off
    "Activado",              // On
};
// Ties the table length to TextId::Count at compile time. For example, with 36 ids a 35th or 37th
// text makes the build fail. The check says nothing about whether each text sits at its own id's
// index.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Looks up the entry at the id's integer value without checking the range, so only ids below
// TextId::Count are valid input. The returned literal has static storage, is never null and needs
// no freeing by the caller.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Returns nullptr, so Spanish names no replacement family. This and formText are defined under the
// same names in every language file, so a program can link only one of them.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
