// The JPEG decoder's work and memory are bounded by what a file's bytes can
// justify, and a picture whose data ends early is a failed load, on every
// path a picture file is loaded by: the decoder itself (whole and fitted),
// the imaging platform's load (whole and fitted), the image utility's file
// thumbnail and the media library's thumbnail and picture. Real files made
// by the real tools still load on all of them. WebP files whose frames
// cost their decoding more than a picture are weighed so on every path
// but the JPEG decoder's own.
#include <JpegIO.h>
#include <KelCore.h>
#include <Quvex.h>
#include <windows.h>

#include "TestPictures.h"
#include "bounded_run.h"
#include "hostile_jpegs.h"
#include "hostile_webp.h"
#include "imaging/RoruriDuzade.h"
#include "photo_tools.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using testsupport::w;

namespace {

// A file that holds what it claims loads with the CPU time of an ordinary
// load; a bomb must be refused with a part of what it used to cost (4-5 s
// of CPU time and 480 MB for a thumbnail, 5 s and 1 GB for a picture),
// measured as CPU time, with room for a loaded machine and a sanitizer: a
// refusal after the scans the bound allows takes 0.5-1.5 s of CPU time,
// and up to twice that on a machine kept busy by other work.
constexpr int kLoadCpuSeconds = boundedrun::kSanitized ? 90 : 30;
constexpr long kAddressSpaceMb = 1600;
constexpr double kRefusalCpuMs = boundedrun::kSanitized ? 12000 : 4000;
constexpr long kRefusalPeakKb = 200 * 1024;
constexpr long kLoadPeakKb = 600 * 1024;

const char* const kPaths[] = {"decode whole",    "decode fitted",     "platform whole",
                              "platform fitted", "utility thumbnail", "library thumbnail",
                              "library picture"};

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

KelLoadBlock loadBlock(int mode, int side) {
  KelLoadBlock block{};
  block.size = sizeof block;
  block.flags = 512;
  block.one = 1;
  block.mode = mode;
  block.width = side;
  block.height = side;
  block.fit = mode == KelLoadFitted ? 1 : 0;
  return block;
}

bool platformLoads(const QString& path, int mode) {
  KelObj* picture = Kel0CreateObj(KelTagPicture);
  const KelLoadBlock block = loadBlock(mode, mode == KelLoadFitted ? 128 : 0);
  const intptr_t result = Kel0Call(picture, KelIfPicture, KelPicLoad, &block, w(path));
  Kel0Release(picture);
  return result == 0;
}

// What the decoder answers, by name; the other paths answer "loads" or
// "refused".
QString decodeAnswer(const QString& path, const QSize& size) {
  switch (jpegio::decode(readAll(path), size).status) {
    case jpegio::Decoded::Done:
      return "loads";
    case jpegio::Decoded::TooLarge:
      return "too large";
    case jpegio::Decoded::Corrupt:
      return "corrupt";
    default:
      return "refused";
  }
}

QString answerOf(const QString& path, const QString& how) {
  const auto loads = [](bool loaded) { return QString(loaded ? "loads" : "refused"); };
  if (how == "decode whole") return decodeAnswer(path, QSize());
  if (how == "decode fitted") return decodeAnswer(path, QSize(128, 128));
  if (how == "platform whole") return loads(platformLoads(path, KelLoadWhole));
  if (how == "platform fitted") return loads(platformLoads(path, KelLoadFitted));
  if (how == "utility thumbnail") {
    HGLOBAL dib = ZqOpenFileThumbnail(w(path), 128, 128, nullptr, nullptr);
    if (dib) GlobalFree(dib);
    return loads(dib != nullptr);
  }
  RoruriDuzade imaging;
  if (how == "library thumbnail") {
    int width = 0, height = 0;
    return loads(
        !imaging.GetThumbnailUseKelLib(w(path), 128, 128, &width, &height, true).isEmpty());
  }
  return loads(!imaging.GetPicture(w(path)).isEmpty());
}

// The answer a path gives for a refused file: the decoder tells why.
QString refusal(const QString& how, const QString& why) {
  return how.startsWith("decode") ? why : QString("refused");
}

// A picture with the smooth areas, edges and fine noise of a photo.
QImage photoLike(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  uint32_t state = 2463534242u;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const int noise = int(state % 24);
      const bool edge = ((x / 97) + (y / 61)) % 3 == 0;
      image.setPixel(x, y,
                     qRgb((x * 200 / width + noise) & 0xff, edge ? 40 + noise : 180 - noise / 2,
                          (y * 230 / height + noise) & 0xff));
    }
  }
  return image;
}

// The offset of the last scan's data (after its header) in a JPEG file.
int lastScanData(const QByteArray& jpeg) {
  const int scan = jpeg.lastIndexOf("\xFF\xDA");
  if (scan < 0) return -1;
  const int length = (uchar(jpeg[scan + 2]) << 8) | uchar(jpeg[scan + 3]);
  return scan + 2 + length;
}

}  // namespace

