// Photo saving and picture conversion: DIBs to JPEG and BMP files with EXIF
// data, read back by our reader and by exiv2; BMP bytes; thumbnails turned
// by their orientation; bad input.
#include "bounded_run.h"
#include "dib_util.h"
#include "hostile_pictures.h"
#include "photo_tools.h"

#include "ExifInformation.h"
#include "exif/ExifPropertyWriter.h"
#include "exif/ImageExif.h"
#include "imaging/RoruriDuzade.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

using dibtest::w;

namespace {

// CPU time of one picture: the faults pinned here cost far more in the
// normal build. Under the sanitizer a legitimate 4000-pixel picture takes
// 3-4 s at rest, and took over 10 s on a machine at load 30.
constexpr int kHostileCpuSeconds = boundedrun::kSanitized ? 30 : 10;

// Builds the record a camera would pass in. The memcpy copies make.size() UTF-16 units with no
// terminator; the terminator comes from the zeroes ClearExifInfo left. The GPS coordinates are
// 47°36'7.40" N and 122°19'5.000" W, at altitude 56.
_EXIF_INFORMATION cameraRecord(bool withGps) {
  _EXIF_INFORMATION record;
  ClearExifInfo(&record);
  const QString make = "Zelo";
  memcpy(record.Make, make.utf16(), make.size() * 2);
  record.Orientation = 1;
  if (withGps) {
    record.GPSLatitudeRef[0] = u'N';
    record.GPSLatitude[0] = {47, 1};
    record.GPSLatitude[1] = {36, 1};
    record.GPSLatitude[2] = {740, 100};
    record.GPSLongitudeRef[0] = u'W';
    record.GPSLongitude[0] = {122, 1};
    record.GPSLongitude[1] = {19, 1};
    record.GPSLongitude[2] = {5000, 1000};
    record.GPSAltitudeRef = 1;  // never written: the reference is always 0
    record.GPSAltitude = {56, 1};
  }
  return record;
}

// Reads the file with exiv2 rather than our own reader, so what the saver wrote is checked
// independently. It returns a copy of the EXIF data, so the image object can close on return.
Exiv2::ExifData exivData(const QString& path) {
  auto image = Exiv2::ImageFactory::open(path.toStdString());
  image->readMetadata();
  return image->exifData();
}

// Saves a 64 x 48 camera photo with the camera's record; its path.
QString savedCameraPhoto(const QTemporaryDir& dir, const QString& name, bool withGps) {
  QByteArray dib = dibtest::dib24(dibtest::quadrants(64, 48));
  _EXIF_INFORMATION record = cameraRecord(withGps);
  const QString path = dir.filePath(name);
  RoruriDuzade saver;
  // A width and height of 0 keep the DIB's own size, and the last 0 leaves auto-enhance off (see
  // autoEnhanceChangesTheSavedPixels). Any failure gives an empty path, which callers check with
  // QVERIFY.
  if (saver.SaveBitmaptoFile(reinterpret_cast<unsigned char*>(dib.data()), w(path), &record, 0, 0,
                             0) != 1)
    return QString();
  return path;
}

// The JFIF segment's density: unit, x, y; all -1 without a JFIF segment.
QVector<int> jfifDensity(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {-1, -1, -1};
  const QByteArray head = file.read(20);
  // Standard JFIF APP0 layout: SOI at bytes 0 to 1, the APP0 marker at 2 to 3, the length at 4 to
  // 5 and "JFIF\0" at 6 to 10. The density unit follows at byte 13, then the big-endian X and Y
  // densities at 14 and 16.
  if (head.size() < 18 || head.mid(6, 5) != QByteArray("JFIF\0", 5)) return {-1, -1, -1};
  // Reads a big-endian 16-bit value; for example, bytes 0x00 0xB4 give 180.
  const auto word = [&](int at) { return (uchar(head[at]) << 8) | uchar(head[at + 1]); };
  return {uchar(head[13]), word(14), word(16)};
}

}  // namespace

