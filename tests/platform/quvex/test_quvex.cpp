// The image utility calls: reading every DIB layout, refusing bad ones,
// duplicates, resampling, file thumbnails, PNG and BMP loading, drawing.
#include <Quvex.h>
#include <windows.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "bounded_run.h"
#include "hostile_pictures.h"
#include "photo_tools.h"

#include <cstring>

namespace {

HGLOBAL globalOf(const QByteArray& bytes) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(memory), bytes.constData(), bytes.size());
  GlobalUnlock(memory);
  return memory;
}

QByteArray bytesOf(HGLOBAL memory) {
  const QByteArray bytes(static_cast<const char*>(GlobalLock(memory)), int(GlobalSize(memory)));
  GlobalUnlock(memory);
  return bytes;
}

// A 24-bit DIB read back through a BMP file header.
QImage dibToImage(HGLOBAL dib) {
  const QByteArray packed = bytesOf(dib);
  QByteArray file("BM");
  const quint32 fields[3] = {quint32(14 + packed.size()), 0, 14 + 40};
  file.append(reinterpret_cast<const char*>(fields), sizeof fields);
  return QImage::fromData(file + packed, "BMP");
}

bool nearColour(QRgb a, QRgb b) {
  return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 &&
         qAbs(qBlue(a) - qBlue(b)) < 40;
}

BITMAPINFOHEADER headerOf(HGLOBAL dib) {
  BITMAPINFOHEADER header{};
  std::memcpy(&header, bytesOf(dib).constData(), sizeof header);
  return header;
}

// A 4 x 2 DIB: top row red, green, blue, white; bottom row black. Palette
// pictures index a table of those colours.
QByteArray makeDib(int bitCount, DWORD compression, DWORD clrUsed, bool topDown) {
  const int width = 4;
  const int height = 2;
  const QRgb top[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = topDown ? -height : height;
  header.biPlanes = 1;
  header.biBitCount = WORD(bitCount);
  header.biCompression = compression;
  header.biClrUsed = clrUsed;
  QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
  if (compression == BI_BITFIELDS) {
    const quint32 masks[3] = {0xFF0000u, 0xFF00u, 0xFFu};
    bytes.append(reinterpret_cast<const char*>(masks), sizeof masks);
  }
  if (bitCount == 8) {
    const int entries = clrUsed ? int(clrUsed) : 256;
    for (int i = 0; i < entries; ++i) {
      const QRgb c = i >= 1 && i <= 4 ? top[i - 1] : qRgb(0, 0, 0);
      const char quad[4] = {char(qBlue(c)), char(qGreen(c)), char(qRed(c)), 0};
      bytes.append(quad, 4);
    }
  }
  const int stride = ((width * bitCount + 31) / 32) * 4;
  QByteArray rows[2] = {QByteArray(stride, 0), QByteArray(stride, 0)};  // top, bottom
  for (int x = 0; x < width; ++x) {
    if (bitCount == 8) {
      rows[0][x] = char(x + 1);
    } else {
      const int step = bitCount / 8;
      rows[0][x * step] = char(qBlue(top[x]));
      rows[0][x * step + 1] = char(qGreen(top[x]));
      rows[0][x * step + 2] = char(qRed(top[x]));
    }
  }
  bytes.append(topDown ? rows[0] : rows[1]);
  bytes.append(topDown ? rows[1] : rows[0]);
  return bytes;
}

// The colour at (x, y) counted from the top of a 24-bit bottom-up DIB.
QRgb pixelOf(HGLOBAL dib, int x, int y) {
  const QByteArray bytes = bytesOf(dib);
  const BITMAPINFOHEADER header = headerOf(dib);
  const int stride = ((header.biWidth * 24 + 31) / 32) * 4;
  const char* p = bytes.constData() + 40 + (header.biHeight - 1 - y) * stride + x * 3;
  return qRgb(uchar(p[2]), uchar(p[1]), uchar(p[0]));
}

}  // namespace

class TestQuvex : public QObject {
  Q_OBJECT

