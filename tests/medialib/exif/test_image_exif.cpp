// GetImageExif and ClearExifInfo: which properties reach the record, their
// presence bits, and files that cannot carry EXIF data.
#include "exif_fixture.h"

#include "ExifInformation.h"
#include "exif/ImageExif.h"

#include <KelCore.h>

#include "TestPictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using testsupport::w;

// Bits 0 to 31 come from PresenceLow and bits 32 to 63 from PresenceHigh, shifted by the bit's
// place within its word. For example, bit 58 is bit 26 of PresenceHigh.
bool hasBit(const _EXIF_INFORMATION& record, int bit) {
  const DWORD word = bit < 32 ? record.PresenceLow : record.PresenceHigh;
  return (word >> (bit % 32)) & 1u;
}

}  // namespace

class TestImageExif : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    Kel0InitCore();
    QVERIFY(m_dir.isValid());
  }

  void flashBitFollowsTheValue_data() {
    QTest::addColumn<int>("flash");
    QTest::addColumn<bool>("present");
    QTest::newRow("flash 0 reads as absent") << 0 << false;
    QTest::newRow("flash 1") << 1 << true;
  }
  // A stored flash value of 0 leaves presence bit 16 clear, while 1 sets it; the Flash field holds
  // the written number in both cases. The Make tag gives the file EXIF data besides the flash tag,
  // and its presence shows as bit 2.
  void flashBitFollowsTheValue() {
    QFETCH(int, flash);
    QFETCH(bool, present);
    const QString path = m_dir.filePath(QString("flash%1.jpg").arg(flash));
    QVERIFY(exiffixture::photo(path, [&](Exiv2::ExifData& exif) {
      exif["Exif.Image.Make"] = "Maker";
      exif["Exif.Photo.Flash"] = uint16_t(flash);
    }));
    _EXIF_INFORMATION record;
    // The record is zeroed first, so any field the file does not supply reads back as 0.
    // GetImageExif itself writes only what it finds.
    ClearExifInfo(&record);
    QCOMPARE(GetImageExif(w(path), &record), 1);
    QCOMPARE(hasBit(record, 16), present);
    QCOMPARE(int(record.Flash), flash);
    QVERIFY(hasBit(record, 2));
    QVERIFY(!hasBit(record, 0));
  }

  // Writes one tag of each value form the reader handles: unsigned and signed rationals, a short,
  // an ASCII date, a comment with a charset prefix, a one-letter GPS reference, a three-part
  // rational array and an undefined byte. Each one is then checked in the record.
  void fieldsOfEveryForm() {
    const QString path = m_dir.filePath("forms.jpg");
    QVERIFY(exiffixture::photo(path, [](Exiv2::ExifData& exif) {
      exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
      exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-2, 3);
      exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
      exif["Exif.Photo.DateTimeOriginal"] = "2026:03:05 07:04:09";
      // The charset prefix is metadata for exiv2; the record receives only the comment text after
      // it.
      Exiv2::CommentValue comment("charset=Ascii beach day");
      exif["Exif.Photo.UserComment"].setValue(&comment);
      exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
      Exiv2::URationalValue latitude;
      // The three rationals are degrees, minutes and seconds. Seconds are checked as numerator
      // 740, so the fraction reaches the record unreduced.
      latitude.read("47/1 36/1 740/100");
      exif["Exif.GPSInfo.GPSLatitude"].setValue(&latitude);
      Exiv2::DataValue scene(Exiv2::undefined);
      scene.read("1");
      exif["Exif.Photo.SceneType"].setValue(&scene);
      exif["Exif.Image.Orientation"] = uint16_t(6);
    }));
    _EXIF_INFORMATION record;
    ClearExifInfo(&record);
    QCOMPARE(GetImageExif(w(path), &record), 1);
    QCOMPARE(record.ExposureTime.numerator, 1);
    QCOMPARE(record.ExposureTime.denominator, 125);
    QCOMPARE(record.ExposureBiasValue.numerator, -2);
    QCOMPARE(int(record.ISOSpeedRatings), 400);
    QCOMPARE(QString::fromUtf16(record.DateTimeOriginal), QString("2026:03:05 07:04:09"));
    QCOMPARE(QString::fromUtf16(record.UserComment), QString("beach day"));
    QVERIFY(hasBit(record, 58));
    QCOMPARE(QString::fromUtf16(record.GPSLatitudeRef), QString("S"));
    // The reference is a single character followed by a terminating zero.
    QCOMPARE(record.GPSLatitudeRef[1], char16_t(0));
    QCOMPARE(record.GPSLatitude[2].numerator, 740);
    QCOMPARE(int(record.SceneType), 1);
    QVERIFY(hasBit(record, 43));
    QCOMPARE(int(record.Orientation), 0);  // never filled from a file
  }

  // A RelatedSoundFile tag naming a file beside the photo sets HasAudio to 1. The temporary folder
  // must hold the same kel-sound-* entries after the call as before it, so entries left over from
  // earlier runs cannot fail the test.
  void companionSoundIsDeletedAndFlagged() {
    const QString path = m_dir.filePath("sound.jpg");
    QVERIFY(exiffixture::photo(path, [](Exiv2::ExifData& exif) {
      exif["Exif.Image.Make"] = "Maker";
      exif["Exif.Photo.RelatedSoundFile"] = "SOUND001.WAV";
    }));
    QFile sound(m_dir.filePath("SOUND001.WAV"));
    QVERIFY(sound.open(QIODevice::WriteOnly));
    // Four bytes are enough here for HasAudio to be set.
    sound.write("RIFF");
    sound.close();
    const QStringList before = QDir::temp().entryList({"kel-sound-*"});
    _EXIF_INFORMATION record;
    ClearExifInfo(&record);
    QCOMPARE(GetImageExif(w(path), &record), 1);
    QCOMPARE(record.HasAudio, 1);
    QCOMPARE(QDir::temp().entryList({"kel-sound-*"}), before);  // the extracted copy is gone
    QVERIFY(QFile::exists(m_dir.filePath("SOUND001.WAV")));     // the photo's own sound stays
  }

  void filesWithoutExifLeaveTheRecordAlone_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("result");
    QTest::newRow("jpeg without exif") << "plain.jpg" << QByteArray("JPEG") << 0;
    QTest::newRow("bmp") << "plain.bmp" << QByteArray("BMP") << 0;
    QTest::newRow("png qualifies") << "plain.png" << QByteArray("PNG") << 1;
  }
  // The record is filled with 0xAB, so any write shows up in the memcmp. A JPEG without EXIF and a
  // BMP return 0, while a PNG returns 1 yet still leaves every byte untouched.
  void filesWithoutExifLeaveTheRecordAlone() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(int, result);
    const QString path = m_dir.filePath(name);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path, format.constData()));
    _EXIF_INFORMATION record;
    memset(&record, 0xAB, sizeof record);
    const _EXIF_INFORMATION untouched = record;
    QCOMPARE(GetImageExif(w(path), &record), result);
    QVERIFY(memcmp(&record, &untouched, sizeof record) == 0);
  }

  void unusablePathsGiveZero_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString("");
    QTest::newRow("missing") << m_dir.filePath("missing.jpg");
    QTest::newRow("too long") << m_dir.filePath(QString(280, 'x') + ".jpg");
  }
  // An empty, missing or over-long path returns 0, and so does a null path. The cleared presence
  // words must remain zero after both calls.
  void unusablePathsGiveZero() {
    QFETCH(QString, path);
    _EXIF_INFORMATION record;
    ClearExifInfo(&record);
    QCOMPARE(GetImageExif(w(path), &record), 0);
    QCOMPARE(GetImageExif(nullptr, &record), 0);
    QCOMPARE(record.PresenceLow | record.PresenceHigh, DWORD(0));
  }

  // Filling with 0x5A first proves that every byte is zeroed, padding included. The call with a
  // null record must return without touching memory.
  void clearZeroesAndIgnoresNull() {
    _EXIF_INFORMATION record;
    memset(&record, 0x5A, sizeof record);
    ClearExifInfo(&record);
    const QByteArray zeros(sizeof record, '\0');
    QVERIFY(memcmp(&record, zeros.constData(), sizeof record) == 0);
    ClearExifInfo(nullptr);
  }

 private:
  // Removed together with the test object. Each test uses its own file names inside it, so rows do
  // not collide.
  QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestImageExif)
#include "test_image_exif.moc"
