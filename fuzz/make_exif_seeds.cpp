// Writes the EXIF fuzz target's seeds: small JPEG files whose EXIF data
// exiv2 itself writes, with the kinds of value the display texts format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QDir>
#include <QImage>

#include <functional>

namespace {

// Saves a plain 16 by 8 JPEG first so that exiv2 opens a valid file, then lets fill add tags to
// the EXIF it read and writes them back; false when Qt cannot save the JPEG.
bool writePhoto(const QString& path, const std::function<void(Exiv2::ExifData&)>& fill) {
  QImage image(16, 8, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  if (!image.save(path, "JPEG", 50)) return false;
  auto file = Exiv2::ImageFactory::open(path.toStdString());
  file->readMetadata();
  fill(file->exifData());
  file->writeMetadata();
  return true;
}

// Each kind of value once: ASCII text, unsigned and signed rationals (bias -2/3), shorts, a
// version given as its byte values, and a comment with a charset prefix.
void camera(Exiv2::ExifData& exif) {
  exif["Exif.Image.Make"] = "Maker";
  exif["Exif.Image.Model"] = "Model 1";
  exif["Exif.Photo.DateTimeOriginal"] = "2024:07:01 10:20:30";
  exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
  exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
  exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-2, 3);
  exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
  exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
  exif["Exif.Photo.Flash"] = uint16_t(1);
  exif["Exif.Photo.ExifVersion"] = "48 50 51 48";
  Exiv2::CommentValue comment("charset=Ascii beach day");
  exif["Exif.Photo.UserComment"] = comment;
}

// Three rationals per coordinate, degrees, minutes, seconds: 47/1 36/1 900/100 is 47° 36' 9"; the
// altitude 1205/10 is 120.5.
void position(Exiv2::ExifData& exif) {
  exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
  exif["Exif.GPSInfo.GPSLatitude"] = "47/1 36/1 900/100";
  exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
  exif["Exif.GPSInfo.GPSLongitude"] = "122/1 19/1 5/1";
  exif["Exif.GPSInfo.GPSAltitudeRef"] = uint8_t(0);
  exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(1205, 10);
}

}  // namespace

// Exit code 2 unless there is exactly one argument, the output folder; 1 when the folder or a
// photo fails.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral("."))) return 1;
  const bool ok = writePhoto(out.filePath(QStringLiteral("camera.jpg")), camera) &&
                  writePhoto(out.filePath(QStringLiteral("position.jpg")), position);
  return ok ? 0 : 1;
}