 private slots:
  void readsDibLayouts_data();
  void readsDibLayouts();
  void refusesUntrustedDibs_data();
  void refusesUntrustedDibs();
  void duplicateCopiesWholeBlock();
  void resampleGivesRequestedSize();
  void fileThumbnailFitsBox_data();
  void fileThumbnailFitsBox();
  void jpegThumbnailTurnedUpright_data();
  void jpegThumbnailTurnedUpright();
  void hugeClaimedSizeRefusedWithinBounds_data();
  void hugeClaimedSizeRefusedWithinBounds();
  void hostilePicturesRefusedWithinBounds_data();
  void hostilePicturesRefusedWithinBounds();
  void loadsNeverWaitForThePool_data();
  void loadsNeverWaitForThePool();
  void cmykJpegThumbnail();
  void pngKeepsAlpha();
  void bmpAtFullSizeKeepsPalette();
  void displayNeedsPainter();

 private:
  QTemporaryDir m_dir;
};

void TestQuvex::readsDibLayouts_data() {
  QTest::addColumn<QByteArray>("dib");
  QTest::newRow("8-bit, full palette") << makeDib(8, BI_RGB, 0, false);
  QTest::newRow("8-bit, 5 colours") << makeDib(8, BI_RGB, 5, false);
  QTest::newRow("24-bit") << makeDib(24, BI_RGB, 0, false);
  QTest::newRow("24-bit top-down") << makeDib(24, BI_RGB, 0, true);
  QTest::newRow("32-bit") << makeDib(32, BI_RGB, 0, false);
  QTest::newRow("32-bit bit fields") << makeDib(32, BI_BITFIELDS, 0, false);
}

void TestQuvex::readsDibLayouts() {
  QFETCH(QByteArray, dib);
  HGLOBAL source = globalOf(dib);
  int width = 0;
  int height = 0;
  QVERIFY(ZqDibGetSize(source, &width, &height));
  QCOMPARE(width, 4);
  QCOMPARE(height, 2);
  HGLOBAL same = ZqDibResampleHQ(source, 4, 2);
  QVERIFY(same);
  QCOMPARE(pixelOf(same, 0, 0), qRgb(255, 0, 0));
  QCOMPARE(pixelOf(same, 1, 0), qRgb(0, 255, 0));
  QCOMPARE(pixelOf(same, 2, 0), qRgb(0, 0, 255));
  QCOMPARE(pixelOf(same, 3, 0), qRgb(255, 255, 255));
  QCOMPARE(pixelOf(same, 3, 1), qRgb(0, 0, 0));
  GlobalFree(same);
  GlobalFree(source);
}

void TestQuvex::refusesUntrustedDibs_data() {
  QTest::addColumn<QByteArray>("dib");
  QByteArray shortRows = makeDib(24, BI_RGB, 0, false);
  shortRows.chop(1);
  QByteArray shortPalette = makeDib(8, BI_RGB, 0, false).left(40 + 100);
  QByteArray oddMasks = makeDib(32, BI_BITFIELDS, 0, false);
  oddMasks[40] = char(0x1F);
  QByteArray badDepth = makeDib(24, BI_RGB, 0, false);
  badDepth[14] = char(16);
  QTest::newRow("rows cut short") << shortRows;
  QTest::newRow("palette cut short") << shortPalette;
  QTest::newRow("run-length coded") << makeDib(8, BI_RLE8, 0, false);
  QTest::newRow("unusual bit fields") << oddMasks;
  QTest::newRow("16 bits") << badDepth;
  QTest::newRow("header only") << makeDib(24, BI_RGB, 0, false).left(40);
}

void TestQuvex::refusesUntrustedDibs() {
  QFETCH(QByteArray, dib);
  HGLOBAL source = globalOf(dib);
  int width = -1;
  int height = -1;
  QVERIFY(!ZqDibGetSize(source, &width, &height));
  QCOMPARE(width, 0);
  QCOMPARE(height, 0);
  QVERIFY(!ZqDibResampleHQ(source, 8, 8));
  GlobalFree(source);
}

