// The image utility's file thumbnail (ZqOpenFileThumbnail into a 128 box)
// of a 12-megapixel JPEG, against libjpeg-turbo reading the same file and
// decoding it at 1/8 in this process, as "djpeg -scale 1/8" does.
#include "bench_util.h"
#include "jpeg_yardstick.h"

#include <Quvex.h>

#include <QCoreApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString large = dir.filePath("large.jpg");
  bench::photoLike(4000, 3000).save(large, "JPEG", 90);
  const std::u16string path = large.toStdU16String();
  const auto thumbnail = [&] {
    HGLOBAL dib =
        ZqOpenFileThumbnail(reinterpret_cast<LPCWSTR>(path.c_str()), 128, 128, nullptr, nullptr);
    if (!dib) return false;
    GlobalFree(dib);
    return true;
  };
  bench::Timing ours, theirs;
  if (!bench::alternate(
          15, thumbnail, [&] { return yardstick::decodeScaled(large, 8) > 0; }, &ours, &theirs))
    return 1;
  bench::report("file thumbnail 12 MP into 128 vs 1/8 decode", ours, theirs, 1.2);
  return 0;
}
