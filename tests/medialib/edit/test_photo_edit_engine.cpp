// The edit engine's free functions and the undo manager, on pictures built
// in memory.
#include "dib_util.h"
#include "photo_tools.h"

#include "edit/PhotoEditEngine.h"
#include "edit/UndoManager.h"
#include "core/KelCalls.h"
#include "imaging/RoruriDuzade.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QTemporaryDir>
#include <QtTest>

using namespace kelcall;
using dibtest::w;

namespace {

// Serializes the image as a 24-bit DIB and has RoruriDuzade turn that buffer into a one-layer
// picture. The QByteArray is local, so the pointer handed to DibDataToPicture is valid only during
// that call.
KelPicture* pictureOf(const QImage& image) {
  QByteArray dib = dibtest::dib24(image);
  RoruriDuzade maker;
  return maker.DibDataToPicture(reinterpret_cast<unsigned char*>(dib.data()));
}

// Returns a standalone layer. It builds a one-layer picture, removes layer 1 from it and releases
// the holder, then moves the layer so its rectangle starts at (left, top) with the image's size.
// For example, a 40 x 20 image at (360, 0) gives 360, 0, 400, 20. Tests either insert the result
// into a picture or release it themselves, or cleanup's live count would differ.
KelObj* namedLayer(const QImage& image, int left, int top, const QString& name = QString()) {
  KelPicture* holder = pictureOf(image);
  // The removal hands back the layer itself, so it outlives the holder released on the next line.
  KelObj* taken = asObject(picture(holder, KelPicRemoveLayer, 1));
  Kel0Release(holder);
  KelRect rect{left, top, left + image.width(), top + image.height()};
  layer(taken, KelLayMoveRect, &rect);
  // The byte length is two bytes per UTF-16 unit plus two for the terminator: "Sky" gives 8,
  // "MyPaintBrushLayer" gives 36.
  if (!name.isEmpty()) layer(taken, KelLaySetName, name.size() * 2 + 2, w(name));
  return taken;
}

// Flattens all of the picture's layers into BMP bytes and decodes them with Qt. The tests compare
// pictures through this, pixel for pixel. QImage::mirrored() with no arguments flips vertically
// only.
QImage drawn(KelPicture* p) {
  RoruriDuzade converter;
  const QByteArray bmp = converter.KelPicture2BitmapNotFlipLayer(p, nullptr, nullptr);
  return QImage::fromData(bmp, "BMP").mirrored();  // rows came out top-down
}

}  // namespace

