// EXIF display texts of a photo file, read for the library's rows.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace photoexif {

// The display texts of the properties ids of the picture at path, only
// those that the picture has. Empty when the file carries no EXIF data.
// Reads through the process-wide EXIF text map under one lock, so threads
// never see each other's values.
QHash<int, QString> displayTexts(const QString& path, const QList<int>& ids);

// The GPS display texts (11703 latitude, 11705 longitude, 11707 altitude)
// assigned to the three texts that the picture has; the others keep their
// value.
void loadGpsTexts(const QString& path, QString& latitude, QString& longitude, QString& altitude);

// A degrees-minutes-seconds text (47°36'9.00" N) as signed decimal degrees:
// south and west negative; 0 for a text of fewer than three parts.
double dmsToDecimal(const QString& text);

}  // namespace photoexif
