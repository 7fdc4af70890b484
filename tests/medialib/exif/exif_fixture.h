// Photos with chosen EXIF tags, written by exiv2 itself.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QImage>
#include <QString>

#include <functional>

namespace exiffixture {

// Saves a small JPEG at path and lets fill set its EXIF tags.
inline bool photo(const QString& path, const std::function<void(Exiv2::ExifData&)>& fill) {
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  if (!image.save(path, "JPEG")) return false;
  auto file = Exiv2::ImageFactory::open(path.toStdString());
  file->readMetadata();
  fill(file->exifData());
  file->writeMetadata();
  return true;
}

}  // namespace exiffixture