// Every slot builds its own pictures in memory or in m_dir. The init/cleanup pair compares the
// core's live object count, so each slot must release everything it creates, including layers it
// removed.
class TestPhotoEditEngine : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The core is initialized once, before any slot runs.
    Kel0InitCore();
    QVERIFY(m_dir.isValid());
  }
  void init() { m_live = Kel0LiveObjects(); }
  void cleanup() { QCOMPARE(Kel0LiveObjects(), m_live); }

  // A 40 x 20 layer at the top right corner of a 400 x 300 picture turns
  // with the picture about its centre (positive angles counter-clockwise).
  void rotateAllLayers_data() {
    QTest::addColumn<int>("angle");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("second");  // left, top, right, bottom
    // Rectangles for a counter-clockwise turn of the layer at 360..400 x 0..20. For 90: new x =
    // old y (0..20) and new y = 400 - old x (0..40). For 270: new x = 300 - old y (280..300) and
    // new y = old x (360..400).
    const QRect top(QPoint(0, 0), QPoint(20, 40)), bottom(QPoint(280, 360), QPoint(300, 400));
    QTest::newRow("90") << 90 << QSize(300, 400) << top;
    QTest::newRow("180") << 180 << QSize(400, 300) << QRect(QPoint(0, 280), QPoint(40, 300));
    QTest::newRow("270") << 270 << QSize(300, 400) << bottom;
    // Angles are reduced modulo 360, so 450 and -270 land where 90 does, -90 lands where 270 does,
    // and 360 leaves the layer where it was.
    QTest::newRow("450 as 90") << 450 << QSize(300, 400) << top;
    QTest::newRow("-90") << -90 << QSize(300, 400) << bottom;
    QTest::newRow("-270 as 90") << -270 << QSize(300, 400) << top;
    QTest::newRow("360 stays") << 360 << QSize(400, 300) << QRect(QPoint(360, 0), QPoint(400, 20));
  }
  void rotateAllLayers() {
    QFETCH(int, angle);
    QFETCH(QSize, size);
    QFETCH(QRect, second);
    KelPicture* p = pictureOf(dibtest::quadrants(400, 300));
    picture(p, KelPicInsertLayer, 2,
            namedLayer(dibtest::quadrants(40, 20), 360, 0, "MyPaintBrushLayer"));
    // RotateAllLayers reports success as 1.
    QCOMPARE(RotateAllLayers(p, angle), 1);
    const KelSize turned = pictureSize(p);
    QCOMPARE(QSize(turned.width, turned.height), size);
    // The background layer always covers the whole turned picture.
    const KelRect first = layerRect(layerAt(p, 1));
    QCOMPARE(QRect(QPoint(first.left, first.top), QPoint(first.right, first.bottom)),
             QRect(QPoint(0, 0), QPoint(size.width(), size.height())));
    const KelRect r = layerRect(layerAt(p, 2));
    QCOMPARE(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)), second);
    QCOMPARE(int(picture(p, KelPicSelectedLayer)), 2);   // the paint-brush layer stays selected
    // 360 - angle % 360 is the turn that undoes the first. 450 gives 270, -90 gives 450 (C++ keeps
    // the sign of %, -90 % 360 is -90), which reduces to 90, and 360 gives 360.
    QCOMPARE(RotateAllLayers(p, 360 - angle % 360), 1);  // the undo's turn puts it back
    const KelRect back = layerRect(layerAt(p, 2));
    QCOMPARE(QRect(QPoint(back.left, back.top), QPoint(back.right, back.bottom)),
             QRect(QPoint(360, 0), QPoint(400, 20)));
    Kel0Release(p);
  }

  // The turned picture, all layers drawn, matches ImageMagick's turn of the
  // picture drawn before the turn, pixel for pixel.
  void turnedLayersMatchImageMagick_data() {
    QTest::addColumn<int>("angle");
    QTest::addColumn<QString>("clockwise");  // ImageMagick turns clockwise
    QTest::newRow("90") << 90 << "-90";
    QTest::newRow("180") << 180 << "180";
    QTest::newRow("270") << 270 << "90";
  }
  void turnedLayersMatchImageMagick() {
    QFETCH(int, angle);
    QFETCH(QString, clockwise);
    // Two small layers, at the top right and near the bottom left, so a misplaced layer shows up
    // in the flattened image.
    KelPicture* p = pictureOf(dibtest::quadrants(400, 300));
    picture(p, KelPicInsertLayer, 2, namedLayer(dibtest::quadrants(40, 20), 360, 0));
    picture(p, KelPicInsertLayer, 3, namedLayer(dibtest::quadrants(30, 50), 100, 220));
    const QString before = m_dir.filePath("layers-before.png");
    const QString expected = m_dir.filePath(QString("layers-im-%1.png").arg(angle));
    // The flattened picture is saved as PNG, which is lossless, so ImageMagick turns exactly what
    // was drawn.
    QVERIFY(drawn(p).save(before));
    QVERIFY(phototools::run("convert", {before, "-rotate", clockwise, expected}));
    QCOMPARE(RotateAllLayers(p, angle), 1);
    const QImage ours = drawn(p);
    // Converting to RGB32 makes both sides opaque RGB values that compare directly with pixel().
    const QImage theirs = QImage(expected).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(ours.size(), theirs.size());
    // Mismatches are counted rather than comparing whole images, so a failure reports how many
    // pixels differ.
    int differing = 0;
    for (int y = 0; y < ours.height(); ++y)
      for (int x = 0; x < ours.width(); ++x) differing += ours.pixel(x, y) != theirs.pixel(x, y);
    QCOMPARE(differing, 0);
    Kel0Release(p);
  }

  void rotateWithoutLayersFails() {
    RoruriDuzade maker;
    // Both a picture made by CreateKelPicture and a null pointer must make RotateAllLayers return
    // 0 instead of 1.
    KelPicture* empty = maker.CreateKelPicture(10, 10);
    QCOMPARE(RotateAllLayers(empty, 90), 0);
    QCOMPARE(RotateAllLayers(nullptr, 90), 0);
    Kel0Release(empty);
  }

  void findPaintBrushLayer() {
    KelPicture* p = pictureOf(dibtest::quadrants(20, 20));
    // 36 bytes is 17 UTF-16 units plus the terminator, the same rule namedLayer uses.
    layer(layerAt(p, 1), KelLaySetName, 36, w("MyPaintBrushLayer"));
    QCOMPARE(FindPaintBrushLayer(p), -1);  // one layer: never looked for
    // After this insertion both layers carry the name, differing only in letter case, and the
    // lookup returns 1.
    picture(p, KelPicInsertLayer, 2,
            namedLayer(dibtest::quadrants(4, 4), 0, 0, "mypaintbrushlayer"));
    QCOMPARE(FindPaintBrushLayer(p), 1);
    Kel0Release(p);
  }

  void cropLayer_data() {
    QTest::addColumn<QRect>("crop");      // left, top, right, bottom in the layer
    QTest::addColumn<QRect>("expected");  // the new layer's rectangle
    // A crop wholly inside the layer gives a layer of the crop's size, 20 x 20, placed at the
    // origin.
    QTest::newRow("inside") << QRect(QPoint(10, 5), QPoint(30, 25))
                            << QRect(QPoint(0, 0), QPoint(20, 20));
    // Of the crop -10..10 each way, only 0..10 lies in the layer. That 10 x 10 part keeps its
    // offset of 10 within the crop, giving 10, 10, 20, 20.
    QTest::newRow("overlapping") << QRect(QPoint(-10, -10), QPoint(10, 10))
                                 << QRect(QPoint(10, 10), QPoint(20, 20));
  }
  void cropLayer() {
    QFETCH(QRect, crop);
    QFETCH(QRect, expected);
    KelObj* source = namedLayer(dibtest::quadrants(40, 30), 0, 0);
    // A QRect built from two points returns those points from right() and bottom(), so the numbers
    // written in the data rows are passed unchanged.
    KelObj* cut = CropLayer(source, crop.left(), crop.top(), crop.right(), crop.bottom());
    QVERIFY(cut);
    const KelRect r = layerRect(cut);
    QCOMPARE(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)), expected);
    Kel0Release(cut);
    // A crop wholly outside the 40 x 30 layer yields a null layer.
    QVERIFY(!CropLayer(source, 50, 50, 60, 60));
    Kel0Release(source);
  }

  void savePictureByFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exif");
    // The upper-case extension must still select JPEG.
    QTest::newRow("JPEG gets EXIF data") << "edited.JPEG" << true;
    QTest::newRow("BMP gets none") << "edited.bmp" << false;
  }
  void savePictureByFormat() {
    QFETCH(QString, name);
    QFETCH(bool, exif);
    KelPicture* p = pictureOf(dibtest::quadrants(400, 300));
    const QString path = m_dir.filePath(name);
    QCOMPARE(SavePictureFile(p, w(path)), 1);
    KELHANDLE thumbnail = 0;
    GetPictureAttribute(p, KelAttrExifThumbnail, &thumbnail, 4);
    QCOMPARE(thumbnail, KELHANDLE(0));  // the blocks were given back after the save
    Kel0Release(p);
    // The BMP row checks only that the thumbnail handle was cleared.
    if (!exif) return;
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Exiv2::ExifData& data = image->exifData();
    QCOMPARE(data["Exif.Image.Orientation"].toLong(), 0L);
    // The pixel dimension written is the picture's width.
    QCOMPARE(data["Exif.Photo.PixelXDimension"].toLong(), 400L);
    // findKey is used because ExifData::operator[] adds the key when it is absent, which would
    // make this check pass by itself.
    QVERIFY(data.findKey(Exiv2::ExifKey("Exif.Image.DateTime")) != data.end());
    Exiv2::DataBuf jpeg = Exiv2::ExifThumbC(data).copy();
    const QImage thumb = QImage::fromData(jpeg.pData_, int(jpeg.size_), "JPEG");
    // The 400 x 300 picture scaled to 160 wide keeps its 4:3 shape, giving 120 high.
    QCOMPARE(thumb.size(), QSize(160, 120));
  }

  // A photo carrying tags that the platform's property table does not know
  // (set by exiftool) keeps them through an edit's save.
  void editedCopyKeepsTagsOfTheOriginal() {
    const QString original = m_dir.filePath("camera.jpg");
    QVERIFY(phototools::run("convert", {"-size", "64x48", "gradient:red-blue", original}));
    // -q silences exiftool and -overwrite_original stops it from leaving a backup copy beside the
    // file.
    QVERIFY(phototools::run("exiftool", {"-q", "-overwrite_original", "-Make=Zelo",
                                         "-SubSecTime=042", "-LensInfo=24 70 2.8 4",
                                         "-ExposureTime=1/125", "-OffsetTime=+02:00", original}));
    RoruriDuzade reader;
    KelPicture* p = reader.ReadPicture(w(original), false);
    QVERIFY(p);
    const QString copy = m_dir.filePath("camera-edited.jpg");
    QCOMPARE(SavePictureFile(p, w(copy)), 1);
    Kel0Release(p);
    auto image = Exiv2::ImageFactory::open(copy.toStdString());
    image->readMetadata();
    Exiv2::ExifData& data = image->exifData();
    QCOMPARE(QString::fromStdString(data["Exif.Image.Make"].toString()), QString("Zelo"));
    QCOMPARE(QString::fromStdString(data["Exif.Photo.SubSecTime"].toString()), QString("042"));
    QCOMPARE(QString::fromStdString(data["Exif.Photo.OffsetTime"].toString()), QString("+02:00"));
    // "24 70 2.8 4" is written as four rationals, so the tag must keep all four.
    QCOMPARE(data["Exif.Photo.LensSpecification"].count(), 4L);
    // The exposure time is compared as an exact rational, not a rounded decimal.
    QCOMPARE(data["Exif.Photo.ExposureTime"].toRational(), Exiv2::Rational(1, 125));
    QCOMPARE(data["Exif.Image.Orientation"].toLong(), 0L);  // what the edit changes is written anew
    // The rewritten pixel dimension is the picture's width, 64.
    QCOMPARE(data["Exif.Photo.PixelXDimension"].toLong(), 64L);
  }

  // A CMYK JPEG made by ImageMagick opens for editing and its edited copy
  // shows the original's colours.
  void cmykPhotoEdits() {
    const QString source = m_dir.filePath("cmyk-source.png");
    QImage colours(80, 40, QImage::Format_RGB32);
    // A single solid colour, so any pixel of the result can be checked against it.
    colours.fill(qRgb(200, 40, 40));
    QVERIFY(colours.save(source));
    const QString original = m_dir.filePath("cmyk.jpg");
    // ImageMagick's -colorspace CMYK stores the JPEG with four colour channels.
    QVERIFY(phototools::run("convert", {source, "-colorspace", "CMYK", original}));
    RoruriDuzade reader;
    KelPicture* p = reader.ReadPicture(w(original), false);
    QVERIFY(p);
    // A real edit before the save, so the copy comes from the edited picture rather than the
    // file's bytes.
    QCOMPARE(RotateAllLayers(p, 90), 1);
    const QString copy = m_dir.filePath("cmyk-edited.jpg");
    QCOMPARE(SavePictureFile(p, w(copy)), 1);
    Kel0Release(p);
    const QImage edited(copy);
    // The 80 x 40 source turned a quarter gives 40 x 80.
    QCOMPARE(edited.size(), QSize(40, 80));
    const QRgb centre = edited.pixel(20, 40);
    // The tolerance of 24 per channel allows for JPEG loss and the CMYK round trip. On failure the
    // pixel is printed in hex.
    QVERIFY2(qAbs(qRed(centre) - 200) < 24 && qAbs(qGreen(centre) - 40) < 24 &&
                 qAbs(qBlue(centre) - 40) < 24,
             qPrintable(QString::number(centre, 16)));
  }

  // An edited copy keeps the original's colour profile and XMP packet, and
  // its EXIF colour space says sRGB only when no other profile is embedded.
  void editedCopyKeepsColourProfileAndXmp_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<long>("colourSpace");
    QTest::addColumn<QString>("copyName");
    // In EXIF's ColorSpace tag, 1 means sRGB and 0xFFFF means uncalibrated. So an embedded Adobe
    // RGB profile must not be labelled sRGB, while an sRGB profile or none is.
    QTest::newRow("Adobe RGB") << "/usr/share/color/icc/ghostscript/a98.icc" << 0xFFFFL
                               << "edited.jpg";
    QTest::newRow("sRGB") << "/usr/share/color/icc/ghostscript/srgb.icc" << 1L << "edited.jpg";
    QTest::newRow("no profile") << QString() << 1L << "edited.jpg";
    // A TIFF copy is read back through the same Exiv2 calls as the JPEG copies.
    QTest::newRow("Adobe RGB into TIFF")
        << "/usr/share/color/icc/ghostscript/a98.icc" << 0xFFFFL << "edited.tif";
  }
  void editedCopyKeepsColourProfileAndXmp() {
    QFETCH(QString, profile);
    QFETCH(long, colourSpace);
    QFETCH(QString, copyName);
    QByteArray profileBytes;
    if (!profile.isEmpty()) {
      QFile file(profile);
      // A missing system profile fails the row with its path instead of testing without a profile.
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(profile + " is missing"));
      profileBytes = file.readAll();
    }
    const QString original = m_dir.filePath("profiled.jpg");
    // Every row writes the same file name, so the file left by an earlier row is removed first.
    QFile::remove(original);
    QVERIFY(phototools::run("convert", {"-size", "64x48", "gradient:red-blue", original}));
    // The # suffix makes exiftool take the value as the number written rather than as a printed
    // name.
    QStringList tags{"-q", "-overwrite_original", "-XMP-dc:Title=Harbour", "-XMP-xmp:Rating=4",
                     "-XMP-tiff:Orientation#=6"};
    // exiftool's <= form stores the named file's bytes as the tag's value.
    if (!profile.isEmpty()) tags << "-ICC_Profile<=" + profile;
    // The file name is appended last, after the options.
    QVERIFY(phototools::run("exiftool", tags << original));
    RoruriDuzade reader;
    KelPicture* p = reader.ReadPicture(w(original), false);
    QVERIFY(p);
    const QString copy = m_dir.filePath("profiled-" + copyName);
    QCOMPARE(SavePictureFile(p, w(copy)), 1);
    Kel0Release(p);

    auto image = Exiv2::ImageFactory::open(copy.toStdString());
    image->readMetadata();
    if (profile.isEmpty()) {
      QVERIFY(!image->iccProfileDefined());
    } else {
      QVERIFY(image->iccProfileDefined());
      const Exiv2::DataBuf* icc = image->iccProfile();
      // The profile must come through byte for byte.
      QCOMPARE(QByteArray(reinterpret_cast<const char*>(icc->pData_), int(icc->size_)),
               profileBytes);
    }
    Exiv2::XmpData& xmp = image->xmpData();
    // Exiv2 prints a language-alternative value with its language prefix, so the title is compared
    // in that form.
    QCOMPARE(QString::fromStdString(xmp["Xmp.dc.title"].toString()),
             QString("lang=\"x-default\" Harbour"));
    QCOMPARE(xmp["Xmp.xmp.Rating"].toLong(), 4L);
    QVERIFY(xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) ==
            xmp.end());  // the edit set it anew
    // The colour space expected for the row's profile.
    QCOMPARE(image->exifData()["Exif.Photo.ColorSpace"].toLong(), colourSpace);
  }

  // A photo whose EXIF block nearly fills its segment keeps its large tag
  // through an edit: the copy's thumbnail gives way to it, and when even
  // that is not enough the changes that do not fit are left out, with a
  // warning that names them.
  void largeExifBlockKeepsItsLargeTag_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("changesLeftOut");
    // A JPEG segment's 16-bit length counts at most 65535 bytes, including the length field. So
    // 65440 bytes of comment plus the rest of the EXIF block fill the segment, while the two
    // smaller sizes leave room once the thumbnail is dropped.
    QTest::newRow("maker note") << "Exif.Photo.MakerNote" << 60000 << false;
    QTest::newRow("user comment") << "Exif.Photo.UserComment" << 65300 << false;
    QTest::newRow("user comment filling the segment") << "Exif.Photo.UserComment" << 65440 << true;
  }
  void largeExifBlockKeepsItsLargeTag() {
    QFETCH(QString, key);
    QFETCH(int, size);
    QFETCH(bool, changesLeftOut);
    QImage busy(640, 480, QImage::Format_RGB32);
    // Pixel values change from one pixel to the next, so JPEG data made from this picture does not
    // shrink to a few bytes.
    for (int y = 0; y < busy.height(); ++y)
      for (int x = 0; x < busy.width(); ++x)
        busy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    const QString original = m_dir.filePath("large-exif.jpg");
    QVERIFY(busy.save(original, "JPEG", 90));
    QByteArray contents(size, '\0');
    // The letters cycle a..z, so index 27 is 'b'; the text is plain and endsWith can find it.
    for (int i = 0; i < size; ++i) contents[i] = char('a' + i % 26);
    {
      auto image = Exiv2::ImageFactory::open(original.toStdString());
      image->readMetadata();
      image->exifData()["Exif.Image.Make"] = "Zelo";
      if (key.endsWith("UserComment")) {
        // An EXIF UserComment starts with an 8-byte character-code field, so the stored bytes are
        // that code plus the text. This is why the check below uses endsWith rather than equality.
        Exiv2::CommentValue comment("charset=Ascii " + contents.toStdString());
        image->exifData()[key.toStdString()].setValue(&comment);
      } else {
        Exiv2::DataValue note(reinterpret_cast<const Exiv2::byte*>(contents.constData()),
                              long(size));
        image->exifData()[key.toStdString()].setValue(&note);
      }
      image->writeMetadata();
    }
    // Returns the tag's raw bytes, or an empty array when the tag is absent. Little-endian order
    // only matters for tags with multi-byte values.
    const auto tagOf = [&](const QString& path) {
      auto image = Exiv2::ImageFactory::open(path.toStdString());
      image->readMetadata();
      const auto it = image->exifData().findKey(Exiv2::ExifKey(key.toStdString()));
      if (it == image->exifData().end()) return QByteArray();
      QByteArray bytes(int(it->size()), '\0');
      it->copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
      return bytes;
    };
    const QByteArray before = tagOf(original);
    QVERIFY(before.endsWith(contents));  // the original carries it whole

    RoruriDuzade reader;
    KelPicture* p = reader.ReadPicture(w(original), false);
    QVERIFY(p);
    const QString copy = m_dir.filePath("large-exif-edited.jpg");
    // QtTest fails the row if a message it was told to expect never appears, so this both requires
    // the warning and keeps it out of the log.
    if (changesLeftOut)
      QTest::ignoreMessage(QtWarningMsg,
                           QRegularExpression("EXIF block is too large .*; not kept: .*Exif\\."));
    QCOMPARE(SavePictureFile(p, w(copy)), 1);
    Kel0Release(p);
    // The copy must carry the large tag exactly as the original did.
    QCOMPARE(tagOf(copy), before);
  }

  void gifSaveSetsItsOptionAndWritesNoExif() {
    KelPicture* p = pictureOf(dibtest::quadrants(40, 30));
    KelSaveBlock block{40, 0, 1, 5, {0, 0, 0, 0, 0, 0}};
    // After a GIF save the block's option field reads 0, while the picture's save-option attribute
    // reads 8.
    SavePictureWithFormat(p, w(m_dir.filePath("x.GIF")), &block);
    QCOMPARE(block.option, 0);
    int32_t option = 0;
    QVERIFY(GetPictureAttribute(p, KelAttrSaveOption, &option, 4));
    QCOMPARE(option, 8);
    uint32_t width = 0;
    // Reading attribute 11529 must fail after the GIF save.
    QVERIFY(!GetPictureAttribute(p, 11529, &width, 4));
    // A null picture makes SavePictureWithFormat return -22 rather than saving.
    QCOMPARE(SavePictureWithFormat(nullptr, w(m_dir.filePath("x.jpg")), &block), -22);
    Kel0Release(p);
  }

  void turnUndoesBackAndRedoesAgain() {
    KelPicture* p = pictureOf(dibtest::quadrants(40, 30));
    // The undo manager is one shared instance, so each slot calls Init with its own picture before
    // pushing.
    CUndoManager* undo = CUndoManager::Instance();
    undo->Init(p, 20, 1);
    const QImage before = drawn(p);
    RotateAllLayers(p, 90);
    // The step is pushed after the turn, and its fourth field carries the same 90 given to
    // RotateAllLayers.
    _UndoParam param{15, 1, 0, 90, 0, {0, 0, 0}};
    undo->PushUndo(p, &param, -1);
    const QImage turned = drawn(p);
    QCOMPARE(undo->OnUndo(p), 1);
    // QImage equality compares every pixel, so the undo must restore the drawing exactly.
    QCOMPARE(drawn(p), before);
    QCOMPARE(undo->OnRedo(p), 1);
    QCOMPARE(drawn(p), turned);
    Kel0Release(p);
  }

  void insertUndoRemovesAndRedoReinsertsTheSameLayer() {
    KelPicture* p = pictureOf(dibtest::quadrants(40, 30));
    CUndoManager* undo = CUndoManager::Instance();
    undo->Init(p, 20, 1);
    KelObj* added = namedLayer(dibtest::quadrants(4, 4), 1, 1);
    picture(p, KelPicInsertLayer, 2, added);
    // The fourth field is the index the layer was inserted at.
    _UndoParam param{3, 1, 0, 2, 0, {0, 0, 0}};
    undo->PushUndo(p, &param, -1);
    QCOMPARE(undo->OnUndo(p), 1);
    QCOMPARE(layerCount(p), 1);
    QCOMPARE(undo->OnRedo(p), 1);
    // A pointer comparison: redo must bring back the same layer object, not a copy.
    QCOMPARE(layerAt(p, 2), added);
    Kel0Release(p);
  }

  void replacedLayersOfOneStepComeBackTogether() {
    KelPicture* p = pictureOf(dibtest::quadrants(40, 30));
    picture(p, KelPicInsertLayer, 2, namedLayer(dibtest::quadrants(10, 10), 5, 5));
    picture(p, KelPicInsertLayer, 3, namedLayer(dibtest::quadrants(6, 6), 20, 10));
    CUndoManager* undo = CUndoManager::Instance();
    undo->Init(p, 20, 1);
    QVector<KelObj*> originals;
    for (int i = 1; i <= 3; ++i) {
      KelObj* old = asObject(picture(p, KelPicRemoveLayer, i));
      originals << old;
      // Only the first change (i == 1) sets the second field, and the other two join its step, as
      // the single entry checked below shows. The removed layer's pointer goes into the fifth
      // field for the undo list to keep.
      _UndoParam param{5, i == 1 ? 1 : 0, 0, i, reinterpret_cast<intptr_t>(old), {0, 0, 0}};
      undo->PushUndo(p, &param, -1);
      picture(p, KelPicInsertLayer, i, namedLayer(dibtest::quadrants(2, 2), 0, 0));
    }
    QCOMPARE(int(picture(p, KelPicUndoEntries, 0, nullptr)), 1);  // one step
    QCOMPARE(undo->OnUndo(p), 1);
    // A single undo restores all three originals to their own indices.
    for (int i = 1; i <= 3; ++i) QCOMPARE(layerAt(p, i), originals[i - 1]);
    QCOMPARE(pictureSize(p).width, 40);
    Kel0Release(p);  // discarding releases each held layer once (checked in cleanup)
  }

  void layerAttributeAndNameSwapBack() {
    KelPicture* p = pictureOf(dibtest::quadrants(8, 8));
    CUndoManager* undo = CUndoManager::Instance();
    undo->Init(p, 20, 1);
    KelObj* first = layerAt(p, 1);
    layer(first, KelLaySetAttr8, 3);
    // Pushed after the attribute became 3 and before it becomes 9, so this step holds 3. Here the
    // fifth field is 8 for the attribute and 1 for the name pushed below.
    _UndoParam attribute{2, 1, 0, reinterpret_cast<intptr_t>(first), 8, {0, 0, 0}};
    undo->PushUndo(p, &attribute, -1);
    layer(first, KelLaySetAttr8, 9);
    layer(first, KelLaySetName, 10, w("Sky"));
    _UndoParam name{2, 1, 0, reinterpret_cast<intptr_t>(first), 1, {0, 0, 0}};
    undo->PushUndo(p, &name, -1);
    layer(first, KelLaySetName, 10, w("Sea"));
    QCOMPARE(int(picture(p, KelPicGetFlag)), 1);  // the picture is marked changed
    // Steps come back last in, first out: the name returns to "Sky" first, and the attribute to 3
    // on the next undo.
    undo->OnUndo(p);
    WCHAR text[260] = {};
    // sizeof text passes the buffer's size in bytes.
    layer(first, KelLayGetName, sizeof text, text);
    QCOMPARE(QString::fromUtf16(text), QString("Sky"));
    undo->OnUndo(p);
    QCOMPARE(int(layer(first, KelLayGetAttr8)), 3);
    // Redo reapplies only the latest undone step, the attribute going back to 9.
    undo->OnRedo(p);
    QCOMPARE(int(layer(first, KelLayGetAttr8)), 9);
    Kel0Release(p);
  }

  void movedLayerGoesBackAndForth() {
    KelPicture* p = pictureOf(dibtest::quadrants(8, 8));
    KelObj* second = namedLayer(dibtest::quadrants(2, 2), 0, 0);
    picture(p, KelPicInsertLayer, 2, second);
    CUndoManager* undo = CUndoManager::Instance();
    undo->Init(p, 20, 1);
    KelObj* moved = asObject(picture(p, KelPicRemoveLayer, 2));
    picture(p, KelPicInsertLayer, 1, moved);
    _UndoParam param{6, 1, 0, 2, 1, {0, 0, 0}};  // moved from 2 to 1
    undo->PushUndo(p, &param, -1);
    // Before the undo, the moved layer must be at index 1.
    QCOMPARE(layerAt(p, 1), second);
    undo->OnUndo(p);
    QCOMPARE(layerAt(p, 2), second);
    undo->OnRedo(p);
    QCOMPARE(layerAt(p, 1), second);
    Kel0Release(p);
  }

  void removalUndoReinsertsTheLayer() {
    KelPicture* p = pictureOf(dibtest::quadrants(8, 8));
    KelObj* second = namedLayer(dibtest::quadrants(2, 2), 0, 0);
    picture(p, KelPicInsertLayer, 2, second);
    CUndoManager* undo = CUndoManager::Instance();
    undo->Init(p, 20, 1);
    // The step is pushed before the removal, naming index 2.
    _UndoParam param{4, 1, 0, 2, 0, {0, 0, 0}};
    undo->PushUndo(p, &param, -1);
    // The test drops the reference that the removal returned. The undo below must still reinsert
    // the same pointer, and the cleanup count checks that nothing leaks or is freed twice.
    Kel0Release(asObject(picture(p, KelPicRemoveLayer, 2)));
    undo->OnUndo(p);
    QCOMPARE(layerAt(p, 2), second);
    undo->OnRedo(p);
    // Redo removes the layer again, leaving the background alone.
    QCOMPARE(layerCount(p), 1);
    Kel0Release(p);
  }

  void canRedoNeedsAWorkingUndoList() {
    KelPicture* p = pictureOf(dibtest::quadrants(8, 8));
    CUndoManager* undo = CUndoManager::Instance();
    undo->Init(p, 20, 1);
    RotateAllLayers(p, 90);
    _UndoParam param{15, 1, 0, 90, 0, {0, 0, 0}};
    undo->PushUndo(p, &param, -1);
    undo->OnUndo(p);
    // After the undo, a redo step exists.
    QCOMPARE(undo->CanRedo(p), 1);
    undo->EnableUndo(p, 0);  // the undo-list query now fails
    // Once undo is disabled for the picture, both queries report 0 even though the redo step is
    // still there.
    QCOMPARE(undo->CanRedo(p), 0);
    QCOMPARE(undo->CanUndo(p), 0);
    Kel0Release(p);
  }

  // A change that finds no step to join used to be built and dropped.
  void pushWithNoStepToJoinStartsOne() {
    KelPicture* p = pictureOf(dibtest::quadrants(8, 8));
    CUndoManager* undo = CUndoManager::Instance();
    undo->Init(p, 20, 1);
    int32_t off = 0;
    // Attribute 500 is 0 before the step is pushed and 1 after, so the undo must restore 0.
    SetPictureAttribute(p, 500, &off, 4);
    // The second field is 0, so this change does not start a step, and there is no step to join on
    // the fresh list.
    _UndoParam param{1, 0, 0, 500, 0, {0, 0, 0}};
    undo->PushUndo(p, &param, -1);
    int32_t on = 1;
    SetPictureAttribute(p, 500, &on, 4);
    QCOMPARE(undo->CanUndo(p), 1);
    QCOMPARE(undo->OnUndo(p), 1);
    int32_t value = -1;
    GetPictureAttribute(p, 500, &value, 4);
    QCOMPARE(value, 0);
    Kel0Release(p);
  }

  void lastUndoFlagOfEachList() {
    KelPicture* p = pictureOf(dibtest::quadrants(8, 8));
    CUndoManager* undo = CUndoManager::Instance();
    undo->Init(p, 20, 1);
    // The third field, 792, is what GetLastUndoFlag reads back.
    _UndoParam param{15, 1, 792, 0, 0, {0, 0, 0}};
    undo->PushUndo(p, &param, -1);
    int flag = 0;
    // The last argument selects the list: 1 reads the undo list, and after OnUndo the same step is
    // read from the other list with 0.
    undo->GetLastUndoFlag(p, &flag, 1);
    QCOMPARE(flag, 792);
    undo->OnUndo(p);
    flag = 0;
    undo->GetLastUndoFlag(p, &flag, 0);
    QCOMPARE(flag, 792);
    Kel0Release(p);
  }

 private:
  // Holds every file the slots write. QTemporaryDir removes it with its contents when the test
  // object is destroyed.
  QTemporaryDir m_dir;
  // The live object count taken in init and checked in cleanup.
  int m_live = 0;
};

// Runs under QCoreApplication with no GUI, which is enough for QImage loading and saving.
QTEST_GUILESS_MAIN(TestPhotoEditEngine)
#include "test_photo_edit_engine.moc"
