#include "ingest/PhotoExif.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegExp>
#include <QStringList>

#include <cstring>

#include <KelCore.h>

#include "exif/ExifPropertyReader.h"
#include "exif/ImageExif.h"

namespace photoexif {
namespace {

// The EXIF text map is one per process; a read is an import followed by
// lookups, which must not interleave with another thread's import.
QMutex g_readLock;

}  // namespace

QHash<int, QString> displayTexts(const QString& path, const QList<int>& ids) {
  QHash<int, QString> texts;
  _EXIF_INFORMATION record;
  std::memset(&record, 0, sizeof record);
  if (!GetImageExif(win32::wptr(path), &record)) return texts;
  QMutexLocker locker(&g_readLock);
  CExifPropertyReader reader;
  // A record without any property leaves the map of the previous photo in
  // place; its texts must not be taken for this one.
  if (!reader.ImportExifInfo(&record)) return texts;
  for (int id : ids) {
    const WCHAR* value = reader.GetPropValueByID(id);
    if (value) texts.insert(id, win32::toQString(value));
  }
  return texts;
}

void loadGpsTexts(const QString& path, QString& latitude, QString& longitude, QString& altitude) {
  const QHash<int, QString> texts =
      displayTexts(path, {KelExifGPSLatitude, KelExifGPSLongitude, KelExifGPSAltitude});
  if (texts.contains(KelExifGPSLatitude)) latitude = texts.value(KelExifGPSLatitude);
  if (texts.contains(KelExifGPSLongitude)) longitude = texts.value(KelExifGPSLongitude);
  if (texts.contains(KelExifGPSAltitude)) altitude = texts.value(KelExifGPSAltitude);
}

double dmsToDecimal(const QString& text) {
  if (text.isEmpty()) return 0;
  QString spaced = text;
  spaced.replace(QChar(0x00B0), QLatin1Char(' '));
  spaced.replace(QLatin1Char('\''), QLatin1Char(' '));
  spaced.replace(QLatin1Char('"'), QLatin1Char(' '));
  const QStringList parts = spaced.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  if (parts.size() < 3) return 0;
  const double degrees = parts[0].toFloat();
  const double minutes = parts[1].toFloat();
  const QString& third = parts[2];
  const bool thirdIsReference = third == QLatin1String("N") || third == QLatin1String("E") ||
                                third == QLatin1String("S") || third == QLatin1String("W");
  const double seconds = thirdIsReference ? 0 : third.toFloat();
  double value = (seconds / 60 + minutes) / 60 + degrees;
  if (parts.last() == QLatin1String("S") || parts.last() == QLatin1String("W")) value = 0 - value;
  return value;
}

}  // namespace photoexif