class TestRoruriDuzade : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    Kel0InitCore();
    QVERIFY(m_dir.isValid());
  }
  void cleanupTestCase() { Kel0UninitCore(); }

  void savedPhotoDecodesAtTheAskedSize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("askWidth");
    QTest::addColumn<int>("askHeight");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("jpeg same size") << "a.jpg" << 640 << 480 << QSize(640, 480);
    QTest::newRow("jpeg stretched") << "b.jpg" << 1280 << 720 << QSize(1280, 720);
    QTest::newRow("jpeg width 0 keeps") << "c.jpg" << 0 << 720 << QSize(640, 480);
    QTest::newRow("jpeg height 0 keeps") << "d.jpeg" << 1280 << 0 << QSize(640, 480);
    QTest::newRow("bmp same size") << "e.bmp" << 640 << 480 << QSize(640, 480);
    QTest::newRow("bmp resampled") << "f.bmp" << 320 << 240 << QSize(320, 240);
  }
  // The saver resizes only when both the width and the height asked for are non-zero. A zero in
  // either keeps 640 x 480, while 1280 x 720 stretches the picture regardless of aspect ratio. BMP
  // output is resampled the same way.
  void savedPhotoDecodesAtTheAskedSize() {
    QFETCH(QString, name);
    QFETCH(int, askWidth);
    QFETCH(int, askHeight);
    QFETCH(QSize, expected);
    QByteArray dib = dibtest::dib24(dibtest::quadrants(640, 480));
    _EXIF_INFORMATION record = cameraRecord(false);
    const QString path = m_dir.filePath(name);
    RoruriDuzade saver;
    QCOMPARE(saver.SaveBitmaptoFile(reinterpret_cast<unsigned char*>(dib.data()), w(path), &record,
                                    askWidth, askHeight, 0),
             1);
    const QImage decoded(path);
    QCOMPARE(decoded.size(), expected);
    // The DIB is bottom-up; the file is upright.
    QVERIFY(dibtest::near(decoded.pixel(2, 2), 0xffff0000));
    // The bottom-right corner of the upright file is blue.
    QVERIFY(dibtest::near(decoded.pixel(expected.width() - 3, expected.height() - 3), 0xff0000ff));
  }

  void exifOfASavedPhoto_data() {
    QTest::addColumn<bool>("withGps");
    QTest::newRow("gps off") << false;
    QTest::newRow("gps on") << true;
  }
  // Checks what a save writes, first through exiv2 and then through GetImageExif. The resolution
  // is 180 per inch, and the pixel dimensions come from the 64 x 48 DIB. DateTime is the time of
  // saving, so it must lie within a minute of now. No embedded thumbnail pointer is written.
  void exifOfASavedPhoto() {
    QFETCH(bool, withGps);
    QByteArray dib = dibtest::dib24(dibtest::quadrants(64, 48));
    _EXIF_INFORMATION record = cameraRecord(withGps);
    const QString path = m_dir.filePath(withGps ? "gps.jpg" : "nogps.jpg");
    RoruriDuzade saver;
    QCOMPARE(saver.SaveBitmaptoFile(reinterpret_cast<unsigned char*>(dib.data()), w(path), &record,
                                    0, 0, 0),
             1);

    Exiv2::ExifData exif = exivData(path);
    QCOMPARE(QString::fromStdString(exif["Exif.Image.Make"].toString()), QString("Zelo"));
    QCOMPARE(exif["Exif.Image.Orientation"].toLong(), 1L);
    QCOMPARE(exif["Exif.Image.XResolution"].toRational(), Exiv2::Rational(180, 1));
    QCOMPARE(exif["Exif.Image.YResolution"].toRational(), Exiv2::Rational(180, 1));
    QCOMPARE(exif["Exif.Image.ResolutionUnit"].toLong(), 2L);
    QCOMPARE(exif["Exif.Photo.PixelXDimension"].toLong(), 64L);
    QCOMPARE(exif["Exif.Photo.PixelYDimension"].toLong(), 48L);
    const QDateTime written = QDateTime::fromString(
        QString::fromStdString(exif["Exif.Image.DateTime"].toString()), "yyyy:MM:dd HH:mm:ss");
    QVERIFY(qAbs(written.secsTo(QDateTime::currentDateTime())) < 60);
    const bool hasGps = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude")) != exif.end();
    QCOMPARE(hasGps, withGps);
    QCOMPARE(exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat")) != exif.end(),
             false);
    if (withGps) {
      QCOMPARE(QString::fromStdString(exif["Exif.GPSInfo.GPSLongitudeRef"].toString()),
               QString("W"));
      QCOMPARE(exif["Exif.GPSInfo.GPSLatitude"].toRational(2), Exiv2::Rational(740, 100));
      // The record asked for altitude reference 1, yet the file holds 0.
      QCOMPARE(exif["Exif.GPSInfo.GPSAltitudeRef"].toLong(), 0L);
      QCOMPARE(exif["Exif.GPSInfo.GPSAltitude"].toRational(), Exiv2::Rational(56, 1));
    }

    _EXIF_INFORMATION read;
    ClearExifInfo(&read);
    QCOMPARE(GetImageExif(w(path), &read), 1);
    QCOMPARE(QString::fromUtf16(read.Make), QString("Zelo"));
    // 19 characters is the length of the "yyyy:MM:dd HH:mm:ss" form.
    QCOMPARE(QString::fromUtf16(read.DateTime).size(), 19);
    QCOMPARE(ExifRecordBit(read, 58), withGps);  // latitude reference
    QCOMPARE(ExifRecordBit(read, 62), false);    // altitude reference 0 reads as absent
    if (withGps) {
      QCOMPARE(QString::fromUtf16(read.GPSLatitudeRef), QString("N"));
      QCOMPARE(read.GPSLatitude[1].numerator, 36);
      QCOMPARE(read.GPSAltitude.numerator, 56);
    }
  }

  // The tags every camera file carries, as exiv2 reads them back.
  void cameraTagsOfASavedPhoto_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("withGps");
    QTest::newRow("ExifVersion") << "Exif.Photo.ExifVersion"
                                 << "48 50 51 48" << false;
    QTest::newRow("ComponentsConfiguration") << "Exif.Photo.ComponentsConfiguration"
                                             << "1 2 3 0" << false;
    QTest::newRow("FlashpixVersion") << "Exif.Photo.FlashpixVersion"
                                     << "48 49 48 48" << false;
    QTest::newRow("ColorSpace") << "Exif.Photo.ColorSpace"
                                << "1" << false;
    QTest::newRow("PixelXDimension") << "Exif.Photo.PixelXDimension"
                                     << "64" << false;
    QTest::newRow("PixelYDimension") << "Exif.Photo.PixelYDimension"
                                     << "48" << false;
    QTest::newRow("YCbCrPositioning") << "Exif.Image.YCbCrPositioning"
                                      << "1" << false;
    QTest::newRow("GPSVersionID") << "Exif.GPSInfo.GPSVersionID"
                                  << "2 3 0 0" << true;
    QTest::newRow("no GPSVersionID without GPS")
        << "Exif.GPSInfo.GPSVersionID" << QString() << false;
  }
  void cameraTagsOfASavedPhoto() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, withGps);
    // Every row saves the photo again under one of two names, overwriting the previous copy.
    const QString path = savedCameraPhoto(m_dir, withGps ? "tags-gps.jpg" : "tags.jpg", withGps);
    QVERIFY(!path.isEmpty());
    const Exiv2::ExifData exif = exivData(path);
    const auto it = exif.findKey(Exiv2::ExifKey(key.toStdString()));
    QCOMPARE(it == exif.end() ? QString() : QString::fromStdString(it->toString()), value);
  }

  void exiftoolFindsNothingToWarnAbout_data() {
    QTest::addColumn<bool>("withGps");
    QTest::newRow("gps off") << false;
    QTest::newRow("gps on") << true;
  }
  // Runs the external exiftool with -validate. The test fails when the tool cannot be run, when
  // any warning is printed, or when no OK validation line appears.
  void exiftoolFindsNothingToWarnAbout() {
    QFETCH(bool, withGps);
    const QString path = savedCameraPhoto(m_dir, withGps ? "valid-gps.jpg" : "valid.jpg", withGps);
    QVERIFY(!path.isEmpty());
    QByteArray output;
    QVERIFY(phototools::run("exiftool", {"-validate", "-warning", "-a", path}, &output));
    QVERIFY2(!output.contains("Warning"), output.constData());
    QVERIFY2(output.contains("Validate") && output.contains("OK"), output.constData());
  }

  // The JFIF header and the EXIF data state the same resolution.
  void jfifAndExifResolutionAgree() {
    const QString path = savedCameraPhoto(m_dir, "resolution.jpg", false);
    QVERIFY(!path.isEmpty());
    const Exiv2::ExifData exif = exivData(path);
    QCOMPARE(exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"))->toLong(), 2L);  // inches
    // toLong of the rational 180/1 gives 180.
    const long x = exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"))->toLong();
    const long y = exif.findKey(Exiv2::ExifKey("Exif.Image.YResolution"))->toLong();
    QCOMPARE(x, 180L);
    QCOMPARE(jfifDensity(path), (QVector<int>{1, int(x), int(y)}));  // 1: dots per inch
  }

  void transFloat2Degree_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("degrees");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::newRow("-2.015625") << -2.015625 << 2 << 0 << 56250;
    QTest::newRow("0.5") << 0.5 << 0 << 30 << 0;
    QTest::newRow("47.6020555") << 47.6020555 << 47 << 36 << 7399;
  }
  // Splits decimal degrees into degree, minute and second rationals, dropping the sign. Seconds
  // are kept in thousandths and truncated. For 47.6020555: 0.6020555 × 60 = 36.12333 gives 36
  // minutes, then 0.12333 × 60 = 7.3998 seconds becomes 7399/1000. For -2.015625: 0.9375 minutes
  // gives 0, and 56.25 seconds becomes 56250.
  void transFloat2Degree() {
    QFETCH(double, value);
    QFETCH(int, degrees);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    CExifPropertyWriter writer;
    _KELDIV d, m, s;
    writer.TransFloat2Degree(value, d, m, s);
    QCOMPARE(d.numerator, degrees);
    QCOMPARE(d.denominator, 1);
    QCOMPARE(m.numerator, minutes);
    QCOMPARE(s.numerator, seconds);
    QCOMPARE(s.denominator, 1000);
  }

  void thumbnailBlockSizes_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("blockBytes");
    QTest::newRow("160x107") << 160 << 107 << 51400;
    QTest::newRow("107x160 rows of 321") << 107 << 160 << 40 + 321 * 160;
  }
  // The pixel block is a 40-byte header followed by rows of exactly width × 3 bytes, with no
  // padding to 4. For 160 x 107 that is 40 + 480 × 107 = 51400 bytes; at width 107 each row is 321
  // bytes, not 324.
  void thumbnailBlockSizes() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, blockBytes);
    RoruriDuzade maker;
    QByteArray dib = dibtest::dib24(dibtest::quadrants(width, height));
    KelPicture* target = maker.DibDataToPicture(reinterpret_cast<unsigned char*>(dib.data()));
    KelPicture* thumbnail = maker.DibDataToPicture(reinterpret_cast<unsigned char*>(dib.data()));
    CExifPropertyWriter writer;
    QCOMPARE(writer.SetExifThumbnailImage(target, thumbnail), 1);
    // The block size is read through the writer's handle; both handles stay valid until FreeCache.
    QCOMPARE(int(kelHeapSize(0, writer.PixelHandle())), blockBytes);
    auto* d = static_cast<KelThumbnailDescriptor*>(kelHeapLock(0, writer.DescriptorHandle(), 0));
    QCOMPARE(d->rowBytes, width * 3);
    QCOMPARE(d->width, width);
    auto* block = static_cast<uint8_t*>(kelHeapLock(0, writer.PixelHandle(), 0));
    QCOMPARE(d->pixels, block + 40);
    // First stored row is the bottom of the picture: yellow at the left.
    QCOMPARE(int(d->pixels[0]), 0);
    QCOMPARE(int(d->pixels[2]), 255);
    // Both handles are unlocked before FreeCache, which must then reset the pixel handle to 0.
    kelHeapUnlock(0, writer.PixelHandle(), 0);
    kelHeapUnlock(0, writer.DescriptorHandle(), 0);
    writer.FreeCache();
    QCOMPARE(writer.PixelHandle(), KELHANDLE(0));
    Kel0Release(thumbnail);
    Kel0Release(target);
  }

  // A 400 x 300 picture fitted into 160 x 160 scales by 160/400 = 0.4, giving 160 x 120.
  void createThumbnailKeepsAspect() {
    RoruriDuzade maker;
    QByteArray dib = dibtest::dib24(dibtest::quadrants(400, 300));
    KelPicture* picture = maker.DibDataToPicture(reinterpret_cast<unsigned char*>(dib.data()));
    CExifPropertyWriter writer;
    KelPicture* thumbnail = writer.CreateThumbnailImage(picture, 160, 160);
    KelSize size{0, 0};
    Kel0Call(thumbnail, KelIfPicture, KelPicGetSize, &size);
    QCOMPARE(size.width, 160);
    QCOMPARE(size.height, 120);
    Kel0Release(thumbnail);
    Kel0Release(picture);
  }

  void bmpBytesLayout_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rowBytes");
    QTest::newRow("width 1") << 1 << 4;
    QTest::newRow("width 5") << 5 << 16;
    QTest::newRow("width 8") << 8 << 24;
  }
  // A BMP is a 54-byte header (14 for the file, 40 for the info) followed by rows padded to 4
  // bytes. Width 1 gives 3 bytes padded to 4, width 5 gives 15 padded to 16, and width 8 gives 24
  // unchanged. bfSize sits at offset 2, and biSizeImage at offset 34, which is 14 + 20.
  void bmpBytesLayout() {
    QFETCH(int, width);
    QFETCH(int, rowBytes);
    RoruriDuzade maker;
    QByteArray dib = dibtest::dib24(dibtest::quadrants(width, 3));
    KelPicture* picture = maker.DibDataToPicture(reinterpret_cast<unsigned char*>(dib.data()));
    int outWidth = 0, outHeight = 0;
    const QByteArray bmp = maker.KelPicture2Bitmap(picture, &outWidth, &outHeight);
    QCOMPARE(outWidth, width);
    QCOMPARE(outHeight, 3);
    QCOMPARE(bmp.size(), 54 + rowBytes * 3);
    QCOMPARE(bmp.left(2), QByteArray("BM"));
    QCOMPARE(qFromLittleEndian<quint32>(bmp.constData() + 2), quint32(bmp.size()));
    QCOMPARE(qFromLittleEndian<quint32>(bmp.constData() + 34), quint32(rowBytes * 3));
    // Bottom-up like the DIB it came from: the same pixel bytes.
    QCOMPARE(bmp.mid(54), dib.mid(40));
    const QImage decoded = QImage::fromData(bmp, "BMP");
    QCOMPARE(decoded, dibtest::quadrants(width, 3));
    // A second conversion of the same picture comes out mirrored.
    const QByteArray again = maker.KelPicture2Bitmap(picture, nullptr, nullptr);
    QCOMPARE(QImage::fromData(again, "BMP").pixel(0, 0), decoded.pixel(0, 2));
    Kel0Release(picture);
  }

  void thumbnailTurnedByOrientation_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<uint>("topLeft");
    QTest::newRow("6 turns clockwise") << 6 << QSize(120, 160) << 0xffffff00u;
    QTest::newRow("8 turns counter-clockwise") << 8 << QSize(120, 160) << 0xff00ff00u;
    QTest::newRow("3 half turn") << 3 << QSize(160, 120) << 0xff0000ffu;
    QTest::newRow("1 upright") << 1 << QSize(160, 120) << 0xffff0000u;
    QTest::newRow("2 mirrored") << 2 << QSize(160, 120) << 0xff00ff00u;
    QTest::newRow("4 upside down") << 4 << QSize(160, 120) << 0xffffff00u;
    QTest::newRow("5 mirrored across the diagonal") << 5 << QSize(120, 160) << 0xffff0000u;
    QTest::newRow("7 mirrored across the other diagonal") << 7 << QSize(120, 160) << 0xff0000ffu;
  }
  // Orientations 5 to 8 swap the sides, so the 160 x 120 picture turns into 120 x 160. The 256 box
  // is larger than the picture, and the thumbnail keeps 160 x 120 rather than being enlarged. The
  // thumbnail and the whole picture must both be turned the same way.
  void thumbnailTurnedByOrientation() {
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(uint, topLeft);
    const QString path = m_dir.filePath(QString("turn%1.jpg").arg(orientation));
    QVERIFY(dibtest::quadrants(160, 120).save(path, "JPEG", 95));
    {
      auto image = Exiv2::ImageFactory::open(path.toStdString());
      image->readMetadata();
      image->exifData()["Exif.Image.Orientation"] = uint16_t(orientation);
      image->writeMetadata();
    }
    RoruriDuzade reader;
    int outWidth = 0, outHeight = 0;
    const QByteArray bmp =
        reader.GetThumbnailUseKelLib(w(path), 256, 256, &outWidth, &outHeight, true);
    const QImage thumbnail = QImage::fromData(bmp, "BMP");
    QCOMPARE(thumbnail.size(), size);
    QVERIFY(dibtest::near(thumbnail.pixel(3, 3), topLeft));
    const QImage whole = QImage::fromData(reader.GetPicture(w(path)), "BMP");
    QCOMPARE(whole.size(), size);
    QVERIFY(dibtest::near(whole.pixel(3, 3), topLeft));
  }

  void unreadablePathsGiveNothing_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << m_dir.filePath("none.jpg");
    QTest::newRow("empty") << QString();
    QTest::newRow("too long") << m_dir.filePath(QString(300, 'a') + ".jpg");
  }
  // Every entry point rejects an unreadable path: ReadPicture returns false and the byte-array
  // getters return empty.
  void unreadablePathsGiveNothing() {
    QFETCH(QString, path);
    RoruriDuzade reader;
    QVERIFY(!reader.ReadPicture(w(path), true));
    QVERIFY(reader.GetThumbnailUseKelLib(w(path), 128, 128, nullptr, nullptr, true).isEmpty());
    QVERIFY(reader.GetPicture(w(path)).isEmpty());
  }

  void palettesAreSkippedBySize_data() {
    QTest::addColumn<uint>("colours");
    QTest::newRow("256 colours used") << 256u;
    QTest::newRow("colours used 0 means 256") << 0u;
    QTest::newRow("16 colours used") << 16u;
  }
  // Pixel data starts after the palette, so the reader must skip biClrUsed entries. Per the BMP
  // rules, 0 means 256 for 8 bits. A wrong skip would shift every pixel index.
  void palettesAreSkippedBySize() {
    QFETCH(uint, colours);
    QByteArray dib = dibtest::dib8(8, 4, colours);
    RoruriDuzade maker;
    KelPicture* picture = maker.DibDataToPicture(reinterpret_cast<unsigned char*>(dib.data()));
    QVERIFY(picture);
    const QImage image =
        QImage::fromData(maker.KelPicture2Bitmap(picture, nullptr, nullptr), "BMP");
    // Bottom row (first stored) holds index 0, the top row index 30 % entries.
    const int entries = colours ? int(colours) : 256;
    QCOMPARE(qRed(image.pixel(0, 3)), 0);
    QCOMPARE(qRed(image.pixel(0, 0)), 30 % entries);
    Kel0Release(picture);
  }

  // A 24-bit DIB has no palette, so biClrUsed 256 must not make the reader skip 1024 bytes; the
  // top-left pixel stays red.
  void twentyFourBitDibIgnoresColoursUsed() {
    QByteArray dib = dibtest::dib24(dibtest::quadrants(4, 4));
    reinterpret_cast<BITMAPINFOHEADER*>(dib.data())->biClrUsed = 256;
    RoruriDuzade maker;
    KelPicture* picture = maker.DibDataToPicture(reinterpret_cast<unsigned char*>(dib.data()));
    const QImage image =
        QImage::fromData(maker.KelPicture2Bitmap(picture, nullptr, nullptr), "BMP");
    QCOMPARE(image.pixel(0, 0), 0xffff0000u);
    Kel0Release(picture);
  }

  void badDibsAreRefused_data() {
    QTest::addColumn<QByteArray>("dib");
    // 4096 zero bytes follow every header, so each refusal comes from the header itself rather
    // than from a short buffer.
    auto withHeader = [](BITMAPINFOHEADER h) {
      QByteArray bytes(reinterpret_cast<const char*>(&h), sizeof h);
      return bytes + QByteArray(4096, '\0');
    };
    // 300 palette entries, while 8 bits can index only 256.
    BITMAPINFOHEADER h = dibtest::header(8, 8, 8, 300);
    QTest::newRow("more colours than 8 bits hold") << withHeader(h);
    h = dibtest::header(8, 8, 24);
    h.biCompression = BI_RLE8;
    QTest::newRow("run-length compression") << withHeader(h);
    h = dibtest::header(8, 8, 16);
    h.biCompression = BI_BITFIELDS;
    QTest::newRow("unusual bit fields") << withHeader(h);
    h = dibtest::header(0, 8, 24);
    QTest::newRow("zero width") << withHeader(h);
    h = dibtest::header(8, 0, 24);
    QTest::newRow("zero height") << withHeader(h);
    // At 3 bytes per pixel, 100000 x 100000 would need about 3 × 10^10 bytes.
    h = dibtest::header(100000, 100000, 24);
    QTest::newRow("huge") << withHeader(h);
    h = dibtest::header(64, 64, 24);
    // 64 rows of 192 bytes need 12288 bytes, far more than the 100 given.
    h.biSizeImage = 100;
    QTest::newRow("image size short of the rows") << withHeader(h);
    h = dibtest::header(8, 8, 7);
    QTest::newRow("bit count 7") << withHeader(h);
    h = dibtest::header(8, 8, 24);
    // 12 bytes is smaller than the 40-byte BITMAPINFOHEADER.
    h.biSize = 12;
    QTest::newRow("header too small") << withHeader(h);
  }
  void badDibsAreRefused() {
    QFETCH(QByteArray, dib);
    const QString path =
        m_dir.filePath(QString("bad-%1.jpg").arg(QTest::currentDataTag()).replace(' ', '-'));
    RoruriDuzade saver;
    _EXIF_INFORMATION record = cameraRecord(false);
    QCOMPARE(saver.SaveBitmaptoFile(reinterpret_cast<unsigned char*>(dib.data()), w(path), &record,
                                    0, 0, 0),
             0);
    // A refused DIB must not leave even an empty file behind.
    QVERIFY(!QFile::exists(path));
  }

  void savesThatCannotHappenLeaveNoFile_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("missing folder") << m_dir.filePath("no/such/x.jpg");
    QTest::newRow("path too long") << m_dir.filePath(QString(300, 'a') + ".jpg");
    QTest::newRow("unknown extension") << m_dir.filePath("x.qqq");
    // Creates a folder named x.jpg, so the save must fail because that name is taken. This runs in
    // the data function, before the test itself.
    QDir(m_dir.path()).mkpath("taken/x.jpg");
    QTest::newRow("a folder holds the name") << m_dir.filePath("taken/x.jpg");
  }
  // A null record is accepted here. A failed save must leave neither the file nor any x.* file,
  // hidden ones included, in an existing folder.
  void savesThatCannotHappenLeaveNoFile() {
    QFETCH(QString, path);
    QByteArray dib = dibtest::dib24(dibtest::quadrants(16, 16));
    RoruriDuzade saver;
    QCOMPARE(saver.SaveBitmaptoFile(reinterpret_cast<unsigned char*>(dib.data()), w(path), nullptr,
                                    0, 0, 0),
             0);
    QVERIFY(!QFileInfo(path).isFile());
    const QString folder = QFileInfo(path).path();
    if (QDir(folder).exists())
      QVERIFY(QDir(folder).entryList({"x.*"}, QDir::Files | QDir::Hidden).isEmpty());
  }

  // A null DIB, path or picture makes each call return 0 or an empty array.
  void nullArgumentsGiveZero() {
    QByteArray dib = dibtest::dib24(dibtest::quadrants(4, 4));
    RoruriDuzade saver;
    QCOMPARE(saver.SaveBitmaptoFile(nullptr, w(m_dir.filePath("n.jpg")), nullptr, 0, 0, 0), 0);
    QCOMPARE(saver.SaveBitmaptoFile(reinterpret_cast<unsigned char*>(dib.data()), nullptr, nullptr,
                                    0, 0, 0),
             0);
    QCOMPARE(saver.SaveImgFile(nullptr, w(m_dir.filePath("n.jpg")), nullptr), 0);
    QVERIFY(saver.KelPicture2Bitmap(nullptr, nullptr, nullptr).isEmpty());
  }

  // Files of a few kilobytes that unpack into hundreds of megabytes (or
  // cost minutes of scans), GIF screens and icon PNGs larger than their
  // headers say, JPEG strips in a TIFF and cut GIF and BMP files give no
  // thumbnail and no picture, within bounds and without ending the process
  // under an address-space limit; pictures of the same claimed size that
  // hold what they claim give what the platform takes of them, and so does
  // a PNG under a flood of text. Lossless and animated WebP files and
  // one-strip TIFFs whose decoding would hold a second picture-sized
  // buffer at the platform's limit give nothing; a TIFF whose 200 XMP
  // fields name one packet of a megabyte gives both, within the CPU time.
  void hostilePicturesGiveNothingWithinBounds_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<bool>("picture");
    QTest::newRow("jpeg, 2000 cut scans") << "jpeg-cut-scans" << false << false;
    QTest::newRow("jpeg, 5000 valid scans") << "jpeg-5000-scans" << false << false;
    QTest::newRow("jpeg, legitimate 4000") << "jpeg-4000-legit" << true << true;
    QTest::newRow("jpeg, legitimate 16000") << "jpeg-16000-legit" << true << false;
    QTest::newRow("bmp, RLE bomb") << "bmp-rle-bomb" << false << false;
    QTest::newRow("png, bomb") << "png-bomb" << false << false;
    QTest::newRow("gif, bomb") << "gif-bomb" << false << false;
    QTest::newRow("tiff, bomb") << "tiff-bomb" << false << false;
    QTest::newRow("gif, screen beyond its frame") << "gif-wide-screen" << false << false;
    QTest::newRow("ico, png bomb inside") << "ico-png-bomb" << false << false;
    QTest::newRow("tiff, jpeg strip") << "tiff-jpeg-strip" << false << false;
    QTest::newRow("gif, cut") << "gif-cut" << false << false;
    QTest::newRow("bmp, cut") << "bmp-cut" << false << false;
    QTest::newRow("png, text flood") << "png-text-flood" << true << true;
    QTest::newRow("tiff, size given twice") << "tiff-size-given-twice" << false << false;
    QTest::newRow("tiff, jpeg strip as a byte") << "tiff-jpeg-as-byte" << false << false;
    QTest::newRow("tiff, tile bomb") << "tiff-tile-bomb" << false << false;
    QTest::newRow("webp, lossless at the limit") << "webp-lossless-11585" << false << false;
    QTest::newRow("webp, lossless 4000") << "webp-lossless-4000-legit" << true << true;
    QTest::newRow("webp, animation at the limit") << "webp-animated-11585" << false << false;
    QTest::newRow("webp, animation 4000") << "webp-animated-4000-legit" << true << true;
    QTest::newRow("tiff, one RGB strip at the limit") << "tiff-one-strip-rgb" << false << false;
    QTest::newRow("tiff, one planar strip at the limit")
        << "tiff-one-strip-planar" << false << false;
    QTest::newRow("tiff, 200 XMP fields of one packet") << "tiff-xmp-fields" << true << true;
  }
  // The lambda runs under boundedrun with a CPU limit of kHostileCpuSeconds. It returns true only
  // when both outcomes match the row, and that result becomes the exit code checked below. Peak
  // memory growth must stay under 600 × 1024 = 614400 kB.
  void hostilePicturesGiveNothingWithinBounds() {
    QFETCH(QString, sample);
    QFETCH(bool, thumbnail);
    QFETCH(bool, picture);
    const QString path = hostile::sampleFile(QDir(m_dir.path()), sample);
    QVERIFY(!path.isEmpty());
    const boundedrun::Outcome outcome = boundedrun::run(
        [&] {
          RoruriDuzade imaging;
          int width = 0, height = 0;
          const bool gotThumbnail =
              !imaging.GetThumbnailUseKelLib(w(path), 256, 256, &width, &height, true).isEmpty();
          const bool gotPicture = !imaging.GetPicture(w(path)).isEmpty();
          return gotThumbnail == thumbnail && gotPicture == picture;
        },
        kHostileCpuSeconds, 1600);
    QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
    QCOMPARE(outcome.exitCode, 0);  // what was expected
    QVERIFY2(outcome.peakGrowthKb >= 0 && outcome.peakGrowthKb < 600 * 1024,
             qPrintable(QString("peak grew by %1 kB").arg(outcome.peakGrowthKb)));
  }

  // A flat grey picture with a brightness ramp along its top row. BMP is lossless, so any
  // difference between the two files comes only from the enhance flag.
  void autoEnhanceChangesTheSavedPixels() {
    QImage dull(32, 32, QImage::Format_RGB32);
    dull.fill(qRgb(110, 110, 110));
    for (int x = 0; x < 32; ++x) dull.setPixel(x, 0, qRgb(100 + x, 100 + x, 100 + x));
    QByteArray dib = dibtest::dib24(dull);
    RoruriDuzade saver;
    const QString plain = m_dir.filePath("plain.bmp"), enhanced = m_dir.filePath("enhanced.bmp");
    QCOMPARE(saver.SaveBitmaptoFile(reinterpret_cast<unsigned char*>(dib.data()), w(plain), nullptr,
                                    0, 0, 0),
             1);
    QCOMPARE(saver.SaveBitmaptoFile(reinterpret_cast<unsigned char*>(dib.data()), w(enhanced),
                                    nullptr, 0, 0, 1),
             1);
    QVERIFY(QImage(plain) != QImage(enhanced));
  }

 private:
  // Same layout as the presence words: bit 58 is bit 26 of PresenceHigh, and bit 62 is bit 30.
  static bool ExifRecordBit(const _EXIF_INFORMATION& record, int bit) {
    const DWORD word = bit < 32 ? record.PresenceLow : record.PresenceHigh;
    return (word >> (bit % 32)) & 1u;
  }

  // Every file a test writes lives here and is removed together with the test object.
  QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestRoruriDuzade)
#include "test_roruri_duzade.moc"
