// Small files that unpack into far more than they are (progressive JPEGs of
// thousands of scans, BMP, PNG, GIF and TIFF compression bombs, a GIF
// screen and an icon's PNG larger than their headers say, JPEG strips in a
// TIFF, also where the TIFF's fields say so only as the TIFF library reads
// them, a TIFF whose size is given twice or whose tile is larger than the
// platform holds, arithmetic-coded JPEGs whose few bytes claim a whole
// picture and dozens of passes over it, an MPO file whose entries, nested
// one inside another, each lead on to one costly picture, WebP animations
// whose one frame, lossless or with compressed alpha, fills the canvas,
// and a still WebP whose alpha its decoder takes through 32-bit pixels)
// and GIF and BMP files cut in half, on every path that loads a picture:
// the platform's whole and fitted loads, the image utility's file
// thumbnail, the library's thumbnail and picture, and an MPO file's later
// images. Goal for each: at most 2 s of CPU time and 600 MB of peak
// memory, in a child whose address space is limited to 1.6 GB, which must
// end normally with the picture refused. Legitimate pictures of the same claimed size must load
// (their cost is shown beside the others; no goal on it), and so must
// small files whose cost was in their text or header: a PNG under a flood
// of compressed text, in large chunks or in thousands of almost 128 kB, a PNG with a large
// XMP packet under a longer keyword, a JPEG after 200,000 comment segments,
// and a transparent GIF screen at the platform's limit (their goal is the
// refused ones'). Each load runs in a fresh child; yardstick, once a file:
// Qt's reader weighing the same file's header in a child alike (for the
// text flood, the whole cost the loads no longer pay). CPU and wall time by
// minimum and median of rounds.
#include "MpoFixtures.h"
#include "bounded_run.h"
#include "hostile_jpegs.h"
#include "hostile_pictures.h"
#include "hostile_webp.h"
#include "kel_load_block.h"

#include "imaging/RoruriDuzade.h"

#include <KelCore.h>
#include <Quvex.h>
#include <kelFileIO.h>
#include <kelMpf.h>
#include <win32/wstring.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRounds = 5;
constexpr int kYardstickRounds = 3;
constexpr double kGoalCpuMs = 2000;
constexpr long kGoalPeakKb = 600 * 1024;
constexpr long kAddressSpaceMb = 1600;
constexpr int kCpuLimitSeconds = 120;

bool kelLoad(const QString& path, int mode) {
  KelObj* picture = Kel0CreateObj(KelTagPicture);
  const KelLoadBlock block = bench::kelLoadBlock(mode, 160);
  const bool loaded = Kel0Call(picture, KelIfPicture, KelPicLoad, &block, win32::wptr(path)) == 0;
  Kel0Release(picture);
  return loaded;
}

bool fileThumbnail(const QString& path) {
  HGLOBAL dib = ZqOpenFileThumbnail(win32::wptr(path), 160, 160, nullptr, nullptr);
  if (dib) GlobalFree(dib);
  return dib != nullptr;
}

bool libraryThumbnail(const QString& path) {
  int width = 0, height = 0;
  return !RoruriDuzade()
              .GetThumbnailUseKelLib(win32::wptr(path), 256, 256, &width, &height, true)
              .isEmpty();
}

bool libraryPicture(const QString& path) {
  return !RoruriDuzade().GetPicture(win32::wptr(path)).isEmpty();
}

int32_t ignoreItem(uint32_t, uint32_t, const void*, void*) { return 1; }

bool readRows(MpfReaderBlock* block, uint32_t width, uint32_t height) {
  QByteArray row(int(width) * 3, '\0');
  for (uint32_t y = 0; y < height; ++y)
    if (block->ReadRows(block, row.data(), 1, row.size()) != 1) return false;
  return true;
}

// Reads the current image after the first; true when every row came.
bool readNextImage(MpfReaderBlock* block) {
  KelIOReadRecord next;
  std::memset(&next, 0, sizeof next);
  next.size = sizeof next;
  return block->RestartReadImage(block, &next) == 1 && readRows(block, next.width, next.height);
}