void TestQuvex::duplicateCopiesWholeBlock() {
  const QByteArray dib = makeDib(8, BI_RGB, 5, false);
  HGLOBAL source = globalOf(dib);
  HGLOBAL copy = ZqDibDuplicate(source);
  QVERIFY(copy);
  QVERIFY(copy != source);
  QCOMPARE(bytesOf(copy), dib);
  GlobalFree(source);
  QCOMPARE(bytesOf(copy), dib);  // independent of the source
  GlobalFree(copy);
  QVERIFY(!ZqDibDuplicate(nullptr));
}

void TestQuvex::resampleGivesRequestedSize() {
  QImage picture(1920, 1080, QImage::Format_RGB32);
  picture.fill(qRgb(10, 200, 30));
  QVERIFY(picture.save(m_dir.filePath(QStringLiteral("big.bmp"))));
  const QString path = m_dir.filePath(QStringLiteral("big.bmp"));
  HGLOBAL source = ZqLoadBmpFileThumbnail(win32::wptr(path), 0, 0);
  QVERIFY(source);
  HGLOBAL small = ZqDibResampleHQ(source, 256, 144);
  QVERIFY(small);
  const BITMAPINFOHEADER header = headerOf(small);
  QCOMPARE(header.biWidth, LONG(256));
  QCOMPARE(header.biHeight, LONG(144));
  QCOMPARE(header.biBitCount, WORD(24));
  QCOMPARE(header.biSizeImage, DWORD(256 * 3 * 144));
  QCOMPARE(pixelOf(small, 100, 100), qRgb(10, 200, 30));
  QVERIFY(!ZqDibResampleHQ(source, 0, 10));
  GlobalFree(small);
  GlobalFree(source);
}

void TestQuvex::fileThumbnailFitsBox_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<QSize>("box");
  QTest::addColumn<QSize>("thumbnail");
  QTest::newRow("landscape jpeg") << "a.jpg" << QSize(400, 300) << QSize(128, 128)
                                  << QSize(128, 96);
  QTest::newRow("portrait png") << "b.png" << QSize(300, 600) << QSize(128, 128) << QSize(64, 128);
  QTest::newRow("small is kept") << "c.png" << QSize(40, 30) << QSize(128, 128) << QSize(40, 30);
  QTest::newRow("box 0") << "d.bmp" << QSize(50, 20) << QSize(0, 0) << QSize(50, 20);
}