class TestJpegWorkBounds : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void boundedOnEveryPath_data();
  void boundedOnEveryPath();
  void wholePictureHeldOnceBesideItsBitmap();

 private:
  QString file(const QString& name) const { return m_dir.filePath(name); }
  bool cjpeg(const QStringList& options, const QString& source, const QString& name);

  boundedrun::FixtureDir m_dir;
};

bool TestJpegWorkBounds::cjpeg(const QStringList& options, const QString& source,
                               const QString& name) {
  return phototools::run("cjpeg", options + QStringList{"-outfile", file(name), source});
}

void TestJpegWorkBounds::initTestCase() {
  QVERIFY(m_dir.isValid());
  if (boundedrun::inChild()) return;  // the test's fixtures, made once
  // Bombs: as many passes as the older bound allowed over a picture whose
  // coefficients take 480 MB; the same passes over a picture the bound
  // takes without a byte to justify it; a flat picture at the platform's
  // largest size; a picture of the free blocks in as many passes as an
  // older bound let a file of its size make.
  QVERIFY(writeAll(file("arith-progressive-16000.jpg"),
                   hostilejpegs::arithmeticProgressiveBomb(16000, 15000, 63)));
  QVERIFY(writeAll(file("arith-progressive-8192.jpg"),
                   hostilejpegs::arithmeticProgressiveBomb(8192, 8192, 63)));
  QVERIFY(
      writeAll(file("arith-baseline-side.jpg"), hostilejpegs::arithmeticBaselineFlat(32768, 4096)));
  // 248 bytes whose blocks its bytes and the free ones justify, in 16
  // scans over them all.
  QVERIFY(writeAll(file("arith-progressive-8192-16-scans.jpg"),
                   hostilejpegs::arithmeticProgressiveBomb(8192, 8192, 15)));

  // WebP animations whose one frame, lossless or with compressed alpha,
  // fills the canvas, a still picture with compressed alpha, and the same
  // at a size that fits.
  for (const char* name : {"webp-animated-lossless-8192", "webp-animated-lossless-4000-legit",
                           "webp-animated-alpha-8000", "webp-animated-alpha-4000-legit",
                           "webp-alpha-8000", "webp-alpha-4000-legit"})
    QVERIFY(writeAll(file(QString(name) + ".webp"), hostilewebp::sample(QDir(m_dir.path()), name)));

  const QString photo = file("photo.ppm");
  QVERIFY(photoLike(1600, 1200).save(photo, "PPM"));
  QVERIFY(cjpeg({}, photo, "cjpeg-baseline.jpg"));
  QVERIFY(cjpeg({"-progressive"}, photo, "cjpeg-progressive.jpg"));
  QVERIFY(cjpeg({"-optimize"}, photo, "cjpeg-optimize.jpg"));
  QVERIFY(cjpeg({"-arithmetic"}, photo, "cjpeg-arithmetic.jpg"));
  QVERIFY(cjpeg({"-arithmetic", "-progressive"}, photo, "cjpeg-arithmetic-progressive.jpg"));

  QImage flat(4000, 3000, QImage::Format_RGB888);
  flat.fill(qRgb(96, 128, 160));
  const QString flatSource = file("flat.ppm");
  QVERIFY(flat.save(flatSource, "PPM"));
  QVERIFY(cjpeg({"-arithmetic"}, flatSource, "flat-arithmetic.jpg"));
  QVERIFY(cjpeg({"-arithmetic", "-progressive"}, flatSource, "flat-arithmetic-progressive.jpg"));
  QFile::remove(flatSource);
  QVERIFY(phototools::run("convert", {"-size", "8000x6000", "xc:#6080a0", file("flat-im.jpg")}));
  QVERIFY(phototools::run("convert", {"-size", "8000x6000", "xc:#6080a0", "-interlace", "JPEG",
                                      file("flat-im-progressive.jpg")}));

  // Cut files: half of a sequential one; a progressive one cut inside its
  // last scan, so that every coefficient has had its scans begun.
  const QByteArray baseline = readAll(file("cjpeg-arithmetic.jpg"));
  QVERIFY(writeAll(file("cut-arithmetic.jpg"), baseline.left(baseline.size() / 2)));
  const QByteArray progressive = readAll(file("cjpeg-arithmetic-progressive.jpg"));
  const int last = lastScanData(progressive);
  QVERIFY(last > 0);
  QVERIFY(writeAll(file("cut-arithmetic-progressive.jpg"),
                   progressive.left(last + (progressive.size() - last) / 2)));
}

