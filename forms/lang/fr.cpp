// French texts of the forms.
#include "FormText.h"

namespace pavisk {

namespace {

// French texts indexed by TextId, so an entry's position, not its trailing label, decides which id
// it serves. French typography puts a space before each colon ("Version :", "Retardateur :") and
// before the question mark in GpsWelcome. The colon and space are part of the text. The welcome
// text breaks into three lines at its "\n" escapes.
const char* const kTexts[] = {
    "Bibliothèque",                                               // Library
    "Caméra",                                                     // AboutTitle
    "Version : 1.0.0.101",                                        // AboutVersion
    "Copyright © Zelo Corporation. Tous droits réservés.",        // AboutCopyright
    "À propos",                                                   // About
    "Aide",                                                       // Help
    "Paramètres de la caméra",                                    // SettingsTitle
    "secondes",                                                   // Seconds
    "Retardateur :",                                              // SelfTimer
    "Aucune limite",                                              // NoLimit
    "h",                                                          // HourMark
    "min",                                                        // MinuteMark
    "s",                                                          // SecondMark
    "Taille d'image :",                                           // ImageSize
    "Haute",                                                      // QualityHigh
    "Moyenne",                                                    // QualityMedium
    "Basse",                                                      // QualityLow
    "Qualité vidéo :",                                            // VideoQuality
    "OK",                                                         // Ok
    "Annuler",                                                    // Cancel
    "Afficher l'aperçu vidéo en miroir pour la caméra frontale",  // MirrorPreview
    "Amélioration automatique des photos",                        // AutoEnhance
    "Anti-scintillement :",                                       // Flickerless
    "Durée d'enregistrement :",                                   // RecordingTime
    "50 Hz",                                                      // Flicker50
    "60 Hz",                                                      // Flicker60
    "Précédent",                                                  // Previous
    "Suivant",                                                    // Next
    "Restaurer",                                                  // Restore
    "Terminé",                                                    // Done
    "Oui",                                                        // Yes
    "Non",                                                        // No
    "Bienvenue dans Zelo Vantor Camera. \nLe module GPS intégré peut ajouter des informations de localisation à vos photos et vidéos.\nVoulez-vous l'activer ?",  // GpsWelcome
    "GPS (géolocalisation) :",  // GpsCaption
    "Désactivé",                // Off
    "Activé",                   // On
};
// Requires exactly TextId::Count entries, so a build with a missing or extra French text fails.
// Correct order is not checked.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<int>(TextId::Count),
              "one text per id");

}  // namespace

// Picks kTexts at the id's integer value with no range check, so the argument must be a real id
// below TextId::Count. The returned pointer is a static literal that is never null and is never to
// be freed.
const char* formText(TextId id) { return kTexts[static_cast<int>(id)]; }

// Returns nullptr: French names no replacement family. Each language file defines this same
// function, so only one can be linked into a program.
const char* replacementFamily() { return nullptr; }

}  // namespace pavisk