void TestQuvex::fileThumbnailFitsBox() {
  QFETCH(QString, file);
  QFETCH(QSize, picture);
  QFETCH(QSize, box);
  QFETCH(QSize, thumbnail);
  QImage image(picture, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  const QString path = m_dir.filePath(file);
  QVERIFY(image.save(path));
  int originalWidth = 0;
  int originalHeight = 0;
  HGLOBAL dib = ZqOpenFileThumbnail(win32::wptr(path), box.width(), box.height(), &originalWidth,
                                    &originalHeight);
  QVERIFY(dib);
  QCOMPARE(originalWidth, picture.width());
  QCOMPARE(originalHeight, picture.height());
  int width = 0;
  int height = 0;
  QVERIFY(ZqDibGetSize(dib, &width, &height));
  QCOMPARE(QSize(width, height), thumbnail);
  GlobalFree(dib);

  const QString missing = m_dir.filePath(QStringLiteral("missing.jpg"));
  QVERIFY(!ZqOpenFileThumbnail(win32::wptr(missing), 128, 128, &originalWidth, &originalHeight));
  QCOMPARE(originalWidth, 0);
}

// A large JPEG (reduced while it is decoded) carrying an EXIF orientation
// set by exiftool, a turn or a mirroring, comes out upright, fitted into a
// box that is not square; one without its end marker still gives its
// thumbnail.
void TestQuvex::jpegThumbnailTurnedUpright_data() {
  QTest::addColumn<int>("orientation");
  QTest::addColumn<bool>("withoutEndMarker");
  QTest::addColumn<QSize>("upright");
  QTest::addColumn<QVector<QRgb>>("corners");  // top left, top right, bottom left, bottom right
  const QRgb red = 0xffff0000, green = 0xff00ff00, yellow = 0xffffff00, blue = 0xff0000ff;
  QTest::newRow("1 upright") << 1 << false << QSize(100, 50)
                             << QVector<QRgb>{red, green, yellow, blue};
  QTest::newRow("6 turned clockwise")
      << 6 << false << QSize(100, 200) << QVector<QRgb>{yellow, red, blue, green};
  QTest::newRow("8 turned anticlockwise")
      << 8 << false << QSize(100, 200) << QVector<QRgb>{green, blue, red, yellow};
  QTest::newRow("3 half turn") << 3 << false << QSize(100, 50)
                               << QVector<QRgb>{blue, yellow, green, red};
  QTest::newRow("2 mirrored") << 2 << false << QSize(100, 50)
                              << QVector<QRgb>{green, red, blue, yellow};
  QTest::newRow("4 upside down") << 4 << false << QSize(100, 50)
                                 << QVector<QRgb>{yellow, blue, red, green};
  QTest::newRow("5 mirrored across the diagonal")
      << 5 << false << QSize(100, 200) << QVector<QRgb>{red, yellow, green, blue};
  QTest::newRow("7 mirrored across the other diagonal")
      << 7 << false << QSize(100, 200) << QVector<QRgb>{blue, green, yellow, red};
  QTest::newRow("6 without end marker")
      << 6 << true << QSize(100, 200) << QVector<QRgb>{yellow, red, blue, green};
}

void TestQuvex::jpegThumbnailTurnedUpright() {
  QFETCH(int, orientation);
  QFETCH(bool, withoutEndMarker);
  QFETCH(QSize, upright);
  QFETCH(QVector<QRgb>, corners);
  QImage image(1600, 800, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(
          x, y,
          x < 800 ? (y < 400 ? 0xffff0000 : 0xffffff00) : (y < 400 ? 0xff00ff00 : 0xff0000ff));
  const QString path =
      m_dir.filePath(QString("turned-%1.jpg").arg(QTest::currentDataTag()).replace(' ', '-'));
  QVERIFY(image.save(path, "JPEG", 95));
  QVERIFY(phototools::run("exiftool", {"-q", "-overwrite_original",
                                       QString("-Orientation#=%1").arg(orientation), path}));
  if (withoutEndMarker) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(file.size() - 2));
  }
  int originalWidth = 0, originalHeight = 0;
  HGLOBAL dib = ZqOpenFileThumbnail(win32::wptr(path), 100, 200, &originalWidth, &originalHeight);
  QVERIFY(dib);
  QCOMPARE(QSize(originalWidth, originalHeight),
           upright.width() > upright.height() ? QSize(1600, 800) : QSize(800, 1600));
  QImage thumbnail = dibToImage(dib);
  GlobalFree(dib);
  QCOMPARE(thumbnail.size(), upright);
  const int right = upright.width() - 5, bottom = upright.height() - 5;
  const QVector<QPoint> at{{4, 4}, {right, 4}, {4, bottom}, {right, bottom}};
  for (int i = 0; i < 4; ++i)
    QVERIFY2(nearColour(thumbnail.pixel(at[i]), corners[i]), qPrintable(QString::number(i)));
}

// A cjpeg file whose frame header claims 23000 x 23000 gives no thumbnail,
// at once and within bounded memory: neither the codec nor a second
// reader after it decodes the claimed picture from padding.
void TestQuvex::hugeClaimedSizeRefusedWithinBounds_data() {
  QTest::addColumn<bool>("progressive");
  QTest::newRow("progressive") << true;
  QTest::newRow("baseline") << false;
}