void TestJpegWorkBounds::boundedOnEveryPath_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("expected");
  const struct {
    const char* name;
    const char* refusedAs;  // null: loads on every path
  } files[] = {
      {"arith-progressive-16000.jpg", "too large"},
      {"arith-progressive-8192.jpg", "too large"},
      {"arith-baseline-side.jpg", "too large"},
      {"arith-progressive-8192-16-scans.jpg", "too large"},
      {"cut-arithmetic.jpg", "corrupt"},
      {"cut-arithmetic-progressive.jpg", "corrupt"},
      {"cjpeg-baseline.jpg", nullptr},
      {"cjpeg-progressive.jpg", nullptr},
      {"cjpeg-optimize.jpg", nullptr},
      {"cjpeg-arithmetic.jpg", nullptr},
      {"cjpeg-arithmetic-progressive.jpg", nullptr},
      {"flat-arithmetic.jpg", nullptr},
      {"flat-arithmetic-progressive.jpg", nullptr},
      {"flat-im.jpg", nullptr},
      {"flat-im-progressive.jpg", nullptr},
      {"webp-animated-lossless-8192.webp", "too large"},
      {"webp-animated-lossless-4000-legit.webp", nullptr},
      {"webp-animated-alpha-8000.webp", "too large"},
      {"webp-animated-alpha-4000-legit.webp", nullptr},
      {"webp-alpha-8000.webp", "too large"},
      {"webp-alpha-4000-legit.webp", nullptr},
  };
  for (const auto& f : files) {
    for (const char* how : kPaths) {
      // The JPEG decoder itself takes JPEG files only.
      if (QString(f.name).endsWith(".webp") && QString(how).startsWith("decode")) continue;
      const QString expected = f.refusedAs ? refusal(how, f.refusedAs) : QString("loads");
      QTest::addRow("%s, %s", f.name, how) << QString(f.name) << QString(how) << expected;
    }
  }
}

// Each load runs in a child under a CPU-time and address-space limit. A
// refusal is judged by the CPU time and memory it cost: a part of the
// seconds and hundreds of megabytes the bombs cost before, with room for a
// loaded machine and a sanitizer build.
void TestJpegWorkBounds::boundedOnEveryPath() {
  QFETCH(QString, name);
  QFETCH(QString, how);
  QFETCH(QString, expected);
  const QString path = file(name);
  const bool refused = expected != "loads";
  const boundedrun::Outcome outcome = boundedrun::run(
      [&] {
        const QString answer = answerOf(path, how);
        if (answer != expected) std::fprintf(stderr, "answered %s\n", qPrintable(answer));
        return answer == expected;
      },
      kLoadCpuSeconds, kAddressSpaceMb);
  qInfo("%.0f ms of CPU time, peak grew by %ld kB", outcome.cpuMs, outcome.peakGrowthKb);
  QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
  QVERIFY2(outcome.exitCode == 0, qPrintable("expected " + expected));
  const long peakKb = refused ? kRefusalPeakKb : kLoadPeakKb;
  QVERIFY2(outcome.peakGrowthKb >= 0 && outcome.peakGrowthKb < peakKb,
           qPrintable(QString("peak grew by %1 kB").arg(outcome.peakGrowthKb)));
  if (refused)
    QVERIFY2(outcome.cpuMs < kRefusalCpuMs,
             qPrintable(QString("refused after %1 ms of CPU time").arg(outcome.cpuMs)));
}

// The library's picture of a large photo holds the decoded picture and the
// bitmap it hands back, not a flipped copy of the picture beside them
// (AddressSanitizer adds an eighth of what is allocated as its shadow).
void TestJpegWorkBounds::wholePictureHeldOnceBesideItsBitmap() {
  const QString path = file("flat-im-8000.jpg");
  QVERIFY(phototools::run("convert", {"-size", "8000x8000", "xc:#6080a0", path}));
  const long pictureKb = 8000L * 8000 * 4 / 1024;
  const long bitmapKb = 8000L * 8000 * 3 / 1024;
  const long heldKb = (pictureKb + bitmapKb) * (boundedrun::kSanitized ? 9 : 8) / 8;
  const boundedrun::Outcome outcome = boundedrun::run(
      [&] {
        RoruriDuzade imaging;
        const QByteArray bmp = imaging.GetPicture(w(path));
        return bmp.size() == 54 + 8000 * 8000 * 3;
      },
      kLoadCpuSeconds, kAddressSpaceMb);
  qInfo("%.0f ms of CPU time, peak grew by %ld kB", outcome.cpuMs, outcome.peakGrowthKb);
  QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
  QCOMPARE(outcome.exitCode, 0);  // the whole bitmap
  QVERIFY2(outcome.peakGrowthKb >= 0 && outcome.peakGrowthKb < heldKb + 32 * 1024,
           qPrintable(QString("peak grew by %1 kB").arg(outcome.peakGrowthKb)));
}

QTEST_GUILESS_MAIN(TestJpegWorkBounds)
#include "test_jpeg_work_bounds.moc"
