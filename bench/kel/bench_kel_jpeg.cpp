// Fitted load of a 12-megapixel JPEG into a 128 box against
// "djpeg -scale 1/8", and a 1280x720 quality-100 save with EXIF data
// against "cjpeg -quality 100" of the same pixels.
#include "bench_util.h"

#include <KelCore.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

const WCHAR* w(const QString& s) { return reinterpret_cast<const WCHAR*>(s.utf16()); }

bool fittedLoad(const QString& path) {
  KelObj* picture = Kel0CreateObj(KelTagPicture);
  KelLoadBlock block{};
  block.size = 68;
  block.flags = 512;
  block.one = 1;
  block.mode = KelLoadFitted;
  block.width = 128;
  block.height = 128;
  block.fit = 1;
  const bool ok = Kel0Call(picture, KelIfPicture, KelPicLoad, &block, w(path)) == 0;
  Kel0Release(picture);
  return ok;
}

KelObj* pictureOf(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB888).rgbSwapped();
  KelObj* picture = Kel0CreateObj(KelTagPicture);
  KelSize size{image.width(), image.height()};
  Kel0Call(picture, KelIfPicture, KelPicSetSize, &size);
  KelObj* layer = Kel0CreateObj(KelTagLayer);
  KelRect rect{0, 0, image.width(), image.height()};
  Kel0Call(layer, KelIfLayer, KelLaySetRect, &rect);
  KelPixelBlock pixels{2, image.constBits(), 0, 0, image.width(), image.height(), 24,
                       int32_t(image.bytesPerLine()), nullptr, 0, 0};
  Kel0Call(layer, KelIfLayer, KelLaySetPixels, 0, &pixels);
  Kel0Call(picture, KelIfPicture, KelPicInsertLayer, 1, layer);
  return picture;
}

bool saveWithExif(const QImage& image, const QString& path) {
  KelObj* picture = pictureOf(image);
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
  const int runs = 15;

  const QString large = dir.filePath("large.jpg");
  bench::photoLike(4000, 3000).save(large, "JPEG", 90);
  const double ours = bench::medianMs(runs, [&] { return fittedLoad(large); });
  const double djpeg = bench::medianMs(runs, [&] {
    return bench::runTool("djpeg", {"-scale", "1/8", "-outfile", dir.filePath("small.ppm"), large});
  });
  bench::report("fitted load 12 MP into 128 vs djpeg 1/8", ours, djpeg, 1.5);

  const QImage frame = bench::photoLike(1280, 720);
  const QString ppm = dir.filePath("frame.ppm");
  frame.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM");
  const double save = bench::medianMs(runs, [&] { return saveWithExif(frame, dir.filePath("ours.jpg")); });
  const double cjpeg = bench::medianMs(runs, [&] {
    return bench::runTool("cjpeg", {"-quality", "100", "-outfile", dir.filePath("theirs.jpg"), ppm});
  });
  bench::report("save 1280x720 q100 with EXIF vs cjpeg", save, cjpeg, 1.3);
  Kel0UninitCore();
  return ours > 0 && djpeg > 0 && save > 0 && cjpeg > 0 ? 0 : 1;
}
