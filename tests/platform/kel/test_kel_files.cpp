// Picture files through the imaging platform: loads in three modes, saves
// by extension, EXIF properties both ways, and hostile input.
#include "kel_test_util.h"

#include "StuckVolume.h"
#include "bounded_run.h"
#include "event_wait.h"
#include "hostile_pictures.h"
#include "hostile_webp.h"
#include "photo_tools.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <grp.h>
#include <jpeglib.h>
#include <pwd.h>
#include <thread>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Under a memory limit an allocation that does not fit fails as it does
// without the sanitizer, instead of ending the process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

// The bounds of a load in a test child: far more than a load of these
// files needs; the old decoder broke both. The address space is enough
// for the codec's cap (512 MB) and its work besides. The sanitizer makes
// every allocation dearer, above all the large ones of damaged headers.
constexpr int kLoadCpuSeconds = boundedrun::kSanitized ? 90 : 30;
constexpr long kLoadAddressSpaceMb = 2048;
constexpr long kLoadPeakGrowthKb = 600 * 1024;

// The bounds of a load of a hostile file: a few seconds of CPU time where
// the old decoders spent from ten seconds to a minute, and an address
// space in which the old ones ran out. A picture that holds what it claims
// is decoded whole: it gets the bounds of any other load.
constexpr int kHostileCpuSeconds = boundedrun::kSanitized ? 30 : 10;
constexpr long kHostileAddressSpaceMb = 1600;

KelLoadBlock loadBlock(int mode, int width = 0, int height = 0) {
  KelLoadBlock block{};
  block.size = 68;
  block.flags = mode == KelLoadProperties ? 0x00FFFFFF : 512;
  block.one = mode == KelLoadProperties ? 0 : 1;
  block.mode = mode;
  block.width = width;
  block.height = height;
  block.fit = mode == KelLoadFitted ? 1 : 0;
  return block;
}

KelSaveBlock saveBlock() {
  KelSaveBlock block{};
  block.size = 40;
  block.one = 1;
  return block;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

template <typename T>
void setExif(KelObj* picture, int id, T value) {
  KelPropertyBlock block{id, &value, int32_t(sizeof value)};
  Kel0Call(picture, KelIfPicture, KelPicSetExif, &block);
}

void setExifText(KelObj* picture, int id, const QString& text) {
  KelPropertyBlock block{id, const_cast<WCHAR*>(kt::w(text)), int32_t(text.size() * 2 + 2)};
  Kel0Call(picture, KelIfPicture, KelPicSetExif, &block);
}

// A JPEG whose EXIF block claims far more entries and data than it holds.
QByteArray hostileExifJpeg(const QImage& image) {
  QByteArray jpeg = encoded(image, "JPEG");
  QByteArray tiff = QByteArray::fromHex("49492a0008000000");  // little-endian, IFD at 8
  tiff += QByteArray::fromHex("ffff");                        // 65535 entries
  tiff += QByteArray::fromHex(
      "0f01"
      "0200"
      "ffffff7f"
      "f0ffff7f");  // Make, huge count and offset
  tiff += QByteArray::fromHex(
      "6987"
      "0400"
      "01000000"
      "ffffff0f");  // EXIF IFD past the end
  QByteArray app1 = "Exif" + QByteArray(2, '\0') + tiff;
  const int length = app1.size() + 2;
  QByteArray segment = QByteArray::fromHex("ffe1");
  segment.append(char(length >> 8)).append(char(length & 0xff)).append(app1);
  return jpeg.left(2) + segment + jpeg.mid(2);
}

const QRgb kLeftColour = qRgb(200, 40, 40), kRightColour = qRgb(40, 60, 200);

// A picture of two colours, left and right.
QImage twoColours(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kLeftColour);
  for (int y = 0; y < height; ++y)
    for (int x = width / 2; x < width; ++x) image.setPixel(x, y, kRightColour);
  return image;
}

bool near(QRgb a, QRgb b) {
  return qAbs(qRed(a) - qRed(b)) < 24 && qAbs(qGreen(a) - qGreen(b)) < 24 &&
         qAbs(qBlue(a) - qBlue(b)) < 24;
}

// image as a YCCK JPEG with an Adobe marker: inverted inks without black,
// turned into YCCK by libjpeg.
QByteArray ycckJpeg(const QImage& image) {
  jpeg_compress_struct codec;
  jpeg_error_mgr errors;
  codec.err = jpeg_std_error(&errors);
  jpeg_create_compress(&codec);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&codec, &out, &size);
  codec.image_width = JDIMENSION(image.width());
  codec.image_height = JDIMENSION(image.height());
  codec.input_components = 4;
  codec.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&codec);
  jpeg_set_colorspace(&codec, JCS_YCCK);
  jpeg_start_compress(&codec, TRUE);
  QByteArray row(image.width() * 4, '\0');
  while (codec.next_scanline < codec.image_height) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, int(codec.next_scanline));
      const char inks[4] = {char(qRed(pixel)), char(qGreen(pixel)), char(qBlue(pixel)), char(255)};
      row.replace(x * 4, 4, inks, 4);
    }
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row.data())};
    jpeg_write_scanlines(&codec, rows, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  const QByteArray bytes(reinterpret_cast<const char*>(out), int(size));
  free(out);
  return bytes;
}

// A BMP whose header claims a huge picture backed by a few bytes.
QByteArray lyingBmp() {
  QByteArray bmp = encoded(kt::quadrants(4, 4), "BMP");
  const QByteArray huge = QByteArray::fromHex("400d0300");  // 200000, little-endian
  bmp.replace(18, 4, huge);
  bmp.replace(22, 4, huge);
  return bmp;
}

}  // namespace

