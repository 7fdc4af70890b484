// Writes the fuzzer's starting corpus: small MPO files in both byte orders,
// one whose entries all name one image, a plain JPEG, one whose first APP2
// is an ICC profile, and an MPO whose second image claims a large
// progressive picture of cut scans (so runs start at the framework's
// bounds).
#include <QDir>
#include <QFile>

#include <cstdio>

#include "MpoFixtures.h"
#include "hostile_pictures.h"

using namespace MpoFixtures;

namespace {

bool write(const QDir& dir, const QString& name, const QByteArray& bytes) {
  QFile file(dir.filePath(name));
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.mkpath(".")) return 1;
  const QVector<QByteArray> three = {encodeJpeg(8, 8, 1), encodeJpeg(16, 8, 2),
                                     encodeJpeg(8, 16, 3, true)};
  bool ok = true;
  for (bool bigEndian : {false, true}) {
    MpoLayout layout;
    layout.images = three;
    layout.bigEndian = bigEndian;
    ok &= write(dir, bigEndian ? "three-be.mpo" : "three-le.mpo", buildMpo(layout).bytes);
    layout.images = three.mid(0, 2);
    layout.paddingBeforeIndex = 20;
    layout.gapsBefore = {0, 5};
    ok &= write(dir, bigEndian ? "two-be.mpo" : "two-le.mpo", buildMpo(layout).bytes);
  }
  MpoLayout icc;
  icc.images = three.mid(0, 2);
  icc.iccSegmentFirst = true;
  ok &= write(dir, "icc-first.jpg", buildMpo(icc).bytes);
  MpoLayout shared;
  shared.images = three.mid(0, 2);
  shared.countOverride = 100;
  shared.entriesStored = 100;  // 99 entries name the second image
  ok &= write(dir, "100-entries-one-image.mpo", buildMpo(shared).bytes);
  ok &= write(dir, "plain.jpg", three[0]);
  ok &= write(dir, "claims-8000-cut-scans.mpo",
              buildMpo({three[0], hostile::cutScansJpeg(8000, 7500, 20)}).bytes);
  return ok ? 0 : 1;
}
