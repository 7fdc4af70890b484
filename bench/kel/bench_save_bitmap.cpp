// RoruriDuzade::SaveBitmaptoFile of a 1280x720 24-bit DIB into a JPEG with
// the camera's EXIF data, against "cjpeg -quality 100" of the same pixels.
#include "bench_util.h"

#include "ExifInformation.h"
#include "exif/ImageExif.h"
#include "imaging/RoruriDuzade.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstring>

namespace {

QByteArray dibOf(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = image.width();
  header.biHeight = image.height();
  header.biPlanes = 1;
  header.biBitCount = 24;
  QByteArray dib(reinterpret_cast<const char*>(&header), sizeof header);
  const int stride = ((image.width() * 24 + 31) / 32) * 4;
  for (int y = image.height() - 1; y >= 0; --y) {
    QByteArray row(stride, '\0');
    const uchar* in = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      row[x * 3] = char(in[x * 3 + 2]);
      row[x * 3 + 1] = char(in[x * 3 + 1]);
      row[x * 3 + 2] = char(in[x * 3]);
    }
    dib += row;
  }
  return dib;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Kel0InitCore();
  QTemporaryDir dir;
  const QImage frame = bench::photoLike(1280, 720);
  QByteArray dib = dibOf(frame);
  _EXIF_INFORMATION record;
  ClearExifInfo(&record);
  memcpy(record.Make, u"Zelo", 10);
  record.Orientation = 1;
  record.GPSLatitudeRef[0] = u'N';
  record.GPSLatitude[0] = {47, 1};
  record.GPSLongitudeRef[0] = u'E';
  record.GPSLongitude[0] = {8, 1};
  const QString target = dir.filePath("photo.jpg");
  const std::u16string path = target.toStdU16String();

  const double ours = bench::medianMs(15, [&] {
    RoruriDuzade saver;
    return saver.SaveBitmaptoFile(reinterpret_cast<unsigned char*>(dib.data()), path.c_str(), &record,
                                  1280, 720, 0) == 1;
  });
  const QString ppm = dir.filePath("frame.ppm");
  frame.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM");
  const double cjpeg = bench::medianMs(15, [&] {
    return bench::runTool("cjpeg", {"-quality", "100", "-outfile", dir.filePath("theirs.jpg"), ppm});
  });
  bench::report("SaveBitmaptoFile 1280x720 vs cjpeg q100", ours, cjpeg, 1.3);
  Kel0UninitCore();
  return ours > 0 && cjpeg > 0 ? 0 : 1;
}