class TestKelFiles : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    Kel0InitCore();
    QVERIFY(m_dir.isValid());
  }
  void cleanupTestCase() { Kel0UninitCore(); }
  void init() { m_live = Kel0LiveObjects(); }
  void cleanup() { QCOMPARE(Kel0LiveObjects(), m_live); }

  void loadModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("layers");
    QTest::newRow("whole") << int(KelLoadWhole) << 1600 << 1200 << 1;
    QTest::newRow("fitted into 128") << int(KelLoadFitted) << 128 << 96 << 1;
    QTest::newRow("properties only") << int(KelLoadProperties) << 1600 << 1200 << 0;
  }
  void loadModes() {
    QFETCH(int, mode);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, layers);
    const QString path = m_dir.filePath("large.jpg");
    if (!QFile::exists(path)) QVERIFY(kt::quadrants(1600, 1200).save(path, "JPEG"));
    KelObj* picture = Kel0CreateObj(KelTagPicture);
    const KelLoadBlock block = loadBlock(mode, 128, 128);
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicLoad, &block, kt::w(path)), intptr_t(0));
    QCOMPARE(kt::sizeOf(picture).width, width);
    QCOMPARE(kt::sizeOf(picture).height, height);
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicLayerCount), intptr_t(layers));
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicFileKind), intptr_t(KelKindJpeg));
    Kel0Release(picture);
  }

  void fileKindsComeFromContent_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("kind");
    QTest::newRow("jpeg") << "a.jpg" << QByteArray("JPEG") << int(KelKindJpeg);
    QTest::newRow("png named jpg") << "b.jpg" << QByteArray("PNG") << int(KelKindPng);
    QTest::newRow("bmp") << "c.bmp" << QByteArray("BMP") << int(KelKindBmp);
    QTest::newRow("tiff") << "d.tif" << QByteArray("TIFF") << int(KelKindTiff);
    QTest::newRow("gif") << "e.gif" << QByteArray("GIF") << int(KelKindGif);
    QTest::newRow("webp") << "f.webp" << QByteArray("WEBP") << int(KelKindWebp);
  }
  void fileKindsComeFromContent() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(int, kind);
    const QByteArray bytes = encoded(kt::quadrants(16, 8), format.constData());
    if (bytes.isEmpty()) QSKIP("no writer for this format");
    writeBytes(m_dir.filePath(name), bytes);
    KelObj* picture = Kel0CreateObj(KelTagPicture);
    const KelLoadBlock block = loadBlock(KelLoadWhole);
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicLoad, &block, kt::w(m_dir.filePath(name))),
             intptr_t(0));
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicFileKind), intptr_t(kind));
    QCOMPARE(kt::sizeOf(picture).width, 16);
    Kel0Release(picture);
  }

  void exifRoundTripThroughSavedJpeg() {
    KelObj* picture = kt::pictureOf(kt::quadrants(64, 48));
    setExifText(picture, 11007, "Zelo");
    setExif<uint16_t>(picture, 11010, 6);
    setExif(picture, 11014, _KELDIV{180, 1});
    setExif<uint16_t>(picture, 11017, 2);
    setExif<uint32_t>(picture, 11529, 64);
    setExifText(picture, 11020, "2026:03:05 07:04:09");
    setExifText(picture, 11702, "S");
    const _KELDIV latitude[3] = {{47, 1}, {36, 1}, {740, 100}};
    KelPropertyBlock block{11703, const_cast<_KELDIV*>(latitude), 24};
    Kel0Call(picture, KelIfPicture, KelPicSetExif, &block);
    setExif<uint8_t>(picture, 11706, 0);
    int32_t quality = 100;
    KelPropertyBlock qualityBlock{KelAttrJpegQuality, &quality, 4};
    Kel0Call(picture, KelIfPicture, KelPicSetAttribute, &qualityBlock);
    const QString path = m_dir.filePath("exif.jpg");
    const KelSaveBlock save = saveBlock();
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicSave, &save, kt::w(path)), intptr_t(0));
    Kel0Release(picture);

    // Read back by exiv2 itself.
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    QCOMPARE(QString::fromStdString(exif["Exif.Image.Make"].toString()), QString("Zelo"));
    QCOMPARE(exif["Exif.Image.Orientation"].toLong(), 6L);
    QCOMPARE(exif["Exif.Image.XResolution"].toRational(), Exiv2::Rational(180, 1));
    QCOMPARE(QString::fromStdString(exif["Exif.GPSInfo.GPSLatitudeRef"].toString()), QString("S"));
    QCOMPARE(exif["Exif.GPSInfo.GPSLatitude"].toRational(2), Exiv2::Rational(740, 100));

    // And by the platform, from the properties alone.
    KelObj* loaded = Kel0CreateObj(KelTagPicture);
    const KelLoadBlock open = loadBlock(KelLoadProperties);
    QCOMPARE(Kel0Call(loaded, KelIfPicture, KelPicLoad, &open, kt::w(path)), intptr_t(0));
    uint32_t hasExif = 0;
    KelPropertyBlock has{KelAttrHasExif, &hasExif, 4};
    QVERIFY(Kel0Call(loaded, KelIfPicture, KelPicGetAttribute, &has));
    QCOMPARE(hasExif, 1u);
    WCHAR make[260] = {};
    KelPropertyBlock makeBlock{11007, make, sizeof make};
    QVERIFY(Kel0Call(loaded, KelIfPicture, KelPicGetAttribute, &makeBlock));
    QCOMPARE(win32::toQString(make), QString("Zelo"));
    uint16_t orientation = 0;
    KelPropertyBlock orientationBlock{11010, &orientation, 2};
    QVERIFY(Kel0Call(loaded, KelIfPicture, KelPicGetExif, &orientationBlock));
    QCOMPARE(orientation, uint16_t(6));
    _KELDIV read[3] = {};
    KelPropertyBlock latitudeBlock{11703, read, sizeof read};
    QVERIFY(Kel0Call(loaded, KelIfPicture, KelPicGetExif, &latitudeBlock));
    QCOMPARE(read[2].numerator, 740);
    QCOMPARE(read[2].denominator, 100);
    uint16_t flash = 0;
    KelPropertyBlock flashBlock{11520, &flash, 2};
    QVERIFY(!Kel0Call(loaded, KelIfPicture, KelPicGetExif, &flashBlock));
    Kel0Release(loaded);
  }

  void exifThumbnailFromHeapBlocks() {
    const int width = 40, height = 30;
    const KELHANDLE pixels = kelHeapAlloc(0, width * 3 * height, 0);
    auto* rows = static_cast<uint8_t*>(kelHeapLock(0, pixels, 0));
    for (int i = 0; i < width * height; ++i) {  // bottom rows first: all red
      rows[i * 3] = 0;
      rows[i * 3 + 1] = 0;
      rows[i * 3 + 2] = 255;
    }
    const KELHANDLE descriptor = kelHeapAlloc(0, sizeof(KelThumbnailDescriptor), 0);
    *static_cast<KelThumbnailDescriptor*>(kelHeapLock(0, descriptor, 0)) =
        KelThumbnailDescriptor{2, 24, width, height, width * 3, rows};
    kelHeapUnlock(0, descriptor, 1);
    KelObj* picture = kt::pictureOf(kt::quadrants(400, 300));
    KELHANDLE handle = descriptor;
    KelPropertyBlock block{KelAttrExifThumbnail, &handle, 4};
    Kel0Call(picture, KelIfPicture, KelPicSetAttribute, &block);
    const QString path = m_dir.filePath("thumb.jpg");
    const KelSaveBlock save = saveBlock();
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicSave, &save, kt::w(path)), intptr_t(0));
    Kel0Release(picture);
    kelHeapFree(0, descriptor);
    kelHeapFree(0, pixels);

    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Exiv2::ExifThumbC thumb(image->exifData());
    Exiv2::DataBuf jpeg = thumb.copy();
    QVERIFY(jpeg.size_ > 0);
    const QImage decoded = QImage::fromData(jpeg.pData_, int(jpeg.size_), "JPEG");
    QCOMPARE(decoded.size(), QSize(width, height));
    QVERIFY(qRed(decoded.pixel(20, 15)) > 240 && qGreen(decoded.pixel(20, 15)) < 20);
  }

  void jpegQualityComesFromAttribute101() {
    const QImage noisy = [] {
      QImage image(128, 128, QImage::Format_RGB32);
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
          image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
      return image;
    }();
    qint64 sizes[2];
    const int qualities[2] = {10, 100};
    for (int i = 0; i < 2; ++i) {
      KelObj* picture = kt::pictureOf(noisy);
      int32_t quality = qualities[i];
      KelPropertyBlock block{KelAttrJpegQuality, &quality, 4};
      Kel0Call(picture, KelIfPicture, KelPicSetAttribute, &block);
      const QString path = m_dir.filePath(QString("q%1.jpg").arg(quality));
      const KelSaveBlock save = saveBlock();
      QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicSave, &save, kt::w(path)), intptr_t(0));
      sizes[i] = QFileInfo(path).size();
      Kel0Release(picture);
    }
    QVERIFY(sizes[1] > sizes[0] * 2);
  }

  void savesRefusedLeaveNoFile_data() {
    QTest::addColumn<QString>("relative");
    QTest::newRow("unknown extension") << "x.xyz";
    QTest::newRow("missing folder") << "no/such/folder/x.jpg";
    QTest::newRow("no writer for gif") << "x.gif";
  }
  void savesRefusedLeaveNoFile() {
    QFETCH(QString, relative);
    KelObj* picture = kt::pictureOf(kt::quadrants(8, 8));
    const QString path = m_dir.filePath(relative);
    const KelSaveBlock save = saveBlock();
    QVERIFY(Kel0Call(picture, KelIfPicture, KelPicSave, &save, kt::w(path)) != 0);
    QVERIFY(!QFile::exists(path));
    Kel0Release(picture);
  }

  // A save into a folder the saver may not write leaves nothing there.
  // Root may write any folder, so the save runs as an ordinary user
  // (nobody) in a child process, in a folder of its own.
  void saveIntoReadOnlyFolderLeavesNothing() {
    const bool root = geteuid() == 0;
    const struct passwd* nobody = getpwnam("nobody");
    QVERIFY(nobody);
    const std::unique_ptr<QTemporaryDir> outer = folderNobodyReaches();
    if (!outer) QSKIP("the user nobody can reach no temporary folder here");
    QVERIFY(chmod(QFile::encodeName(outer->path()).constData(), 0755) == 0);
    QVERIFY(QDir(outer->path()).mkdir("locked"));
    const QString folder = outer->filePath("locked");
    const QByteArray folderName = QFile::encodeName(folder);
    if (root) QVERIFY(chown(folderName.constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    QVERIFY(chmod(folderName.constData(), 0555) == 0);
    const boundedrun::Outcome outcome = boundedrun::run(
        {folder + "/x.jpg"},
        [&](const QStringList& path) {
          return (!root || becomeNobody()) && !saveQuadrants(path[0]);
        },
        kLoadCpuSeconds, kLoadAddressSpaceMb);
    QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
    QCOMPARE(outcome.exitCode, 0);  // refused
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
  }

  // A file the saver may not write is not replaced, though its folder may
  // be written: the save is refused as not writable and the file keeps its
  // bytes, whether it is the saver's own or another's. Root may write any
  // file, so the save runs as an ordinary user (nobody) in a child process.
  void saveOverReadOnlyFileIsRefused_data() {
    QTest::addColumn<bool>("saversOwn");
    QTest::newRow("the saver's own file") << true;
    QTest::newRow("another owner's file") << false;
  }
  void saveOverReadOnlyFileIsRefused() {
    QFETCH(bool, saversOwn);
    const bool root = geteuid() == 0;
    if (!root && !saversOwn) QSKIP("only root can give a file to another owner");
    const struct passwd* nobody = getpwnam("nobody");
    QVERIFY(nobody);
    // Open to all, as a folder the saver may write.
    const std::unique_ptr<QTemporaryDir> folder = folderNobodyReaches();
    if (!folder) QSKIP("the user nobody can reach no temporary folder here");
    const QString path = folder->filePath("photo.jpg");
    writeBytes(path, "the old photo");
    if (root && saversOwn)
      QVERIFY(chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0444) == 0);
    const boundedrun::Outcome outcome = boundedrun::run(
        {path},
        [&](const QStringList& given) {
          if (root && !becomeNobody()) return false;
          return refusedSaying(given[0], "the existing file is not writable");
        },
        kLoadCpuSeconds, kLoadAddressSpaceMb);
    QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
    QCOMPARE(outcome.exitCode, 0);  // refused as not writable
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the old photo"));
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.jpg"});
  }

  // A save whose path, or the end of its links, is something that exists
  // and is no regular file (a FIFO, a device node) is refused and leaves it
  // as it was; a rename would have put a file in its place. Run as nobody
  // where the tests run as root, in a folder open to all: /dev/null is
  // never at stake, and the device node the test makes is replaceable.
  void saveOverWhatIsNoFileIsRefused_data() {
    QTest::addColumn<QString>("name");    // what is saved to, in the folder
    QTest::addColumn<QString>("target");  // what it is, or links to
    QTest::newRow("a FIFO") << "fifo.jpg"
                            << "fifo.jpg";
    QTest::newRow("a link to a FIFO") << "link.jpg"
                                      << "fifo";
    QTest::newRow("a link to a device node") << "link.jpg"
                                             << "device";
    QTest::newRow("a link to /dev/null") << "link.jpg"
                                         << "/dev/null";
  }
  void saveOverWhatIsNoFileIsRefused() {
    QFETCH(QString, name);
    QFETCH(QString, target);
    const bool root = geteuid() == 0;
    if (target == "device" && !root) QSKIP("only root makes device nodes");
    const std::unique_ptr<QTemporaryDir> folder = folderNobodyReaches();
    if (!folder) QSKIP("the user nobody can reach no temporary folder here");
    const QString made = target.startsWith('/') ? target : folder->filePath(target);
    const QByteArray madeName = QFile::encodeName(made);
    if (target.startsWith("fifo")) QVERIFY(mkfifo(madeName.constData(), 0666) == 0);
    if (target == "device")  // a null device of the test's own
      QVERIFY(mknod(madeName.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
    const QString path = folder->filePath(name);
    if (path != made) QVERIFY(QFile::link(made, path));
    struct stat before;
    QVERIFY(lstat(madeName.constData(), &before) == 0);
    const boundedrun::Outcome outcome = boundedrun::run(
        {path},
        [&](const QStringList& given) {
          if (root && !becomeNobody()) return false;
          return refusedSaying(given[0], "is not a regular file");
        },
        kLoadCpuSeconds, kLoadAddressSpaceMb);
    QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
    QCOMPARE(outcome.exitCode, 0);  // refused as no regular file
    struct stat after;
    QVERIFY(lstat(madeName.constData(), &after) == 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QStringList entries{name};
    if (!target.startsWith('/') && name != target) entries << target;
    entries.sort();
    QCOMPARE(QDir(folder->path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             entries);
  }

  // A save through a chain of symbolic links writes the file at its end and
  // keeps every link a link, whether the links name their targets by
  // absolute or relative paths; a missing file at the end is made.
  void saveThroughLinksWritesTheirFile_data() {
    QTest::addColumn<QStringList>("links");  // each link names the next; the last, the file
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("one link") << QStringList{"a.jpg"} << true;
    QTest::newRow("a chain of two") << QStringList{"a.jpg", "b.jpg"} << true;
    QTest::newRow("a chain of two, relative") << QStringList{"a.jpg", "sub/b.jpg"} << true;
    QTest::newRow("a chain of three to a missing file")
        << QStringList{"a.jpg", "b.jpg", "c.jpg"} << false;
  }
  void saveThroughLinksWritesTheirFile() {
    QFETCH(QStringList, links);
    QFETCH(bool, fileExists);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir("sub"));
    const QString real = folder.filePath("real.jpg");
    if (fileExists) writeBytes(real, "the old photo");
    const bool relative = QString(QTest::currentDataTag()).endsWith("relative");
    for (int i = 0; i < links.size(); ++i) {
      const QString next = i + 1 < links.size() ? folder.filePath(links[i + 1]) : real;
      const QString link = folder.filePath(links[i]);
      const QString named = relative ? QFileInfo(link).dir().relativeFilePath(next) : next;
      QVERIFY(QFile::link(named, link));
    }
    KelObj* picture = kt::pictureOf(kt::quadrants(8, 8));
    const KelSaveBlock save = saveBlock();
    const intptr_t saved =
        Kel0Call(picture, KelIfPicture, KelPicSave, &save, kt::w(folder.filePath(links[0])));
    Kel0Release(picture);
    QCOMPARE(saved, intptr_t(0));
    QCOMPARE(QImage(real).size(), QSize(8, 8));
    for (const QString& link : links)
      QVERIFY2(QFileInfo(folder.filePath(link)).isSymLink(), qPrintable(link));
  }

  // Links that loop never end in a file: the save is refused and they stay
  // as they were.
  void saveThroughLinksThatLoopIsRefused() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QFile::link("l2.jpg", folder.filePath("l1.jpg")));
    QVERIFY(QFile::link("l1.jpg", folder.filePath("l2.jpg")));
    KelObj* picture = kt::pictureOf(kt::quadrants(8, 8));
    const KelSaveBlock save = saveBlock();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("l1.jpg is not saved"));
    const intptr_t saved =
        Kel0Call(picture, KelIfPicture, KelPicSave, &save, kt::w(folder.filePath("l1.jpg")));
    Kel0Release(picture);
    QVERIFY(saved != 0);
    QCOMPARE(QFileInfo(folder.filePath("l1.jpg")).symLinkTarget(), folder.filePath("l2.jpg"));
    QCOMPARE(QFileInfo(folder.filePath("l2.jpg")).symLinkTarget(), folder.filePath("l1.jpg"));
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                 .size(),
             2);
  }

  // The kernel follows at most 40 symbolic links from a name, and so does
  // a save: a chain of 40 ends in the file written, one of 41 is refused
  // and every link stays as it was.
  void saveThroughLongLinkChains_data() {
    QTest::addColumn<int>("links");
    QTest::addColumn<bool>("saved");
    QTest::newRow("40 links") << 40 << true;
    QTest::newRow("41 links") << 41 << false;
  }
  void saveThroughLongLinkChains() {
    QFETCH(int, links);
    QFETCH(bool, saved);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto linkName = [](int i) { return QString("l%1.jpg").arg(i); };
    for (int i = 1; i <= links; ++i)
      QVERIFY(QFile::link(i < links ? linkName(i + 1) : QString("real.jpg"),
                          folder.filePath(linkName(i))));
    if (!saved)
      QTest::ignoreMessage(QtWarningMsg, QRegularExpression("l1.jpg is not saved: its symbolic"));
    QCOMPARE(saveQuadrants(folder.filePath(linkName(1))), saved);
    QCOMPARE(QImage(folder.filePath("real.jpg")).size(), saved ? QSize(8, 8) : QSize(0, 0));
    for (int i = 1; i <= links; ++i)
      QVERIFY2(QFileInfo(folder.filePath(linkName(i))).isSymLink(), qPrintable(linkName(i)));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(),
             links + (saved ? 1 : 0));
  }

  // A save killed while it writes leaves its temporary file beside the
  // photo; the next save into that folder removes it, whatever photo it
  // was for. Only the saves' own temporary files are removed, and only
  // those no save writes any more: a temporary file locked as a live save
  // locks it, and another program's file of a like name, stay.
  void killedSaveLeavesNoTemporaryForGood() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString killed = leftByKilledSave(folder.filePath("killed.jpg"));
    QVERIFY2(!killed.isEmpty(), "no save was killed while it wrote");
    QCOMPARE(QFileInfo(killed).size(), 16 * 1024);
    const QString others = folder.filePath("notes.txt.Ab12Cd");
    writeBytes(others, "another program's temporary file");
    const QString live = folder.filePath("live.jpg.saving-Xy34Zw");
    writeBytes(live, "a save still writing");
    // Marked as a save marks its temporary file: only the lock keeps it.
    QVERIFY(setxattr(QFile::encodeName(live).constData(), "user.zelo.saving", "1", 1, 0) == 0);
    QFile held(live);
    QVERIFY(held.open(QIODevice::ReadOnly));
    QVERIFY(flock(held.handle(), LOCK_EX | LOCK_NB) == 0);
    QVERIFY(saveQuadrants(folder.filePath("next.jpg")));
    QVERIFY2(!QFile::exists(killed), qPrintable(killed));
    QVERIFY(QFile::exists(others));
    QVERIFY(QFile::exists(live));
    QStringList expected{"next.jpg", "notes.txt.Ab12Cd", "live.jpg.saving-Xy34Zw"};
    if (QFile::exists(folder.filePath("killed.jpg"))) expected << "killed.jpg";
    expected.sort();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), expected);
  }

  // A user's file of a temporary file's name, of any photo's or of the one
  // saved, or a temporary file an older build left, is no save's own: a
  // save into its folder keeps it. The sweep once removed every unlocked
  // one. The photo saved keeps no mark of a temporary file.
  void usersFilesOfTemporaryNamesAreKept_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a report") << "energy.saving-report";
    QTest::newRow("a folder's photos") << "trip.saving-photos";
    QTest::newRow("beside another photo") << "old.jpg.saving-Ab12Cd";
    QTest::newRow("beside the photo saved") << "next.jpg.saving-Ab12Cd";
  }
  void usersFilesOfTemporaryNamesAreKept() {
    QFETCH(QString, name);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString users = folder.filePath(name);
    writeBytes(users, "the user's own file");
    QVERIFY(saveQuadrants(folder.filePath("next.jpg")));
    QFile kept(users);
    QVERIFY2(kept.open(QIODevice::ReadOnly), "a save removed a user's file");
    QCOMPARE(kept.readAll(), QByteArray("the user's own file"));
    QStringList expected{"next.jpg", name};
    expected.sort();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), expected);
    char mark = 0;
    QVERIFY(getxattr(QFile::encodeName(folder.filePath("next.jpg")).constData(), "user.zelo.saving",
                     &mark, 1) < 0);
  }

  // A program started while a save writes (here its write waits on a
  // volume that holds it) inherits no descriptor of the save's temporary
  // file, which it would hold open and locked for its whole life. The lock
  // was once held on a copy that was not closed on exec.
  void programStartedDuringSaveHoldsNoneOfItsFiles() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.filePath("volume");
    StuckVolume volume(folder, {}, std::chrono::milliseconds(testsupport::kEventWaitMs));
    if (!volume.ok()) QSKIP(qPrintable(volume.whyNot()));
    std::atomic<bool> saved{true};
    std::thread save([&] { saved = saveQuadrants(folder + "/photo.jpg"); });
    QTRY_VERIFY_WITH_TIMEOUT(volume.heldWrites() > 0, testsupport::kEventWaitMs);
    QProcess child;
    child.start("sh", {"-c", "ls -l /proc/self/fd/"});
    const bool listed = child.waitForFinished(testsupport::kToolWaitMs) && child.exitCode() == 0;
    volume.endHeld();
    save.join();
    QVERIFY(listed);
    const QByteArray descriptors = child.readAllStandardOutput();
    QVERIFY2(!descriptors.contains(".saving-"), descriptors.constData());
    QVERIFY(!saved);  // its write failed
    QCOMPARE(volume.files(), QStringList());
  }

  // Two processes saving into one folder at once never sweep each other's
  // temporary files: every save of both ends whole.
  void concurrentSavesKeepEachOthersTemporaries() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    constexpr int kSaves = 100;
    const auto saveMany = [&](const QString& path) {
      KelObj* picture = kt::pictureOf(kt::quadrants(1200, 900));
      const KelSaveBlock save = saveBlock();
      int saved = 0;
      for (int i = 0; i < kSaves; ++i)
        saved += Kel0Call(picture, KelIfPicture, KelPicSave, &save, kt::w(path)) == 0;
      Kel0Release(picture);
      return saved;
    };
    boundedrun::Started other = boundedrun::start(
        {folder.filePath("theirs.jpg")},
        [&](const QStringList& path) { return saveMany(path[0]) == kSaves; }, kLoadCpuSeconds * 2,
        kLoadAddressSpaceMb);
    const int ours = saveMany(folder.filePath("ours.jpg"));
    const boundedrun::Outcome theirs = boundedrun::finish(std::move(other));
    QCOMPARE(ours, kSaves);
    QVERIFY2(theirs.finished && theirs.exitCode == 0,
             ("the other process's saves: " + boundedrun::ending(theirs)).c_str());
    QStringList expected{"ours.jpg", "theirs.jpg"};
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), expected);
  }

  void badInputFailsCleanly_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("mayDecode");  // the pixels may still come through
    QImage busy(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) busy.setPixel(x, y, qRgb(x, (x * y) & 0xff, y));
    const QByteArray jpeg = encoded(busy, "JPEG");
    QTest::newRow("zero length") << QByteArray() << false;
    QTest::newRow("garbage") << QByteArray(300, 'x') << false;
    QTest::newRow("jpeg header only") << jpeg.left(20) << false;
    QTest::newRow("truncated jpeg") << jpeg.left(jpeg.size() * 3 / 4) << false;
    QTest::newRow("hostile exif") << hostileExifJpeg(kt::quadrants(32, 32)) << true;
    QTest::newRow("lying bmp") << lyingBmp() << false;
  }
  void badInputFailsCleanly() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, mayDecode);
    const QString path =
        m_dir.filePath(QString("bad-%1.jpg").arg(QTest::currentDataTag()).replace(' ', '-'));
    writeBytes(path, bytes);
    for (int mode : {int(KelLoadWhole), int(KelLoadFitted), int(KelLoadProperties)}) {
      KelObj* picture = Kel0CreateObj(KelTagPicture);
      const KelLoadBlock block = loadBlock(mode, 16, 16);
      const intptr_t result = Kel0Call(picture, KelIfPicture, KelPicLoad, &block, kt::w(path));
      if (!mayDecode && mode != KelLoadProperties) QVERIFY(result != 0);
      if (result == 0) {
        WCHAR make[260] = {};
        KelPropertyBlock makeBlock{11007, make, sizeof make};
        Kel0Call(picture, KelIfPicture, KelPicGetExif, &makeBlock);  // must not crash
      }
      Kel0Release(picture);
    }
  }

  // Files that cjpeg writes, cut: without only their end marker they decode
  // to the same pixels as the whole file; cut into the picture data they
  // are refused.
  void cutJpegFiles_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("cutIntoData");
    QTest::newRow("baseline without end marker") << QStringList() << false;
    QTest::newRow("progressive without end marker") << QStringList{"-progressive"} << false;
    QTest::newRow("baseline cut into data") << QStringList() << true;
    QTest::newRow("progressive cut into data") << QStringList{"-progressive"} << true;
  }
  void cutJpegFiles() {
    QFETCH(QStringList, options);
    QFETCH(bool, cutIntoData);
    const QString source = m_dir.filePath("cut-source.ppm");
    QVERIFY(kt::quadrants(120, 80).convertToFormat(QImage::Format_RGB888).save(source, "PPM"));
    const QString whole = m_dir.filePath("cut-whole.jpg");
    QVERIFY(phototools::run("cjpeg", options + QStringList{"-outfile", whole, source}));
    QFile file(whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.endsWith("\xff\xd9"));
    const QString cut = m_dir.filePath("cut.jpg");
    writeBytes(cut, bytes.left(cutIntoData ? bytes.size() - 200 : bytes.size() - 2));

    KelObj* wholePicture = Kel0CreateObj(KelTagPicture);
    KelObj* cutPicture = Kel0CreateObj(KelTagPicture);
    const KelLoadBlock block = loadBlock(KelLoadWhole);
    QCOMPARE(Kel0Call(wholePicture, KelIfPicture, KelPicLoad, &block, kt::w(whole)), intptr_t(0));
    const intptr_t result = Kel0Call(cutPicture, KelIfPicture, KelPicLoad, &block, kt::w(cut));
    if (cutIntoData) {
      QVERIFY(result != 0);
    } else {
      QCOMPARE(result, intptr_t(0));
      QCOMPARE(kt::drawn(cutPicture), kt::drawn(wholePicture));
    }
    Kel0Release(wholePicture);
    Kel0Release(cutPicture);
  }

  // A file with extraneous bytes between two markers, which djpeg and Qt
  // decode as if they were not there, loads to the pixels of the file
  // without them.
  void extraneousBytesBetweenMarkersAccepted() {
    const QString source = m_dir.filePath("extra-source.ppm");
    QVERIFY(kt::quadrants(120, 80).convertToFormat(QImage::Format_RGB888).save(source, "PPM"));
    const QString clean = m_dir.filePath("extra-clean.jpg");
    QVERIFY(phototools::run("cjpeg", {"-outfile", clean, source}));
    QFile file(clean);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    const int tables = bytes.indexOf("\xff\xdb");
    QVERIFY(tables > 2);
    bytes.insert(tables, QByteArray("\x00\x11\x22\x33", 4));
    const QString extra = m_dir.filePath("extra.jpg");
    writeBytes(extra, bytes);

    KelObj* cleanPicture = Kel0CreateObj(KelTagPicture);
    KelObj* extraPicture = Kel0CreateObj(KelTagPicture);
    const KelLoadBlock block = loadBlock(KelLoadWhole);
    QCOMPARE(Kel0Call(cleanPicture, KelIfPicture, KelPicLoad, &block, kt::w(clean)), intptr_t(0));
    QCOMPARE(Kel0Call(extraPicture, KelIfPicture, KelPicLoad, &block, kt::w(extra)), intptr_t(0));
    QCOMPARE(kt::drawn(extraPicture), kt::drawn(cleanPicture));
    Kel0Release(cleanPicture);
    Kel0Release(extraPicture);
  }

  // A TIFF save states the resolution of the EXIF data, in its unit.
  void tiffResolutionComesFromExif_data() {
    QTest::addColumn<int>("unit");  // EXIF: 2 inch, 3 centimetre
    QTest::addColumn<int>("density");
    QTest::newRow("300 per inch") << 2 << 300;
    QTest::newRow("72 per inch") << 2 << 72;
    QTest::newRow("118 per centimetre") << 3 << 118;
  }
  void tiffResolutionComesFromExif() {
    QFETCH(int, unit);
    QFETCH(int, density);
    KelObj* picture = kt::pictureOf(kt::quadrants(64, 48));
    setExif(picture, 11014, _KELDIV{density, 1});
    setExif(picture, 11015, _KELDIV{density, 1});
    setExif<uint16_t>(picture, 11017, uint16_t(unit));
    const QString path = m_dir.filePath("resolution.tif");
    const KelSaveBlock save = saveBlock();
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicSave, &save, kt::w(path)), intptr_t(0));
    Kel0Release(picture);
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    QCOMPARE(exif["Exif.Image.ResolutionUnit"].toLong(), long(unit));
    QCOMPARE(exif["Exif.Image.XResolution"].toFloat(), float(density));
    QCOMPARE(exif["Exif.Image.YResolution"].toFloat(), float(density));
  }

  // CMYK JPEGs made by ImageMagick, and YCCK ones as libjpeg writes them,
  // load whole and fitted, in their own colours (the inks of such files
  // are stored inverted).
  void cmykJpegLoads_data() {
    QTest::addColumn<QString>("space");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("size");
    QTest::newRow("CMYK, whole") << "cmyk" << int(KelLoadWhole) << QSize(400, 200);
    QTest::newRow("CMYK, fitted") << "cmyk" << int(KelLoadFitted) << QSize(100, 50);
    QTest::newRow("YCCK, whole") << "ycck" << int(KelLoadWhole) << QSize(400, 200);
    QTest::newRow("YCCK, fitted") << "ycck" << int(KelLoadFitted) << QSize(100, 50);
  }
  void cmykJpegLoads() {
    QFETCH(QString, space);
    QFETCH(int, mode);
    QFETCH(QSize, size);
    const QString path = m_dir.filePath(space + ".jpg");
    if (space == "ycck") {
      writeBytes(path, ycckJpeg(twoColours(400, 200)));
    } else if (!QFile::exists(path)) {
      const QString source = m_dir.filePath("cmyk-source.png");
      QVERIFY(twoColours(400, 200).save(source));
      QVERIFY(phototools::run("convert", {source, "-colorspace", "CMYK", path}));
    }
    KelObj* picture = Kel0CreateObj(KelTagPicture);
    const KelLoadBlock block = loadBlock(mode, 100, 100);
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicLoad, &block, kt::w(path)), intptr_t(0));
    const QImage image = kt::drawn(picture);
    Kel0Release(picture);
    QCOMPARE(image.size(), size);
    QVERIFY(near(image.pixel(size.width() / 5, size.height() / 2), kLeftColour));
    QVERIFY(near(image.pixel(size.width() * 4 / 5, size.height() / 2), kRightColour));
  }

  // A cjpeg file whose frame header claims 23000 x 23000: a few kilobytes
  // that are refused at once, whole or fitted, within bounded memory
  // (decoded from padding row by row, it took minutes and gigabytes).
  // Sides above the platform's largest are refused from the header.
  void hugeClaimedSizeRefusedWithinBounds_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("mode");
    QTest::newRow("progressive, whole") << 23000 << true << int(KelLoadWhole);
    QTest::newRow("progressive, fitted") << 23000 << true << int(KelLoadFitted);
    QTest::newRow("baseline, whole") << 23000 << false << int(KelLoadWhole);
    QTest::newRow("baseline, fitted") << 23000 << false << int(KelLoadFitted);
    QTest::newRow("largest side, progressive") << 65500 << true << int(KelLoadFitted);
    QTest::newRow("largest side, baseline") << 65500 << false << int(KelLoadFitted);
  }
  void hugeClaimedSizeRefusedWithinBounds() {
    QFETCH(int, side);
    QFETCH(bool, progressive);
    QFETCH(int, mode);
    const QByteArray bytes = phototools::jpegClaimingSize(m_dir.path(), side, progressive);
    QVERIFY(!bytes.isEmpty());
    const QString path = m_dir.filePath("claims-huge.jpg");
    writeBytes(path, bytes);
    const boundedrun::Outcome outcome = boundedrun::run(
        [&] {
          KelObj* picture = Kel0CreateObj(KelTagPicture);
          const KelLoadBlock block = loadBlock(mode, 160, 160);
          const intptr_t result = Kel0Call(picture, KelIfPicture, KelPicLoad, &block, kt::w(path));
          Kel0Release(picture);
          return result != 0;
        },
        kLoadCpuSeconds, kLoadAddressSpaceMb);
    qInfo("the load took %.0f ms of CPU time", outcome.cpuMs);
    QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
    QCOMPARE(outcome.exitCode, 0);  // refused
    QVERIFY2(outcome.peakGrowthKb >= 0 && outcome.peakGrowthKb < kLoadPeakGrowthKb,
             qPrintable(QString("peak grew by %1 kB").arg(outcome.peakGrowthKb)));
  }

  // Files of a few kilobytes that cost a decoder far more: progressive
  // JPEGs with thousands of scans (cut, or valid and repeated), BMP, PNG,
  // GIF and TIFF compression bombs, a GIF screen and an icon's PNG larger
  // than their headers say, JPEG strips in a TIFF (also where its fields
  // say so only as the TIFF library reads them), a TIFF whose size is given
  // twice and one whose tile is larger than the platform holds. Each is refused
  // within bounds, none ends the process under an address-space limit, and
  // a picture larger than the platform takes is told apart from a broken
  // one, as a cut GIF or BMP is. Pictures of the same claimed size that
  // hold what they claim still load, and so do PNGs under floods of
  // compressed text (chunks of megabytes, or thousands of almost 128 kB), whose EXIF
  // reading, as Qt's reader, sees no more than the first megabyte of text.
  // Lossless and animated WebP files and one-strip TIFFs are refused where
  // the buffer their decoding holds beside the picture and the picture
  // together are more than one picture at the platform's limit, and load
  // where they are not; a TIFF whose 200 XMP fields name one packet of a
  // megabyte loads within the CPU time of one packet.
  void hostilePicturesRefusedWithinBounds_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expected");
    const struct {
      const char* sample;
      int whole, fitted;
    } rows[] = {
        {"jpeg-cut-scans", KelLoadTooLarge, KelLoadUndecodable},
        {"jpeg-5000-scans", KelLoadTooLarge, KelLoadTooLarge},
        {"jpeg-4000-legit", 0, 0},
        {"jpeg-16000-legit", KelLoadTooLarge, 0},
        {"bmp-rle-bomb", KelLoadTooLarge, KelLoadTooLarge},
        {"png-bomb", KelLoadTooLarge, KelLoadTooLarge},
        {"png-no-rows", KelLoadTooLarge, KelLoadTooLarge},
        {"png-8000-legit", 0, 0},
        {"gif-bomb", KelLoadTooLarge, KelLoadTooLarge},
        {"tiff-bomb", KelLoadTooLarge, KelLoadTooLarge},
        {"gif-wide-screen", KelLoadTooLarge, KelLoadTooLarge},
        {"ico-png-bomb", KelLoadTooLarge, KelLoadTooLarge},
        {"tiff-jpeg-strip", KelLoadUndecodable, KelLoadUndecodable},
        {"gif-cut", KelLoadUndecodable, KelLoadUndecodable},
        {"bmp-cut", KelLoadUndecodable, KelLoadUndecodable},
        {"png-text-flood", 0, 0},
        {"png-text-chunks", 0, 0},
        {"tiff-size-given-twice", KelLoadUndecodable, KelLoadUndecodable},
        {"tiff-jpeg-as-byte", KelLoadUndecodable, KelLoadUndecodable},
        {"tiff-jpeg-as-sshort", KelLoadUndecodable, KelLoadUndecodable},
        {"tiff-jpeg-given-first", KelLoadUndecodable, KelLoadUndecodable},
        {"tiff-tile-bomb", KelLoadTooLarge, KelLoadTooLarge},
        {"jpeg-comment-flood", 0, 0},
        {"webp-lossless-11585", KelLoadTooLarge, KelLoadTooLarge},
        {"webp-lossless-4000-legit", 0, 0},
        {"webp-animated-11585", KelLoadTooLarge, KelLoadTooLarge},
        {"webp-animated-4000-legit", 0, 0},
        {"webp-animated-lossless-8192", KelLoadTooLarge, KelLoadTooLarge},
        {"webp-animated-lossless-4000-legit", 0, 0},
        {"webp-animated-alpha-8000", KelLoadTooLarge, KelLoadTooLarge},
        {"webp-animated-alpha-4000-legit", 0, 0},
        {"webp-alpha-8000", KelLoadTooLarge, KelLoadTooLarge},
        {"webp-alpha-4000-legit", 0, 0},
        {"tiff-one-strip-rgb", KelLoadTooLarge, KelLoadTooLarge},
        {"tiff-one-strip-planar", KelLoadTooLarge, KelLoadTooLarge},
        {"tiff-xmp-fields", 0, 0},
    };
    for (const auto& row : rows) {
      QTest::addRow("%s, whole", row.sample) << row.sample << int(KelLoadWhole) << row.whole;
      QTest::addRow("%s, fitted", row.sample) << row.sample << int(KelLoadFitted) << row.fitted;
    }
  }
  void hostilePicturesRefusedWithinBounds() {
    QFETCH(QString, sample);
    QFETCH(int, mode);
    QFETCH(int, expected);
    const QString path = sampleFile(sample);
    QVERIFY(!path.isEmpty());
    const int cpuSeconds = sample.endsWith("-legit") ? kLoadCpuSeconds : kHostileCpuSeconds;
    intptr_t result = -1;
    const boundedrun::Outcome outcome = boundedrun::run(
        [&] {
          KelObj* picture = Kel0CreateObj(KelTagPicture);
          const KelLoadBlock block = loadBlock(mode, 160, 160);
          result = Kel0Call(picture, KelIfPicture, KelPicLoad, &block, kt::w(path));
          Kel0Release(picture);
          if (result != expected) std::fprintf(stderr, "load result %d\n", int(result));
          return result == expected;
        },
        cpuSeconds, kHostileAddressSpaceMb);
    qInfo("the load took %.0f ms of CPU time", outcome.cpuMs);
    QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
    QCOMPARE(outcome.exitCode, 0);  // the expected result
    QVERIFY2(outcome.peakGrowthKb >= 0 && outcome.peakGrowthKb < kLoadPeakGrowthKb,
             qPrintable(QString("peak grew by %1 kB").arg(outcome.peakGrowthKb)));
  }

  // Qt hands the conversion and smooth scaling of a large picture to the
  // threads of its global pool and waits for them; with no thread to be
  // had (none can be made once the address space is used up) that wait
  // never ends. Loads convert and scale without the pool: with all of its
  // threads kept busy for good, they still end.
  void loadsNeverWaitForThePool_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("mode");
    QTest::newRow("png, whole") << "png-8000-legit" << int(KelLoadWhole);
    QTest::newRow("png, fitted") << "png-8000-legit" << int(KelLoadFitted);
  }
  void loadsNeverWaitForThePool() {
    QFETCH(QString, sample);
    QFETCH(int, mode);
    const QString path = hostile::sampleFile(QDir(m_dir.path()), sample);
    QVERIFY(!path.isEmpty());
    const boundedrun::Outcome outcome = boundedrun::run(
        [&] {
          hostile::occupyGlobalPool();
          KelObj* picture = Kel0CreateObj(KelTagPicture);
          const KelLoadBlock block = loadBlock(mode, 160, 160);
          const intptr_t result = Kel0Call(picture, KelIfPicture, KelPicLoad, &block, kt::w(path));
          Kel0Release(picture);
          return result == 0;
        },
        kLoadCpuSeconds, kLoadAddressSpaceMb);
    QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
    QCOMPARE(outcome.exitCode, 0);  // loaded
  }

  // Bytes of the header and EXIF block changed at fixed, seeded places, and
  // sizes written into the frame header: no load may crash, and together
  // they stay within a bound on CPU time and memory, whatever they answer.
  void damagedHeadersNeverCrash() {
    KelObj* source = kt::pictureOf(kt::quadrants(48, 32));
    setExifText(source, 11007, "Zelo");
    setExif<uint16_t>(source, 11010, 6);
    const QString original = m_dir.filePath("seed.jpg");
    const KelSaveBlock save = saveBlock();
    QCOMPARE(Kel0Call(source, KelIfPicture, KelPicSave, &save, kt::w(original)), intptr_t(0));
    Kel0Release(source);
    QFile file(original);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray seed = file.readAll();
    const int frame = seed.indexOf("\xff\xc0");
    QVERIFY(frame > 0);
    const int span = std::min(int(seed.size()), 400);
    uint32_t state = 2463534242u;
    auto next = [&state] {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return state;
    };
    const QString path = m_dir.filePath("damaged.jpg");
    const auto loadEveryWay = [&](const QByteArray& bytes) {
      writeBytes(path, bytes);
      for (int mode : {int(KelLoadWhole), int(KelLoadProperties)}) {
        KelObj* picture = Kel0CreateObj(KelTagPicture);
        const KelLoadBlock block = loadBlock(mode);
        if (Kel0Call(picture, KelIfPicture, KelPicLoad, &block, kt::w(path)) == 0) {
          WCHAR make[260] = {};
          KelPropertyBlock makeBlock{11007, make, sizeof make};
          Kel0Call(picture, KelIfPicture, KelPicGetExif, &makeBlock);
        }
        Kel0Release(picture);
      }
    };
    const boundedrun::Outcome outcome = boundedrun::run(
        [&] {
          for (int round = 0; round < 150; ++round) {
            QByteArray bytes = seed;
            for (int flips = 1 + next() % 4; flips > 0; --flips)
              bytes[int(next() % uint32_t(span))] = char(next());
            loadEveryWay(bytes);
          }
          for (int round = 0; round < 40; ++round) {
            QByteArray bytes = seed;
            const uint32_t sides = next();
            for (int i = 0; i < 4; ++i)  // height, then width, big-endian
              bytes[frame + 5 + i] = char(sides >> (8 * i));
            loadEveryWay(bytes);
          }
          return true;
        },
        kLoadCpuSeconds * 2, kLoadAddressSpaceMb);
    qInfo("the load took %.0f ms of CPU time", outcome.cpuMs);
    QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.peakGrowthKb >= 0 && outcome.peakGrowthKb < kLoadPeakGrowthKb,
             qPrintable(QString("peak grew by %1 kB").arg(outcome.peakGrowthKb)));
  }

  void missingFileFails() {
    KelObj* picture = Kel0CreateObj(KelTagPicture);
    const KelLoadBlock block = loadBlock(KelLoadWhole);
    QVERIFY(Kel0Call(picture, KelIfPicture, KelPicLoad, &block,
                     kt::w(m_dir.filePath("none.jpg"))) != 0);
    QVERIFY(Kel0Call(picture, KelIfPicture, KelPicLoad, &block, nullptr) != 0);
    Kel0Release(picture);
  }

  void relatedSoundFileIsHandedOutAsACopy() {
    KelObj* picture = kt::pictureOf(kt::quadrants(16, 16));
    setExifText(picture, 11958, "SND00001.WAV");
    const QString path = m_dir.filePath("with-sound.jpg");
    const KelSaveBlock save = saveBlock();
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicSave, &save, kt::w(path)), intptr_t(0));
    Kel0Release(picture);
    writeBytes(m_dir.filePath("SND00001.WAV"), "RIFF....WAVE");

    KelObj* loaded = Kel0CreateObj(KelTagPicture);
    const KelLoadBlock open = loadBlock(KelLoadProperties);
    Kel0Call(loaded, KelIfPicture, KelPicLoad, &open, kt::w(path));
    WCHAR copy[260] = {};
    KelPropertyBlock block{KelAttrAudioFile, copy, sizeof copy};
    QVERIFY(Kel0Call(loaded, KelIfPicture, KelPicGetAttribute, &block));
    const QString copyPath = win32::toQString(copy);
    QVERIFY(copyPath != m_dir.filePath("SND00001.WAV"));
    QFile file(copyPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("RIFF....WAVE"));
    QFile::remove(copyPath);
    Kel0Release(loaded);
  }

 private:
  // Saves a picture to path as JPEG; whether it was saved.
  static bool saveQuadrants(const QString& path) {
    KelObj* picture = kt::pictureOf(kt::quadrants(8, 8));
    const KelSaveBlock save = saveBlock();
    const bool saved = Kel0Call(picture, KelIfPicture, KelPicSave, &save, kt::w(path)) == 0;
    Kel0Release(picture);
    return saved;
  }

  // A new folder open to all (0777) that the user nobody can reach: in the
  // temporary folder, or where that is closed to others (a private one
  // of root's, as pam_tmpdir makes) in a shared one. Null when nobody
  // reaches none. Where the tests do not run as root, the saves run as
  // the tests' user, who reaches the temporary folder. A bounded run's
  // child saves into the test's folder, given: its own stays in its
  // temporary folder, which it leaves without removing its files.
  static std::unique_ptr<QTemporaryDir> folderNobodyReaches() {
    if (boundedrun::inChild()) return std::make_unique<QTemporaryDir>();
    const QStringList places = {QDir::tempPath(), "/tmp", "/var/tmp", "/dev/shm"};
    for (const QString& place : places) {
      auto folder = std::make_unique<QTemporaryDir>(place + "/zelo-test-XXXXXX");
      if (!folder->isValid() || chmod(QFile::encodeName(folder->path()).constData(), 0777) != 0)
        continue;
      if (geteuid() != 0 || nobodyReaches(folder->path())) return folder;
    }
    return nullptr;
  }

  // Whether the user nobody may enter and write folder, asked of the
  // kernel by a program started with nobody's ids.
  static bool nobodyReaches(const QString& folder) {
    const struct passwd* nobody = getpwnam("nobody");
    if (!nobody) return false;
    QProcess check;
    check.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                 QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                 QStringLiteral("test"), QStringLiteral("-w"), folder, QStringLiteral("-a"),
                 QStringLiteral("-x"), folder});
    return check.waitForFinished(60000) && check.exitStatus() == QProcess::NormalExit &&
           check.exitCode() == 0;
  }

  // In a child: takes the user nobody's ids for good.
  static bool becomeNobody() {
    const struct passwd* nobody = getpwnam("nobody");
    return nobody && setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 &&
           setuid(nobody->pw_uid) == 0;
  }

  // In a child: saves a picture to path; whether the save was refused
  // with a warning that says words.
  static bool refusedSaying(const QString& path, const char* words) {
    static QStringList warnings;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
      if (type == QtWarningMsg) warnings << message;
    });
    const bool saved = saveQuadrants(path);
    return !saved && std::any_of(warnings.begin(), warnings.end(),
                                 [&](const QString& warning) { return warning.contains(words); });
  }

  // Saves a picture of noise to path in a child that the system kills when
  // its file grows past 16 kB, as a save killed while it writes; the path
  // of the temporary file it leaves, or empty.
  static QString leftByKilledSave(const QString& path) {
    QImage noise(512, 512, QImage::Format_RGB32);
    uint32_t state = 2463534242u;
    for (int y = 0; y < noise.height(); ++y)
      for (int x = 0; x < noise.width(); ++x) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        noise.setPixel(x, y, state);
      }
    const boundedrun::Outcome outcome = boundedrun::run(
        {path},
        [&](const QStringList& given) {
          const rlimit fileSize{16 * 1024, 16 * 1024};
          if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return false;
          std::signal(SIGXFSZ, SIG_DFL);
          KelObj* picture = kt::pictureOf(noise);
          const KelSaveBlock save = saveBlock();
          Kel0Call(picture, KelIfPicture, KelPicSave, &save, kt::w(given[0]));
          return false;  // never comes: the write past the limit kills it
        },
        kLoadCpuSeconds, kLoadAddressSpaceMb);
    if (outcome.signal != SIGXFSZ) return QString();
    const QDir folder = QFileInfo(path).dir();
    const QStringList left =
        folder.entryList({QFileInfo(path).fileName() + ".saving-*"}, QDir::Files | QDir::Hidden);
    return left.size() == 1 ? folder.filePath(left.first()) : QString();
  }

  // The path of a hostile sample in the test's folder, written there on
  // first use; empty when it cannot be made.
  QString sampleFile(const QString& name) const {
    const QByteArray webp = hostilewebp::sample(QDir(m_dir.path()), name);
    if (webp.isEmpty()) return hostile::sampleFile(QDir(m_dir.path()), name);
    const QString path = m_dir.filePath("hostile-" + name);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(webp) == webp.size() ? path : QString();
  }

  QTemporaryDir m_dir;
  int m_live = 0;
};

QTEST_GUILESS_MAIN(TestKelFiles)
#include "test_kel_files.moc"