void TestQuvex::hugeClaimedSizeRefusedWithinBounds() {
  QFETCH(bool, progressive);
  const QByteArray bytes = phototools::jpegClaimingSize(m_dir.path(), 23000, progressive);
  QVERIFY(!bytes.isEmpty());
  const QString path = m_dir.filePath("claims-23000.jpg");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  const boundedrun::Outcome outcome = boundedrun::run(
      [&] {
        int width = 0, height = 0;
        HGLOBAL dib = ZqOpenFileThumbnail(win32::wptr(path), 160, 160, &width, &height);
        if (dib) GlobalFree(dib);
        return !dib;
      },
      30, 2048);
  QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
  QCOMPARE(outcome.exitCode, 0);  // no thumbnail
  QVERIFY2(outcome.peakGrowthKb >= 0 && outcome.peakGrowthKb < 600 * 1024,
           qPrintable(QString("peak grew by %1 kB").arg(outcome.peakGrowthKb)));
}

// Files of a few kilobytes that cost a decoder far more (progressive JPEGs
// with thousands of scans, BMP, PNG, GIF and TIFF compression bombs, a GIF
// screen and an icon's PNG larger than their headers say, JPEG strips in a
// TIFF, also where its fields say so only as the TIFF library reads them,
// a TIFF whose size is given twice, a tile larger than the platform holds)
// and cut GIF and BMP files give no picture on any of the loading calls,
// within bounds and without ending the process under an address-space
// limit; pictures of the same claimed size that hold what they claim still
// give one, as do a PNG under a flood of text, a JPEG after 200,000
// comment segments and a transparent GIF screen at the platform's limit
// (held once: scaled without a second full copy). A lossless or animated
// WebP and a one-strip TIFF, whose decoders hold a buffer beside the
// picture, are refused where the two together are more than one picture
// at the limit, and load at a size where they are not; a TIFF whose XMP
// fields all name one large packet loads.
void TestQuvex::hostilePicturesRefusedWithinBounds_data() {
  QTest::addColumn<QString>("sample");
  QTest::addColumn<QString>("call");
  QTest::addColumn<bool>("loads");
  const struct {
    const char* sample;
    const char* call;
    bool loads;
  } rows[] = {{"jpeg-cut-scans", "thumbnail", false},
              {"jpeg-5000-scans", "thumbnail", false},
              {"jpeg-4000-legit", "thumbnail", true},
              {"jpeg-16000-legit", "thumbnail", true},
              {"bmp-rle-bomb", "thumbnail", false},
              {"png-bomb", "thumbnail", false},
              {"png-8000-legit", "thumbnail", true},
              {"gif-bomb", "thumbnail", false},
              {"tiff-bomb", "thumbnail", false},
              {"png-bomb", "png", false},
              {"bmp-rle-bomb", "bmp", false},
              {"gif-wide-screen", "thumbnail", false},
              {"ico-png-bomb", "thumbnail", false},
              {"tiff-jpeg-strip", "thumbnail", false},
              {"gif-cut", "thumbnail", false},
              {"bmp-cut", "thumbnail", false},
              {"bmp-cut", "bmp", false},
              {"png-text-flood", "thumbnail", true},
              {"png-text-flood", "png", true},
              {"tiff-size-given-twice", "thumbnail", false},
              {"tiff-jpeg-as-byte", "thumbnail", false},
              {"tiff-jpeg-as-sshort", "thumbnail", false},
              {"tiff-jpeg-given-first", "thumbnail", false},
              {"tiff-tile-bomb", "thumbnail", false},
              {"jpeg-comment-flood", "thumbnail", true},
              {"gif-transparent-screen", "thumbnail", true},
              {"webp-lossless-11585", "thumbnail", false},
              {"webp-lossless-4000-legit", "thumbnail", true},
              {"webp-animated-11585", "thumbnail", false},
              {"webp-animated-4000-legit", "thumbnail", true},
              {"tiff-one-strip-rgb", "thumbnail", false},
              {"tiff-one-strip-planar", "thumbnail", false},
              {"tiff-xmp-fields", "thumbnail", true}};
  for (const auto& row : rows)
    QTest::addRow("%s, %s", row.sample, row.call) << row.sample << row.call << row.loads;
}

