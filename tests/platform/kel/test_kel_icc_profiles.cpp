// Photos whose ICC colour profile or XMP packet is odd: the profile or the
// packet may be lost, the EXIF data never is, neither when the photo is
// read nor when an edited copy is saved; and a profile in very many chunks
// or a very large packet is read in bounded time.
#include "bounded_run.h"
#include "hostile_pictures.h"
#include "kel_test_util.h"
#include "photo_tools.h"

#include "KelExif.h"
#include "edit/PhotoEditEngine.h"
#include "imaging/RoruriDuzade.h"
#include "win32/wstring.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace {

constexpr int kLoadCpuSeconds = boundedrun::kSanitized ? 30 : 10;
constexpr long kLoadAddressSpaceMb = 2048;

typedef QByteArrayList Chunks;  // APP2 payloads

// An RGB profile of size bytes whose size field says declared; the bytes
// after its header differ from place to place, so chunks joined in the
// wrong order give another profile.
QByteArray rgbProfile(int size, quint32 declared) {
  QByteArray profile(size, '\0');
  qToBigEndian(declared, profile.data());
  profile.replace(12, 4, "mntr");
  profile.replace(16, 4, "RGB ");
  profile.replace(20, 4, "XYZ ");
  profile.replace(36, 4, "acsp");
  for (int i = 132; i < size; ++i) profile[i] = char(i * 7 + i / 256);
  return profile;
}

QByteArray iccChunk(int number, int total, const QByteArray& part) {
  return QByteArray("ICC_PROFILE", 12) + char(number) + char(total) + part;
}

// An APP2 payload that starts as a chunk does, but with a space where the
// NUL that ends the identifier belongs.
QByteArray unterminatedChunk(int number, int total, const QByteArray& part) {
  return QByteArray("ICC_PROFILE ") + char(number) + char(total) + part;
}

// profile cut into count chunks, numbered in order.
Chunks inChunks(const QByteArray& profile, int count) {
  Chunks chunks;
  const int step = (profile.size() + count - 1) / count;
  for (int i = 0; i < count; ++i) chunks << iccChunk(i + 1, count, profile.mid(i * step, step));
  return chunks;
}

// jpeg with APP2 segments of the payloads after its APPn segments.
QByteArray withApp2(const QByteArray& jpeg, const Chunks& payloads) {
  int at = 2;
  while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF && (uchar(jpeg[at + 1]) & 0xF0) == 0xE0)
    at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
  QByteArray segments;
  for (const QByteArray& payload : payloads) {
    const int length = payload.size() + 2;
    segments += QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + payload;
  }
  return jpeg.left(at) + segments + jpeg.mid(at);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// png with an uncompressed iTXt chunk of text under keyword before its end.
QByteArray withTextChunk(const QByteArray& png, const QByteArray& keyword, const QByteArray& text) {
  const QByteArray body = keyword + QByteArray(5, '\0') + text;  // no language, no translation
  return png.left(png.size() - 12) + hostile::pngChunk("iTXt", body) + png.right(12);
}

KelLoadBlock loadBlock(int mode) {
  KelLoadBlock block{};
  block.size = 68;
  block.flags = mode == KelLoadProperties ? 0x00FFFFFF : 512;
  block.one = mode == KelLoadProperties ? 0 : 1;
  block.mode = mode;
  return block;
}

QString textOf(const QByteArray& wide) {
  return QString::fromUtf16(reinterpret_cast<const ushort*>(wide.constData()))
      .left(wide.size() / 2);
}

QString makeOf(KelObj* picture) {
  WCHAR make[260] = {};
  KelPropertyBlock block{KelExifMake, make, sizeof make};
  Kel0Call(picture, KelIfPicture, KelPicGetExif, &block);
  return win32::toQString(make);
}

// Loads path for its properties and whole, in a bounded child; the child
// ends with 0 when both loads read the make "Zelo".
boundedrun::Outcome loadTwiceBounded(const QString& path) {
  return boundedrun::run(
      [&] {
        bool read = true;
        for (int mode : {int(KelLoadProperties), int(KelLoadWhole)}) {
          KelObj* picture = Kel0CreateObj(KelTagPicture);
          const KelLoadBlock block = loadBlock(mode);
          read = read && Kel0Call(picture, KelIfPicture, KelPicLoad, &block, kt::w(path)) == 0 &&
                 makeOf(picture) == "Zelo";
          Kel0Release(picture);
        }
        return read;
      },
      kLoadCpuSeconds, kLoadAddressSpaceMb);
}

