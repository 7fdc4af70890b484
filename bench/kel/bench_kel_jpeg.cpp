// The imaging platform's JPEG work against libjpeg-turbo in this process: a
// fitted load of a 12-megapixel JPEG into a 128 box against a 1/8 scaled
// decode, and a 1280x720 quality-100 save with EXIF data against
// compressing the same pixels with the same EXIF block and writing the file
// the same durable way.
#include "bench_util.h"
#include "jpeg_yardstick.h"
#include "kel_load_block.h"
#include "kel_test_util.h"

#include <KelCore.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

using kt::pictureOfBgr;
using kt::w;

bool fittedLoad(const QString& path) {
  KelObj* picture = Kel0CreateObj(KelTagPicture);
  const KelLoadBlock block = bench::kelLoadBlock(KelLoadFitted, 128);
  const bool ok = Kel0Call(picture, KelIfPicture, KelPicLoad, &block, w(path)) == 0;
  Kel0Release(picture);
  return ok;
}

bool saveWithExif(const QImage& bgr, const QString& path) {
  KelObj* picture = pictureOfBgr(bgr);
  const QString make = "Zelo";
  KelPropertyBlock makeBlock{11007, const_cast<WCHAR*>(w(make)), int32_t(make.size() * 2 + 2)};
  Kel0Call(picture, KelIfPicture, KelPicSetExif, &makeBlock);
  uint16_t orientation = 1;
  KelPropertyBlock orientationBlock{11010, &orientation, 2};
  Kel0Call(picture, KelIfPicture, KelPicSetExif, &orientationBlock);
  int32_t quality = 100;
  KelPropertyBlock qualityBlock{KelAttrJpegQuality, &quality, 4};
  Kel0Call(picture, KelIfPicture, KelPicSetAttribute, &qualityBlock);
  KelSaveBlock save{40, 0, 1, 0, {0, 0, 0, 0, 0, 0}};
  const bool ok = Kel0Call(picture, KelIfPicture, KelPicSave, &save, w(path)) == 0;
  Kel0Release(picture);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Kel0InitCore();
  QTemporaryDir dir;
  const int rounds = 15;
  bool ok = true;

  const QString large = dir.filePath("large.jpg");
  bench::photoLike(4000, 3000).save(large, "JPEG", 90);
  bench::Timing load, decode;
  ok = ok && bench::alternate(
                 rounds, [&] { return fittedLoad(large); },
                 [&] { return yardstick::decodeScaled(large, 8) > 0; }, &load, &decode);
  bench::report("fitted load 12 MP into 128 vs 1/8 decode", load, decode, 1.2);

  // The same picture as BGR rows: top-down for the platform's pixel block,
  // bottom-up for the yardstick, which reads DIB rows.
  const QImage bgr =
      bench::photoLike(1280, 720).convertToFormat(QImage::Format_RGB888).rgbSwapped();
  const QImage bottomUp = bgr.mirrored();
  const QString ours = dir.filePath("ours.jpg"), theirs = dir.filePath("theirs.jpg");
  ok = ok && saveWithExif(bgr, ours);
  const QByteArray exif = yardstick::exifBlockOf(ours);
  bench::Timing save, compress;
  ok = ok && bench::alternate(
                 rounds, [&] { return saveWithExif(bgr, ours); },
                 [&] {
                   const QByteArray jpeg = yardstick::compressDib(
                       bottomUp.constBits(), 1280, 720, int(bottomUp.bytesPerLine()), 100, exif);
                   return yardstick::writeFile(theirs, jpeg, true);
                 },
                 &save, &compress);
  bench::report("save 1280x720 q100 with EXIF vs libjpeg-turbo", save, compress, 1.3);
  Kel0UninitCore();
  return ok ? 0 : 1;
}