void TestQuvex::hostilePicturesRefusedWithinBounds() {
  QFETCH(QString, sample);
  QFETCH(QString, call);
  QFETCH(bool, loads);
  // A file that loads gets the CPU time of an ordinary load (a picture at
  // the platform's limit is a few seconds of decoding); one refused, a part
  // of what it cost before. A sanitizer build takes several times longer,
  // and holds an eighth more of what is allocated as its shadow and some of
  // what was freed in its quarantine.
  const int cpuSeconds = (loads ? 30 : 10) * (boundedrun::kSanitized ? 3 : 1);
  const long peakKb = boundedrun::kSanitized
                          ? 600 * 1024 * 9 / 8 + boundedrun::kChildQuarantineMb * 1024
                          : 600 * 1024;
  const QString path = hostile::sampleFile(QDir(m_dir.path()), sample);
  QVERIFY(!path.isEmpty());
  const boundedrun::Outcome outcome = boundedrun::run(
      [&] {
        HGLOBAL dib = nullptr;
        if (call == "thumbnail")
          dib = ZqOpenFileThumbnail(win32::wptr(path), 160, 160, nullptr, nullptr);
        else if (call == "png")
          dib = ZqLoadPngFile(win32::wptr(path));
        else
          dib = ZqLoadBmpFileThumbnail(win32::wptr(path), 160, 160);
        const bool loaded = dib != nullptr;
        if (dib) GlobalFree(dib);
        return loaded == loads;
      },
      cpuSeconds, 1600);
  QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
  QCOMPARE(outcome.exitCode, 0);  // a picture exactly when one was expected
  QVERIFY2(outcome.peakGrowthKb >= 0 && outcome.peakGrowthKb < peakKb,
           qPrintable(QString("peak grew by %1 kB").arg(outcome.peakGrowthKb)));
}

// Qt hands the conversion and smooth scaling of a large picture to the
// threads of its global pool and waits for them; with no thread to be had
// (none can be made once the address space is used up) that wait never
// ends. The loading calls convert and scale without the pool: with all of
// its threads kept busy for good, they still give their picture.
void TestQuvex::loadsNeverWaitForThePool_data() {
  QTest::addColumn<QString>("call");
  QTest::newRow("thumbnail") << "thumbnail";
  QTest::newRow("png") << "png";
}

void TestQuvex::loadsNeverWaitForThePool() {
  QFETCH(QString, call);
  const QString path = hostile::sampleFile(QDir(m_dir.path()), "png-8000-legit");
  QVERIFY(!path.isEmpty());
  const boundedrun::Outcome outcome = boundedrun::run(
      [&] {
        hostile::occupyGlobalPool();
        HGLOBAL dib = call == "thumbnail"
                          ? ZqOpenFileThumbnail(win32::wptr(path), 160, 160, nullptr, nullptr)
                          : ZqLoadPngFile(win32::wptr(path));
        if (dib) GlobalFree(dib);
        return dib != nullptr;
      },
      30, 2048);
  QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
  QCOMPARE(outcome.exitCode, 0);  // a picture
}

// A CMYK JPEG made by ImageMagick gives its thumbnail in its own colours.
void TestQuvex::cmykJpegThumbnail() {
  const QString source = m_dir.filePath("cmyk-source.png");
  QImage image(400, 200, QImage::Format_RGB32);
  image.fill(qRgb(200, 40, 40));
  for (int y = 0; y < 200; ++y)
    for (int x = 200; x < 400; ++x) image.setPixel(x, y, qRgb(40, 60, 200));
  QVERIFY(image.save(source));
  const QString path = m_dir.filePath("cmyk.jpg");
  QVERIFY(phototools::run("convert", {source, "-colorspace", "CMYK", path}));
  int originalWidth = 0, originalHeight = 0;
  HGLOBAL dib = ZqOpenFileThumbnail(win32::wptr(path), 100, 100, &originalWidth, &originalHeight);
  QVERIFY(dib);
  QCOMPARE(QSize(originalWidth, originalHeight), QSize(400, 200));
  const QImage thumbnail = dibToImage(dib);
  GlobalFree(dib);
  QCOMPARE(thumbnail.size(), QSize(100, 50));
  QVERIFY(nearColour(thumbnail.pixel(20, 25), qRgb(200, 40, 40)));
  QVERIFY(nearColour(thumbnail.pixel(80, 25), qRgb(40, 60, 200)));
}