template <typename T>
T valueOf(const QByteArray& bytes) {
  T value{};
  if (bytes.size() >= int(sizeof value)) std::memcpy(&value, bytes.constData(), sizeof value);
  return value;
}

const QRegularExpression kXmpLeftOut("XMP packet of .* is left out: ");
const QRegularExpression kProfileLeftOut("colour profile of .* is left out: ");

}  // namespace

class TestKelIccProfiles : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    Kel0InitCore();
    QVERIFY(m_dir.isValid());
    // A camera photo turned a quarter by its orientation, with a position
    // and an XMP title.
    const QString photo = m_dir.filePath("camera.jpg");
    QVERIFY(phototools::run("convert", {"-size", "64x48", "gradient:red-blue", photo}));
    QVERIFY(
        phototools::run("exiftool", {"-q", "-overwrite_original", "-Make=Zelo", "-Orientation#=6",
                                     "-GPSLatitude=48.5", "-GPSLatitudeRef=N", "-GPSLongitude=9.25",
                                     "-GPSLongitudeRef=E", "-XMP-dc:Title=Harbour", photo}));
    QFile file(photo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_photo = file.readAll();
  }
  void cleanupTestCase() { Kel0UninitCore(); }
  void init() { m_live = Kel0LiveObjects(); }
  void cleanup() { QCOMPARE(Kel0LiveObjects(), m_live); }

  void exifIsReadBesideTheProfile_data() { profileCases(); }
  void exifIsReadBesideTheProfile() {
    QFETCH(Chunks, chunks);
    QFETCH(bool, leftOut);
    const QString path = m_dir.filePath("read.jpg");
    writeBytes(path, withApp2(m_photo, chunks));
    for (int mode : {int(KelLoadProperties), int(KelLoadWhole)}) {
      if (leftOut) QTest::ignoreMessage(QtWarningMsg, kProfileLeftOut);
      KelObj* picture = Kel0CreateObj(KelTagPicture);
      const KelLoadBlock block = loadBlock(mode);
      QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicLoad, &block, kt::w(path)), intptr_t(0));
      QCOMPARE(makeOf(picture), QString("Zelo"));
      uint16_t orientation = 0;
      KelPropertyBlock orientationBlock{KelExifOrientation, &orientation, 2};
      Kel0Call(picture, KelIfPicture, KelPicGetExif, &orientationBlock);
      QCOMPARE(orientation, uint16_t(6));
      _KELDIV latitude[3] = {};
      KelPropertyBlock latitudeBlock{KelExifGPSLatitude, latitude, sizeof latitude};
      QVERIFY(Kel0Call(picture, KelIfPicture, KelPicGetExif, &latitudeBlock));
      QCOMPARE(latitude[0].numerator / qMax(latitude[0].denominator, 1), 48);
      Kel0Release(picture);
    }
  }

  // Through the edit tools' road: opened upright, saved as a copy.
  void editedCopyKeepsExifAndXmp_data() { profileCases(); }
  void editedCopyKeepsExifAndXmp() {
    QFETCH(Chunks, chunks);
    QFETCH(QByteArray, kept);
    QFETCH(bool, leftOut);
    const QString original = m_dir.filePath("edit.jpg");
    const QByteArray bytes = withApp2(m_photo, chunks);
    writeBytes(original, bytes);
    if (leftOut) QTest::ignoreMessage(QtWarningMsg, kProfileLeftOut);
    RoruriDuzade reader;
    KelPicture* p = reader.ReadPicture(kt::w(original), true);
    QVERIFY(p);
    const QString copy = m_dir.filePath("edit-copy.jpg");
    QFile::remove(copy);
    QCOMPARE(SavePictureFile(p, kt::w(copy)), 1);
    Kel0Release(p);

    QCOMPARE(QImageReader(copy).size(), QSize(48, 64));  // set upright before the edit
    auto image = Exiv2::ImageFactory::open(copy.toStdString());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    QCOMPARE(QString::fromStdString(exif["Exif.Image.Make"].toString()), QString("Zelo"));
    QCOMPARE(exif["Exif.Image.Orientation"].toLong(), 0L);  // the edit writes it anew
    QCOMPARE(exif["Exif.Photo.PixelYDimension"].toLong(), 64L);
    QCOMPARE(exif["Exif.GPSInfo.GPSLatitude"].toRational(0), Exiv2::Rational(48, 1));
    QCOMPARE(QString::fromStdString(exif["Exif.GPSInfo.GPSLongitudeRef"].toString()), QString("E"));
    QCOMPARE(QString::fromStdString(image->xmpData()["Xmp.dc.title"].toString()),
             QString("lang=\"x-default\" Harbour"));
    const Exiv2::DataBuf* icc = image->iccProfileDefined() ? image->iccProfile() : nullptr;
    QCOMPARE(icc ? QByteArray(reinterpret_cast<const char*>(icc->pData_), int(icc->size_))
                 : QByteArray(),
             kept);
    QFile written(original);  // the original is never touched
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() == bytes);
  }

  // A profile in far more chunks than their one-byte numbers can count
  // is left out, with a warning; the load stays within a CPU time that
  // joining the chunks one by one (a copy of the whole profile per chunk)
  // took several times over for the larger profile, and the EXIF data is
  // still read and kept through an edit. Each segment costs the same: a
  // reader that walks a list of the segments kept so far for each one it
  // adds spent over 10 s on the 150,000 small chunks, which now take under
  // a second (and 30,000 chunks of 400 bytes about half a second, which a
  // machine at load 40, stretching CPU time 2.5 times, keeps far below
  // the limit).
  // Chunks without the identifier's terminator are none, but exiv2 joins
  // them all the same, copying the whole profile once per chunk: they are
  // left out as quietly as fast.
  void manyProfileChunksAreLeftOutWithinBounds_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("bytesEach");
    QTest::addColumn<bool>("terminated");
    QTest::newRow("10,000 chunks of 100 bytes") << 10000 << 100 << true;
    QTest::newRow("30,000 chunks of 400 bytes") << 30000 << 400 << true;
    QTest::newRow("150,000 chunks of 40 bytes") << 150000 << 40 << true;
    QTest::newRow("10,000 chunks without terminator") << 10000 << 2000 << false;
  }
  void manyProfileChunksAreLeftOutWithinBounds() {
    QFETCH(int, count);
    QFETCH(int, bytesEach);
    QFETCH(bool, terminated);
    const QByteArray profile = rgbProfile(count * bytesEach, quint32(count * bytesEach));
    const auto chunk = terminated ? iccChunk : unterminatedChunk;
    Chunks chunks;
    for (int i = 0; i < count; ++i)  // numbered round and round, of a count the byte cannot hold
      chunks << chunk(i % 255 + 1, 0, profile.mid(i * bytesEach, bytesEach));
    const QString path = m_dir.filePath("many-chunks.jpg");
    writeBytes(path, withApp2(m_photo, chunks));
    const boundedrun::Outcome outcome = loadTwiceBounded(path);
    QVERIFY2(outcome.finished && outcome.exitCode == 0, boundedrun::ending(outcome).c_str());
    qInfo("both loads took %.0f ms of CPU time", outcome.cpuMs);

    if (terminated) QTest::ignoreMessage(QtWarningMsg, kProfileLeftOut);
    RoruriDuzade reader;
    KelPicture* p = reader.ReadPicture(kt::w(path), true);
    QVERIFY(p);
    const QString copy = m_dir.filePath("many-chunks-copy.jpg");
    QFile::remove(copy);
    QCOMPARE(SavePictureFile(p, kt::w(copy)), 1);
    Kel0Release(p);
    auto image = Exiv2::ImageFactory::open(copy.toStdString());
    image->readMetadata();
    QCOMPARE(QString::fromStdString(image->exifData()["Exif.Image.Make"].toString()),
             QString("Zelo"));
    QVERIFY(!image->iccProfileDefined());
  }

  // A profile, then over 64 MB of large segments of kinds exiv2 passes
  // over, then the photo's own segments: the EXIF data and XMP packet
  // behind them are read all the same.
  void exifBehindLargeSegmentsIsRead_data() {
    QTest::addColumn<int>("marker");
    QTest::addColumn<QByteArray>("payloadStart");
    QTest::newRow("APP15 segments") << 0xEF << QByteArray("filler");
    QTest::newRow("APP1 segments of no known kind") << 0xE1 << QByteArray("filler");
  }
  void exifBehindLargeSegmentsIsRead() {
    QFETCH(int, marker);
    QFETCH(QByteArray, payloadStart);
    QByteArray segment = QByteArray("\xFF", 1) + char(marker) + "\xFF\xFF" + payloadStart;
    segment.append(0xFFFF + 2 - segment.size(), 'f');
    const QByteArray profile = rgbProfile(564, 564);
    QByteArray header = withApp2(m_photo.left(2), inChunks(profile, 1));
    const int count = 2100;  // 131 MB
    header.reserve(header.size() + count * segment.size());
    for (int i = 0; i < count; ++i) header += segment;
    const QString path = m_dir.filePath("large-segments.jpg");
    writeBytes(path, header + m_photo.mid(2));
    header.clear();

    KelObj* picture = Kel0CreateObj(KelTagPicture);
    const KelLoadBlock block = loadBlock(KelLoadProperties);
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicLoad, &block, kt::w(path)), intptr_t(0));
    QCOMPARE(makeOf(picture), QString("Zelo"));
    Kel0Release(picture);
    KelExifContents exif;
    QVERIFY(kelReadExif(QByteArray(), path, &exif));
    QCOMPARE(valueOf<uint16_t>(exif.properties.value(KelExifOrientation)), uint16_t(6));
    QVERIFY(exif.xmpPacket.contains("Harbour"));
    QCOMPARE(exif.iccProfile, profile);
    QFile::remove(path);
  }

  // A photo whose XMP packet is far larger than any camera or editor
  // writes: the packet is left out with a warning, the EXIF data is read
  // on both loading paths, and the loads stay far below what parsing the
  // packet took (over 300 MB for 10 MB, seconds of CPU time). A packet of
  // ordinary size is kept. A PNG's packet is left out as well under any
  // keyword that exiv2 takes for the packet's (one that starts as it).
  void largeXmpPacketIsLeftOut_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("packetKb");
    QTest::addColumn<bool>("leftOut");
    QTest::addColumn<QByteArray>("pngKeyword");  // the packet's text chunk, made here
    for (const char* format : {"tif", "png", "webp"}) {
      QTest::addRow("%s, 10 MB packet", format) << format << 10 * 1024 << true << QByteArray();
      QTest::addRow("%s, 200 kB packet", format) << format << 200 << false << QByteArray();
    }
    QTest::newRow("png, 10 MB packet under a longer keyword")
        << "png" << 10 * 1024 << true << QByteArray("XML:com.adobe.xmp2");
  }
  void largeXmpPacketIsLeftOut() {
    QFETCH(QString, format);
    QFETCH(int, packetKb);
    QFETCH(bool, leftOut);
    QFETCH(QByteArray, pngKeyword);
    const QString path = m_dir.filePath("xmp." + format);
    const QString xmp = m_dir.filePath("xmp.xmp");
    QFile::remove(path);
    writeBytes(xmp, hostile::xmpPacket(packetKb * 1024));
    QVERIFY(phototools::run("convert", {"-size", "64x48", "gradient:red-blue", path}));
    QStringList tags = {"-q", "-overwrite_original", "-Make=Zelo", "-Orientation#=6"};
    if (pngKeyword.isEmpty()) tags << "-XMP<=" + xmp;
    QVERIFY(phototools::run("exiftool", tags << path));
    if (!pngKeyword.isEmpty())
      writeBytes(path,
                 withTextChunk(readBytes(path), pngKeyword, hostile::xmpPacket(packetKb * 1024)));
    const boundedrun::Outcome outcome = loadTwiceBounded(path);
    QVERIFY2(outcome.finished && outcome.exitCode == 0, boundedrun::ending(outcome).c_str());
    QVERIFY2(outcome.peakGrowthKb >= 0 && outcome.peakGrowthKb < 150 * 1024,
             qPrintable(QString("peak grew by %1 kB").arg(outcome.peakGrowthKb)));
    qInfo("both loads took %.0f ms of CPU time, memory grew by %ld kB", outcome.cpuMs,
          outcome.peakGrowthKb);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    for (const QByteArray& bytes : {QByteArray(), file.readAll()}) {
      if (leftOut) QTest::ignoreMessage(QtWarningMsg, kXmpLeftOut);
      KelExifContents exif;
      QVERIFY(kelReadExif(bytes, path, &exif));
      QCOMPARE(textOf(exif.properties.value(KelExifMake)), QString("Zelo"));
      QCOMPARE(valueOf<uint16_t>(exif.properties.value(KelExifOrientation)), uint16_t(6));
      QCOMPARE(exif.xmpPacket.contains("Harbour"), !leftOut);
      QVERIFY(exif.original);
      const auto packetField = exif.original->findKey(Exiv2::ExifKey("Exif.Image.XMLPacket"));
      if (leftOut) QVERIFY(packetField == exif.original->end());  // no emptied field is kept
    }
  }

  // XMP packets of one file, each of an ordinary size, that together are
  // far more than one: 200 fields of a TIFF's directory naming one packet
  // of a megabyte (exiv2 parsed it 200 times: 40 s of CPU time and 465 MB
  // for one load), three packets of a WebP. They share the budget of one
  // packet: one is read (a TIFF's last field, whose packet exiv2 keeps; a
  // WebP's first chunk), the others are left out with a warning.
  void xmpPacketsShareOneBudget_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("tiff, 200 fields of one packet") << hostile::sample("tiff-xmp-fields");
    const QByteArray canvas = QByteArray("\x04\0\0\0", 4) + hostile::le24(63) + hostile::le24(63);
    QByteArray chunks = hostile::riffChunk("VP8X", canvas) + hostile::losslessFrame(64, 64);
    for (int i = 0; i < 3; ++i)
      chunks += hostile::riffChunk(
          "XMP ", hostile::xmpPacket(600 * 1000).replace("Harbour", i ? "Quay" : "Harbour"));
    QTest::newRow("webp, 3 packets") << hostile::webpFile(chunks);
  }
  void xmpPacketsShareOneBudget() {
    QFETCH(QByteArray, file);
    const QString path = m_dir.filePath("xmp-packets");
    writeBytes(path, file);
    const boundedrun::Outcome outcome = boundedrun::run(
        [&] {
          bool read = true;
          for (int mode : {int(KelLoadProperties), int(KelLoadWhole)}) {
            KelObj* picture = Kel0CreateObj(KelTagPicture);
            const KelLoadBlock block = loadBlock(mode);
            read = read && Kel0Call(picture, KelIfPicture, KelPicLoad, &block, kt::w(path)) == 0;
            Kel0Release(picture);
          }
          return read;
        },
        kLoadCpuSeconds, kLoadAddressSpaceMb);
    qInfo("both loads took %.0f ms of CPU time, memory grew by %ld kB", outcome.cpuMs,
          outcome.peakGrowthKb);
    QVERIFY2(outcome.finished && outcome.exitCode == 0, boundedrun::ending(outcome).c_str());
    QVERIFY2(outcome.peakGrowthKb >= 0 && outcome.peakGrowthKb < 150 * 1024,
             qPrintable(QString("peak grew by %1 kB").arg(outcome.peakGrowthKb)));

    for (const QByteArray& bytes : {QByteArray(), file}) {
      QTest::ignoreMessage(QtWarningMsg, kXmpLeftOut);
      KelExifContents exif;
      QVERIFY(kelReadExif(bytes, path, &exif));
      QVERIFY(exif.xmpPacket.contains("Harbour"));
      if (!exif.original) continue;  // the WebP has no EXIF data
      int packetFields = 0;
      for (const Exiv2::Exifdatum& datum : *exif.original)
        packetFields += datum.key() == "Exif.Image.XMLPacket";
      QCOMPARE(packetFields, 1);  // the emptied fields are not kept
    }
  }

  // The photo with a profile in three chunks, cut at every place of its
  // header: no read goes outside the bytes, and a cut after the first
  // chunk costs at most the profile, never the EXIF data or the XMP packet
  // ahead of the chunks.
  void cutHeadersStillGiveTheirExif() {
    const QByteArray profile = rgbProfile(564, 564);
    const Chunks chunks = inChunks(profile, 3);
    const QByteArray whole = withApp2(m_photo, chunks);
    const int firstChunkEnd = whole.indexOf("ICC_PROFILE") + chunks[0].size();
    const int chunksEnd = whole.indexOf(chunks[2]) + chunks[2].size();
    const int scanAt = whole.indexOf(QByteArray("\xFF\xDA", 2));
    QVERIFY(firstChunkEnd > 0 && scanAt > chunksEnd);
    for (int cut = 2; cut <= scanAt; ++cut) {
      KelExifContents exif;
      if (cut >= firstChunkEnd && cut < chunksEnd)
        QTest::ignoreMessage(QtWarningMsg, kProfileLeftOut);
      kelReadExif(whole.left(cut), QStringLiteral("cut.jpg"), &exif);
      if (cut < firstChunkEnd) continue;
      const QString at = QString::number(cut);
      QVERIFY2(textOf(exif.properties.value(KelExifMake)) == "Zelo", qPrintable(at));
      QVERIFY2(exif.xmpPacket.contains("Harbour"), qPrintable(at));
      QVERIFY2(exif.iccProfile == (cut >= chunksEnd ? profile : QByteArray()), qPrintable(at));
    }
  }

 private:
  // Rows: the APP2 payloads put into the photo, the profile that is to
  // be kept (empty for none) and whether the profile is left out as unfit.
  void profileCases() {
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<bool>("leftOut");
    const QByteArray profile = rgbProfile(564, 564);
    const Chunks three = inChunks(profile, 3);
    QTest::newRow("size field says 4096 for 564 bytes")
        << Chunks{iccChunk(1, 1, rgbProfile(564, 4096))} << QByteArray() << true;
    QTest::newRow("size field says less than a header")
        << Chunks{iccChunk(1, 1, rgbProfile(564, 20))} << QByteArray() << true;
    QTest::newRow("two chunks numbered alike")
        << Chunks{three[0], iccChunk(1, 3, profile.mid(188)), three[2]} << QByteArray() << true;
    QTest::newRow("a chunk missing") << Chunks{three[0], three[2]} << QByteArray() << true;
    QTest::newRow("chunk counts disagree")
        << Chunks{three[0], three[1], iccChunk(3, 4, profile.mid(376))} << QByteArray() << true;
    QTest::newRow("a chunk without its numbers")
        << Chunks{QByteArray("ICC_PROFILE", 12) + char(1)} << QByteArray() << true;
    QTest::newRow("one chunk") << inChunks(profile, 1) << profile << false;
    QTest::newRow("three chunks") << three << profile << false;
    QTest::newRow("three chunks out of order")
        << Chunks{three[1], three[0], three[2]} << profile << false;
    QTest::newRow("padded after its end")
        << Chunks{iccChunk(1, 1, profile + QByteArray(36, '\0'))} << profile << false;
    QTest::newRow("no terminator, size field says 4096 for 564 bytes")
        << Chunks{unterminatedChunk(1, 1, rgbProfile(564, 4096))} << QByteArray() << false;
    QTest::newRow("no terminator, beside a sound profile")
        << Chunks{three[0], unterminatedChunk(1, 1, rgbProfile(564, 4096)), three[1], three[2]}
        << profile << false;
    QTest::newRow("a grey profile is not kept")
        << Chunks{iccChunk(1, 1, QByteArray(rgbProfile(564, 564)).replace(16, 4, "GRAY"))}
        << QByteArray() << false;
  }

  QTemporaryDir m_dir;
  QByteArray m_photo;
  int m_live = 0;
};

QTEST_MAIN(TestKelIccProfiles)
#include "test_kel_icc_profiles.moc"
