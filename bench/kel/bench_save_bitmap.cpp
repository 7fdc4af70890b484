// RoruriDuzade::SaveBitmaptoFile of a 1280x720 24-bit DIB into a JPEG with
// the camera's EXIF data, against libjpeg-turbo compressing the same DIB
// rows at quality 100 with the same EXIF block in this process. Both write
// their file beside the other's, sync it to the disk and rename it into
// place; what the sync costs is measured apart.
#include "bench_util.h"
#include "jpeg_yardstick.h"

#include "ExifInformation.h"
#include "exif/ImageExif.h"
#include "imaging/RoruriDuzade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

namespace {

constexpr int kWidth = 1280, kHeight = 720, kStride = kWidth * 3;

QByteArray dibOf(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB888).rgbSwapped();  // blue first
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = image.width();
  header.biHeight = image.height();
  header.biPlanes = 1;
  header.biBitCount = 24;
  QByteArray dib(reinterpret_cast<const char*>(&header), sizeof header);
  for (int y = image.height() - 1; y >= 0; --y)
    dib += QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)), kStride);
  return dib;
}

_EXIF_INFORMATION cameraRecord() {
  _EXIF_INFORMATION record;
  ClearExifInfo(&record);
  std::memcpy(record.Make, u"Zelo", 10);
  record.Orientation = 1;
  record.GPSLatitudeRef[0] = u'N';
  record.GPSLatitude[0] = {47, 1};
  record.GPSLongitudeRef[0] = u'E';
  record.GPSLongitude[0] = {8, 1};
  return record;
}

// Both saves into folder, alternated; the yardstick's sync cost measured
// apart. False when a save fails.
bool compareIn(const QString& folder, const QString& label, QByteArray* dib) {
  QTemporaryDir dir(folder + "/bench_save_bitmap-XXXXXX");
  if (!dir.isValid()) return false;
  const uint8_t* rows =
      reinterpret_cast<const uint8_t*>(dib->constData()) + sizeof(BITMAPINFOHEADER);
  _EXIF_INFORMATION record = cameraRecord();
  const QString ours = dir.filePath("ours.jpg"), theirs = dir.filePath("theirs.jpg");
  const std::u16string path = ours.toStdU16String();
  const auto saveOurs = [&] {
    RoruriDuzade saver;
    return saver.SaveBitmaptoFile(reinterpret_cast<unsigned char*>(dib->data()), path.c_str(),
                                  &record, kWidth, kHeight, 0) == 1;
  };
  if (!saveOurs()) return false;
  const QByteArray exif = yardstick::exifBlockOf(ours);  // the same EXIF block on both sides
  const auto saveTheirs = [&](bool durable) {
    const QByteArray jpeg = yardstick::compressDib(rows, kWidth, kHeight, kStride, 100, exif);
    return yardstick::writeFile(theirs, jpeg, durable);
  };
  const int rounds = 15;
  bench::Timing oursTiming, theirsTiming, syncedTiming, unsyncedTiming;
  if (!bench::alternate(
          rounds, saveOurs, [&] { return saveTheirs(true); }, &oursTiming, &theirsTiming) ||
      !bench::alternate(
          rounds, [&] { return saveTheirs(true); }, [&] { return saveTheirs(false); },
          &syncedTiming, &unsyncedTiming))
    return false;
  std::printf(
      "%s (%s): ours %lld bytes, libjpeg-turbo %lld bytes, EXIF block %d bytes; "
      "the sync costs %.2f ms (median with %.2f, without %.2f)\n",
      qPrintable(label), qPrintable(folder), QFileInfo(ours).size(), QFileInfo(theirs).size(),
      exif.size(), syncedTiming.medianMs - unsyncedTiming.medianMs, syncedTiming.medianMs,
      unsyncedTiming.medianMs);
  bench::report(qPrintable("SaveBitmaptoFile 1280x720 q100, " + label), oursTiming, theirsTiming,
                1.3);
  return true;
}

}  // namespace

// On the disk the sync takes a large, shared part of both saves; in memory
// (tmpfs) it costs nothing, which shows the coding work alone.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Kel0InitCore();
  QByteArray dib = dibOf(bench::photoLike(kWidth, kHeight));
  bool ok = compareIn(QDir::tempPath(), "on disk", &dib);
  if (QFileInfo("/dev/shm").isWritable()) ok = compareIn("/dev/shm", "in memory", &dib) && ok;
  Kel0UninitCore();
  return ok ? 0 : 1;
}