void TestQuvex::pngKeepsAlpha() {
  QImage image(3, 3, QImage::Format_ARGB32);
  image.fill(qRgba(255, 0, 0, 128));
  const QString path = m_dir.filePath(QStringLiteral("frame.png"));
  QVERIFY(image.save(path));
  HGLOBAL dib = ZqLoadPngFile(win32::wptr(path));
  QVERIFY(dib);
  const BITMAPINFOHEADER header = headerOf(dib);
  QCOMPARE(header.biBitCount, WORD(32));
  const QByteArray bytes = bytesOf(dib);
  QCOMPARE(uchar(bytes[40 + 2]), uchar(255));
  QCOMPARE(uchar(bytes[40 + 3]), uchar(128));
  GlobalFree(dib);
  const QString missing = m_dir.filePath(QStringLiteral("none.png"));
  QVERIFY(!ZqLoadPngFile(win32::wptr(missing)));
}

void TestQuvex::bmpAtFullSizeKeepsPalette() {
  // An 8-bit mask file as the wait window keeps it: file header + DIB.
  const QByteArray dibBytes = makeDib(8, BI_RGB, 5, false);
  BITMAPFILEHEADER fileHeader{};
  fileHeader.bfType = 0x4D42;
  fileHeader.bfSize = DWORD(14 + dibBytes.size());
  fileHeader.bfOffBits = 14 + 40 + 5 * 4;
  const QString path = m_dir.filePath(QStringLiteral("mask.bmp"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(&fileHeader), sizeof fileHeader);
  file.write(dibBytes);
  file.close();

  HGLOBAL dib = ZqLoadBmpFileThumbnail(win32::wptr(path), 0, 0);
  QVERIFY(dib);
  QCOMPARE(headerOf(dib).biBitCount, WORD(8));
  QCOMPARE(bytesOf(dib), dibBytes);
  GlobalFree(dib);

  HGLOBAL fitted = ZqLoadBmpFileThumbnail(win32::wptr(path), 2, 2);
  QVERIFY(fitted);
  QCOMPARE(headerOf(fitted).biBitCount, WORD(24));
  QCOMPARE(headerOf(fitted).biWidth, LONG(2));
  QCOMPARE(headerOf(fitted).biHeight, LONG(1));
  GlobalFree(fitted);

  const QString notBmp = m_dir.filePath(QStringLiteral("fake.bmp"));
  QFile fake(notBmp);
  QVERIFY(fake.open(QIODevice::WriteOnly));
  fake.write("BM not really a picture");
  fake.close();
  QVERIFY(!ZqLoadBmpFileThumbnail(win32::wptr(notBmp), 0, 0));
}

void TestQuvex::displayNeedsPainter() {
  HGLOBAL dib = globalOf(makeDib(24, BI_RGB, 0, false));
  const RECT rect{0, 0, 8, 4};
  HDC dc = reinterpret_cast<HDC>(quintptr(0x1234));
  QVERIFY(!ZqDibDisplay(dc, &rect, dib, 0, 0, 0));

  QImage canvas(8, 4, QImage::Format_RGB32);
  canvas.fill(Qt::gray);
  QPainter painter(&canvas);
  quvex::setPainterResolver([&](HDC asked) { return asked == dc ? &painter : nullptr; });
  QVERIFY(ZqDibDisplay(dc, &rect, dib, 0, 0, 0));
  painter.end();
  quvex::setPainterResolver(nullptr);
  // Stretched twice in both directions: the red top-left pixel covers 2 x 2.
  QCOMPARE(canvas.pixel(0, 0), qRgb(255, 0, 0));
  QCOMPARE(canvas.pixel(7, 3), qRgb(0, 0, 0));
  GlobalFree(dib);
}

QTEST_MAIN(TestQuvex)
#include "test_quvex.moc"
