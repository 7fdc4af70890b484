/*
 * Applies the linked language build's texts and font family swap to the forms' sheets, fonts and
 * labels.
 */
#include "LanguageBuild.h"

#include <QtCore/QCoreApplication>

namespace pavisk {

namespace {

const char* const kProductFamilies[] = {"ZedUdir-Medium", "ZedUdir-Heavy", "Verdana"};

}  // namespace

QString localSheet(const QString& text) {
  const char* replacement = replacementFamily();
  // With no replacement family the text comes back untouched. Otherwise each occurrence of each of
  // the three product family names becomes this build's family.
  if (!replacement) return text;
  QString result = text;
  const QString family = QString::fromUtf8(replacement);
  for (const char* product : kProductFamilies) result.replace(QLatin1String(product), family);
  return result;
}

QString localSheet(const char* utf8) { return localSheet(QString::fromUtf8(utf8)); }

QString localFamily(const char* family) { return localSheet(family); }

QFont localFont(const char* family) {
  QFont font;
  font.setFamily(localFamily(family));
  font.setBold(false);
  font.setItalic(false);
  font.setWeight(50);
  return font;
}

// Qt returns the build's text itself when no installed translator has an entry for it.
QString translated(const char* context, TextId id) {
  return QCoreApplication::translate(context, formText(id));
}

}  // namespace pavisk
