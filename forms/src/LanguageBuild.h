#ifndef PAVISK_LANGUAGEBUILD_H
#define PAVISK_LANGUAGEBUILD_H

#include "FormText.h"

#include <QtCore/QString>
#include <QtGui/QFont>

// What the forms need from the language build they are linked into: texts
// and the font family swap of the East Asian builds.
namespace pavisk {

// A style sheet or rich text from a UTF-8 literal, with this build's family
// in place of the product families where the build replaces them.
QString localSheet(const char* utf8);
QString localSheet(const QString& text);

// The family name to use for a widget font of the given family.
QString localFamily(const char* family);

// Font with the given family and the normal weight, not bold, not italic.
QFont localFont(const char* family);

// A translatable text of this build, looked up in the form's context.
QString translated(const char* context, TextId id);

}  // namespace pavisk

#endif
