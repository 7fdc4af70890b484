// libFuzzer target: any bytes as a JPEG file whose EXIF display texts the
// library's folder scan reads (every displayed property, through the
// display formatter).
#include "FuzzInput.h"
#include "exif/ExifDisplayFormat.h"
#include "ingest/PhotoExif.h"

namespace {

QList<int> displayedIds() {
  int count = 0;
  const ExifDisplayEntry* table = ExifDisplayTable(&count);
  QList<int> ids;
  for (int i = 0; i < count; ++i) ids << table[i].id;
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QList<int> ids = displayedIds();
  const QString path = fuzzinput::pathOf(QStringLiteral("photo.jpg"));
  if (!fuzzinput::writeFile(path, fuzzinput::bytesOf(data, size))) return 0;
  const QHash<int, QString> texts = photoexif::displayTexts(path, ids);
  QString latitude, longitude, altitude;
  photoexif::loadGpsTexts(path, latitude, longitude, altitude);
  photoexif::dmsToDecimal(latitude);
  photoexif::dmsToDecimal(longitude);
  return texts.size() > ids.size();
}