// The images of the MPO file mpo after the first, read as a host reads
// them: true when all of them (at least one) came whole.
bool mpoLaterImages(const QByteArray& mpo) {
  KelIOStream* stream = kelIOCreateMemoryStream(mpo.constData(), uint32_t(mpo.size()));
  MpfReaderBlock* block = GetPlugStruct(stream, 0, KELMPF_FORMAT_ID);
  int read = 0, failed = 0;
  if (block) {
    KelIOOpenRecord info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    // The enumeration hands the plug-in the MP index it moves along.
    if (block->OpenImage(block, &info) == 1 &&
        block->EnumImageInfo(block, ignoreItem, nullptr) == KELIO_OK) {
      while (block->NextImage(block) == 1) ++(readNextImage(block) ? read : failed);
    }
    block->CloseImage(block);
  }
  kelIODestroyStream(stream);
  return read > 0 && failed == 0;
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file as the second image of an MPO file.
bool mpoSecondImage(const QString& path) {
  return mpoLaterImages(
      MpoFixtures::buildMpo({MpoFixtures::encodeJpeg(16, 16, 1), fileBytes(path)}).bytes);
}

// The file as an MPO file of its own.
bool mpoEveryImage(const QString& path) { return mpoLaterImages(fileBytes(path)); }

// A small PNG with an XMP packet of 10 MB under a keyword that starts as
// the packet's usual one.
QByteArray xmpUnderLongerKeyword() {
  const QByteArray png = hostile::greyPng(64, 64, true);
  const QByteArray packet = "<?xpacket begin=''?><x:xmpmeta xmlns:x='adobe:ns:meta/'>" +
                            QByteArray(10 << 20, ' ') + "</x:xmpmeta><?xpacket end='w'?>";
  const QByteArray chunk =
      hostile::pngChunk("iTXt", QByteArray("XML:com.adobe.xmp2") + QByteArray(5, '\0') + packet);
  return png.left(png.size() - 12) + chunk + png.right(12);
}

// A WebP of hostilewebp by name, its lossy frames made in a folder of the
// run's own.
QByteArray webpSample(const char* name) {
  static QTemporaryDir folder;
  return hostilewebp::sample(QDir(folder.path()), name);
}

bool headerWeighed(const QString& path) { return QImageReader(path).size().isValid(); }

struct Stats {
  double cpuMin = 0, cpuMedian = 0, wallMin = 0, wallMedian = 0;
  long peakKb = 0;
  bool allAsExpected = true;
  std::string failure;
};

double median(QVector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Samples {
  QVector<double> cpu, wall;
  long peakKb = 0;
  bool allAsExpected = true;
  std::string failure;

  void add(const std::function<bool()>& work) {
    QElapsedTimer timer;
    timer.start();
    const boundedrun::Outcome outcome = boundedrun::run(work, kCpuLimitSeconds, kAddressSpaceMb);
    wall.append(timer.nsecsElapsed() / 1e6);
    cpu.append(outcome.cpuMs);
    peakKb = std::max(peakKb, outcome.peakGrowthKb);
    if (!outcome.finished || outcome.exitCode != 0) {
      allAsExpected = false;
      failure = boundedrun::ending(outcome);
    }
  }
  Stats stats() const {
    return Stats{*std::min_element(cpu.begin(), cpu.end()),
                 median(cpu),
                 *std::min_element(wall.begin(), wall.end()),
                 median(wall),
                 peakKb,
                 allAsExpected,
                 failure};
  }
};

struct Path {
  const char* name;
  bool (*load)(const QString&);
  const char* only;  // the samples whose names start so, or all but MPO files for null
};

bool takes(const Path& path, const QString& sample) {
  return path.only ? sample.startsWith(path.only) : !sample.startsWith("mpo");
}

struct Sample {
  const char* name;
  bool legitimate;  // loads on every path but those listed as too large
  QVector<QString> tooLarge;
  bool goalWhenLoaded = false;     // held to the refused files' goal all the same
  QByteArray (*make)() = nullptr;  // the file's bytes when not a named sample
  bool wholeExempt = false;        // no goal where the whole picture is held (at the limit)
};

QByteArray bytesOf(const Sample& sample) {
  return sample.make ? sample.make() : hostile::sample(sample.name);
}

}  // namespace

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qInstallMessageHandler(quiet);  // the library's word on each refused file
  Kel0InitCore();
  QTemporaryDir dir;
  const Path paths[] = {
      {"platform whole", [](const QString& p) { return kelLoad(p, KelLoadWhole); }, nullptr},
      {"platform fitted", [](const QString& p) { return kelLoad(p, KelLoadFitted); }, nullptr},
      {"file thumbnail", fileThumbnail, nullptr},
      {"library thumbnail", libraryThumbnail, nullptr},
      {"library picture", libraryPicture, nullptr},
      {"MPO second image", mpoSecondImage, "jpeg"},
      {"MPO every image", mpoEveryImage, "mpo"},
  };
  const QVector<Sample> samples = {
      {"jpeg-cut-scans", false, {}},
      {"jpeg-5000-scans", false, {}},
      {"bmp-rle-bomb", false, {}},
      {"png-bomb", false, {}},
      {"png-no-rows", false, {}},
      {"gif-bomb", false, {}},
      {"tiff-bomb", false, {}},
      {"gif-wide-screen", false, {}},
      {"ico-png-bomb", false, {}},
      {"tiff-jpeg-strip", false, {}},
      {"gif-cut", false, {}},
      {"bmp-cut", false, {}},
      {"png-text-flood", true, {}, true},
      {"jpeg-4000-legit", true, {}},
      {"jpeg-16000-legit", true, {"platform whole", "library picture", "MPO second image"}},
      {"jpeg-arithmetic-16000-bomb",
       false,
       {},
       false,
       [] { return hostilejpegs::arithmeticProgressiveBomb(16000, 15000, 63); }},
      {"jpeg-arithmetic-8192-bomb",
       false,
       {},
       false,
       [] { return hostilejpegs::arithmeticProgressiveBomb(8192, 8192, 63); }},
      {"jpeg-arithmetic-flat-32768",
       false,
       {},
       false,
       [] { return hostilejpegs::arithmeticBaselineFlat(32768, 4096); }},
      {"jpeg-arithmetic-8192-15-scans",  // 248 bytes within the bound on its blocks
       false,
       {},
       false,
       [] { return hostilejpegs::arithmeticProgressiveBomb(8192, 8192, 15); }},
      {"tiff-size-given-twice", false, {}},
      {"tiff-jpeg-as-byte", false, {}},
      {"tiff-jpeg-as-sshort", false, {}},
      {"tiff-jpeg-given-first", false, {}},
      {"tiff-tile-bomb", false, {}},
      {"jpeg-comment-flood", true, {}, true},
      {"png-text-chunks", true, {}, true},
      {"png-xmp-longer-keyword", true, {}, true, xmpUnderLongerKeyword},
      {"gif-transparent-screen", true, {}, true, nullptr, true},
      {"webp-animated-lossless-8192",
       false,
       {},
       false,
       [] { return webpSample("webp-animated-lossless-8192"); }},
      {"webp-animated-alpha-8000",
       false,
       {},
       false,
       [] { return webpSample("webp-animated-alpha-8000"); }},
      {"webp-alpha-8000", false, {}, false, [] { return webpSample("webp-alpha-8000"); }},
      {"webp-animated-lossless-4000-legit",
       true,
       {},
       false,
       [] { return webpSample("webp-animated-lossless-4000-legit"); }},
      {"webp-animated-alpha-4000-legit",
       true,
       {},
       false,
       [] { return webpSample("webp-animated-alpha-4000-legit"); }},
      {"mpo-nested-entries",
       false,
       {},
       false,
       [] { return MpoFixtures::nestedEntriesMpo(hostile::sample("jpeg-8000-20-scans"), 100); }},
  };
  const QByteArray refusedGoal =
      QString("cpu <= %1 ms, peak <= %2 kB").arg(kGoalCpuMs).arg(kGoalPeakKb).toLatin1();
  bool met = true;
  for (const Sample& sample : samples) {
    const QString path = dir.filePath(sample.name);
    QFile file(path);
    const QByteArray bytes = bytesOf(sample);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 1;
    file.close();
    Samples yardstick;
    for (int round = 0; round < kYardstickRounds; ++round)
      yardstick.add([&] { return headerWeighed(path); });
    const Stats y = yardstick.stats();
    std::printf("%s (%d bytes) | Qt's header read cpu min %.1f med %.1f ms\n", sample.name,
                int(bytes.size()), y.cpuMin, y.cpuMedian);
    for (const Path& route : paths) {
      if (!takes(route, sample.name)) continue;
      const bool loads = sample.legitimate && !sample.tooLarge.contains(route.name);
      const bool whole =
          QString(route.name).endsWith("whole") || QString(route.name).endsWith("picture");
      const bool held = !loads || (sample.goalWhenLoaded && !(sample.wholeExempt && whole));
      Samples ours;
      for (int round = 0; round < kRounds; ++round)
        ours.add([&] { return route.load(path) == loads; });
      const Stats o = ours.stats();
      const bool rowMet =
          o.allAsExpected && (!held || (o.cpuMedian <= kGoalCpuMs && o.peakKb <= kGoalPeakKb));
      std::printf(
          "  %-18s %-8s cpu min %7.1f med %7.1f ms, wall min %7.1f med %7.1f ms, peak %7ld kB | "
          "goal %s %s%s%s\n",
          route.name, loads ? "loads" : "refused", o.cpuMin, o.cpuMedian, o.wallMin, o.wallMedian,
          o.peakKb, held ? refusedGoal.constData() : "loads", rowMet ? "MET" : "MISSED",
          o.allAsExpected ? "" : " (", o.allAsExpected ? "" : (o.failure + ")").c_str());
      met = met && rowMet;
    }
  }
  Kel0UninitCore();
  return met ? 0 : 1;
}
