// EXIF display texts: value rules, labels from the English string file,
// dates in the user's locale, re-imports, sound files, and the shared
// table outliving a reader.
#include "exif_fixture.h"

#include "ExifInformation.h"
#include "exif/ExifDisplayFormat.h"
#include "exif/ExifPropertyReader.h"
#include "exif/ExifRecordFields.h"
#include "exif/ImageExif.h"

#include <KelCore.h>

#include "TestPictures.h"
#include <win32/locale.h>
#include <win32/module.h>

#include <QDate>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <numeric>

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

using testsupport::w;

// A null pointer becomes a null QString, so a property with no value compares equal to QString().
QString text(const WCHAR* s) { return s ? QString::fromUtf16(s) : QString(); }

// Writes the rational at the offset looked up for this id and sets the field's bit in the record.
void setRational(_EXIF_INFORMATION* record, int id, _KELDIV value) {
  const ExifRecordField* field = FindExifRecordField(id);
  memcpy(ExifRecordFieldAddress(record, *field), &value, sizeof value);
  ExifRecordSetBit(record, field->bit);
}

// The display text of a record holding only the rational value of id.
// numerator / denominator in lowest terms with a positive denominator.
QPair<qint64, qint64> reduced(qint64 numerator, qint64 denominator) {
  // Moves the sign onto the numerator, so 2/-4 becomes -2/4 and then -1/2. std::gcd(0, d) is d, so
  // 0/5 becomes 0/1. Callers skip zero denominators before calling this, which keeps 0/0 out.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  const qint64 divisor = std::gcd(numerator, denominator);
  return {numerator / divisor, denominator / divisor};
}

// Builds a cleared record holding only this one rational and imports it. "not imported" marks a
// failed import, so it cannot be mistaken for an empty or null text.
QString rationalText(int id, _KELDIV value) {
  _EXIF_INFORMATION record;
  ClearExifInfo(&record);
  setRational(&record, id, value);
  CExifPropertyReader reader;
  if (reader.ImportExifInfo(&record) != 1) return QStringLiteral("not imported");
  return text(reader.GetPropValueByID(id));
}

// A byte field keeps the low 8 bits and any other field a 16-bit value. For example, 65535 is
// stored as int16_t -1, with the same bits 0xFFFF.
void setNumber(_EXIF_INFORMATION* record, int id, int value) {
  const ExifRecordField* field = FindExifRecordField(id);
  if (field->kind == ExifFieldKind::Byte)
    *static_cast<uint8_t*>(ExifRecordFieldAddress(record, *field)) = uint8_t(value);
  else
    *static_cast<int16_t*>(ExifRecordFieldAddress(record, *field)) = int16_t(value);
  ExifRecordSetBit(record, field->bit);
}

// Copies size()*2 bytes of UTF-16 and writes no terminating zero.
void setText(_EXIF_INFORMATION* record, int id, const QString& value) {
  const ExifRecordField* field = FindExifRecordField(id);
  memcpy(ExifRecordFieldAddress(record, *field), value.utf16(), value.size() * 2);
  ExifRecordSetBit(record, field->bit);
}

}  // namespace

// Drives CExifPropertyReader either with hand-built _EXIF_INFORMATION records or with JPEG files
// whose tags exiv2 wrote, then checks value and label texts.
class TestExifPropertyReader : public QObject {
  Q_OBJECT

 private slots:
  // The program path override decides where the string file is looked up, and the en-US language
  // makes the labels match the English texts expected below.
  void initTestCase() {
    Kel0InitCore();
    // The string file is looked up beside the running program.
    win32::setProgramPathOverride(qEnvironmentVariable("ZELO_BIN_DIR") + "/ZeloCamera");
    win32::setPreferredUILanguagesOverride({"en-US"});
    QVERIFY(m_dir.isValid());
  }
  // Clears both overrides so later tests in the process see the defaults.
  void cleanupTestCase() {
    win32::setProgramPathOverride(QString());
    win32::setPreferredUILanguagesOverride({});
  }

  // Each row gives an id, a numerator/denominator pair and the expected text. A null QString means
  // the property has no value.
  void rationalRules_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exposure 1/125") << 11501 << 1 << 125 << "1/125 sec.";
    QTest::newRow("exposure 1/2") << 11501 << 1 << 2 << "0.5 sec.";
    QTest::newRow("exposure 10/1") << 11501 << 10 << 1 << "10 sec.";
    QTest::newRow("exposure 90/1") << 11501 << 90 << 1 << "90.0 sec.";
    QTest::newRow("exposure 0/1 none") << 11501 << 0 << 1 << QString();
    QTest::newRow("f 28/10") << 11502 << 28 << 10 << "F/2.8";
    QTest::newRow("f 4/1") << 11502 << 4 << 1 << "F/4";
    QTest::newRow("f 56/20") << 11502 << 56 << 20 << "F/2.80";
    QTest::newRow("f x/0 none") << 11502 << 28 << 0 << QString();
    QTest::newRow("bias 0/1") << 11515 << 0 << 1 << "0";
    QTest::newRow("bias 1/3") << 11515 << 1 << 3 << "+0.3";
    QTest::newRow("bias -2/3") << 11515 << -2 << 3 << "-0.7";
    QTest::newRow("bias 2/2") << 11515 << 2 << 2 << "+1";
    QTest::newRow("altitude 1500/1") << 11707 << 1500 << 1 << "1.500 km";
    QTest::newRow("altitude 999/2") << 11707 << 999 << 2 << "499 m";
    QTest::newRow("aperture 35/10") << 11513 << 35 << 10 << "3.5";
    QTest::newRow("aperture 7/3") << 11513 << 7 << 3 << "2.33";
    QTest::newRow("aperture 6/2") << 11513 << 6 << 2 << "3";
    QTest::newRow("aperture 5/0") << 11513 << 5 << 0 << "5";
    QTest::newRow("focal length") << 11521 << 53 << 10 << "5.3 mm";
    QTest::newRow("shutter 7/1") << 11512 << 7 << 1 << "1/128 sec.";
    QTest::newRow("shutter -1/1") << 11512 << -1 << 1 << "2.00 sec.";
  }
  // Besides the value text, every property imported here must also have a nonempty label.
  void rationalRules() {
    QFETCH(int, id);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(QString, expected);
    _EXIF_INFORMATION record;
    ClearExifInfo(&record);
    setRational(&record, id, {numerator, denominator});
    CExifPropertyReader reader;
    QCOMPARE(reader.ImportExifInfo(&record), 1);
    QCOMPARE(text(reader.GetPropValueByID(id)), expected);
    QVERIFY(!text(reader.GetPropNameByID(id)).isEmpty());
  }

  // A crafted photo may carry any 32-bit numerator and denominator; an
  // unsigned 0x80000000 / 0xFFFFFFFF reads as INT_MIN / -1, whose 32-bit
  // quotient traps. Every rational property formats every pair without
  // trapping; a few texts are pinned.
  void extremeRationals_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("f INT_MIN/-1") << 11502 << INT_MIN << -1 << "F/2147483648";
    // int(UINT32_MAX) has the same bits as -1, so this row feeds the same pair as the one above
    // and must give the same text.
    QTest::newRow("f INT_MIN/UINT32_MAX") << 11502 << INT_MIN << int(UINT32_MAX) << "F/2147483648";
    QTest::newRow("brightness INT_MIN/-1") << 11516 << INT_MIN << -1 << "2147483648";
    QTest::newRow("exposure -1/INT_MIN") << 11501 << -1 << INT_MIN << "1/2147483648 sec.";
    QTest::newRow("exposure INT_MIN/-1") << 11501 << INT_MIN << -1 << "2147483648.0 sec.";
    QTest::newRow("exposure INT_MIN/1") << 11501 << INT_MIN << 1 << "-2147483648.0 sec.";
    QTest::newRow("exposure -1/4") << 11501 << -1 << 4 << "-1/4 sec.";
    QTest::newRow("exposure 2/-1") << 11501 << 2 << -1 << "-2.0 sec.";
    QTest::newRow("shutter INT_MAX/1") << 11512 << INT_MAX << 1 << "1/2147483647 sec.";
    QTest::newRow("exposure x/0 none") << 11501 << INT_MIN << 0 << QString();
  }
  void extremeRationals() {
    QFETCH(int, id);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(QString, expected);
    QCOMPARE(rationalText(id, {numerator, denominator}), expected);
  }
  // Every rational property formats every pair of extreme values. With a
  // denominator, the text is the value's: pairs of one value read alike,
  // and the sign shown is the value's (a quotient taken in 32 bits turns
  // INT_MIN / -1 negative), except for the shutter speed, a power of two,
  // which is never negative. Only an exposure time of 0 has no text.
  void everyRationalPropertyTakesEveryExtremePair_data() {
    // One row for each rational property id; the test body crosses every id with all extreme
    // pairs.
    QTest::addColumn<int>("id");
    for (int id : {11501, 11502, 11511, 11512, 11513, 11514, 11515, 11516, 11517, 11521, 11533,
                   11539, 11548, 11707})
      QTest::newRow(qPrintable(QString::number(id))) << id;
  }
  // All 25 pairs from the five extremes are formatted, including zero denominators, so every one
  // goes through the reader without trapping. Only pairs with a denominator are checked. Values
  // are reduced in 64 bits, so INT_MIN/-1 becomes 2147483648/1 and stays positive. 1/1, -1/-1 and
  // INT_MIN/INT_MIN all reduce to 1/1 and must share one text.
  void everyRationalPropertyTakesEveryExtremePair() {
    QFETCH(int, id);
    const int32_t extremes[] = {INT_MIN, -1, 0, 1, INT_MAX};
    QMap<QPair<qint64, qint64>, QString> textOfValue;
    for (int32_t numerator : extremes) {
      for (int32_t denominator : extremes) {
        const QString made = rationalText(id, {numerator, denominator});
        if (denominator == 0) continue;
        const QPair<qint64, qint64> value = reduced(numerator, denominator);
        const QString pair =
            QStringLiteral("%1/%2 gives \"%3\"").arg(numerator).arg(denominator).arg(made);
        QVERIFY2(made.isEmpty() == (id == 11501 && value.first == 0), qPrintable(pair));
        const bool negative = value.first < 0;
        if (id != 11512) QVERIFY2(made.contains('-') == negative, qPrintable(pair));
        if (id == 11512) QVERIFY2(!made.contains('-'), qPrintable(pair));
        const auto same = textOfValue.constFind(value);
        if (same != textOfValue.constEnd())
          QVERIFY2(made == *same, qPrintable(pair + " not " + *same));
        textOfValue.insert(value, made);
      }
    }
  }

  // parts holds degrees, minutes and seconds as three numerator/denominator pairs. The reference
  // letter is written to the field at id - 1.
  void positionTexts_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QVector<int>>("parts");
    QTest::addColumn<QString>("expected");
    QTest::newRow("minutes in hundredths, N")
        << 11703 << "N" << QVector<int>{47, 1, 3612, 100, 0, 1}
        << QString::fromUtf8("47°36.1200' N");
    QTest::newRow("seconds, S") << 11703 << "S" << QVector<int>{47, 1, 36, 1, 740, 100}
                                << QString::fromUtf8("47°36'7.40\" S");
    QTest::newRow("longitude W") << 11705 << "W" << QVector<int>{122, 1, 19, 1, 5, 1}
                                 << QString::fromUtf8("122°19'5.00\" W");
    QTest::newRow("other letter adds nothing")
        << 11705 << "Q" << QVector<int>{8, 1, 0, 1, 0, 1} << QString::fromUtf8("8°0'0.00\"");
    QTest::newRow("no reference, no value")
        << 11703 << QString() << QVector<int>{1, 1, 0, 1, 0, 1} << QString();
  }
  void positionTexts() {
    QFETCH(int, id);
    QFETCH(QString, reference);
    QFETCH(QVector<int>, parts);
    QFETCH(QString, expected);
    _EXIF_INFORMATION record;
    ClearExifInfo(&record);
    const ExifRecordField* field = FindExifRecordField(id);
    auto* values = static_cast<_KELDIV*>(ExifRecordFieldAddress(&record, *field));
    // The position field holds three consecutive _KELDIV values.
    for (int i = 0; i < 3; ++i) values[i] = {parts[2 * i], parts[2 * i + 1]};
    ExifRecordSetBit(&record, field->bit);
    // A null reference leaves the letter field unset; that row expects no value at all.
    if (!reference.isNull()) setText(&record, id - 1, reference);
    CExifPropertyReader reader;
    QCOMPARE(reader.ImportExifInfo(&record), 1);
    QCOMPARE(text(reader.GetPropValueByID(id)), expected);
  }

  void enumeratedValues_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("program 3") << 11503 << 3 << "Aperture priority";
    QTest::newRow("program 9 is unknown") << 11503 << 9 << "Unknown";
    QTest::newRow("flash fired") << 11520 << 25 << "Flash fired";
    QTest::newRow("no flash") << 11520 << 16 << "No flash";
    QTest::newRow("metering 255") << 11518 << 255 << "Other";
    QTest::newRow("light source 10") << 11519 << 10 << "Cloudy weather";
    QTest::newRow("colour space uncalibrated") << 11528 << 65535 << "Uncalibrated";
    QTest::newRow("file source byte") << 11541 << 3 << "Digital camera";
    QTest::newRow("scene type") << 11542 << 1 << "Directly photographed";
    QTest::newRow("unlisted value has none") << 11552 << 7 << QString();
    QTest::newRow("iso number") << 11505 << 400 << "400";
  }
  // The import result is not checked, because the row with an unlisted value expects no text.
  void enumeratedValues() {
    QFETCH(int, id);
    QFETCH(int, value);
    QFETCH(QString, expected);
    _EXIF_INFORMATION record;
    ClearExifInfo(&record);
    setNumber(&record, id, value);
    CExifPropertyReader reader;
    reader.ImportExifInfo(&record);
    QCOMPARE(text(reader.GetPropValueByID(id)), expected);
  }

  // The expected text is the short date, a space, then the long time format with 't' removed and
  // trimmed. A date whose fields are all zero has no value but keeps its label.
  void datesUseTheUserLocale() {
    _EXIF_INFORMATION record;
    ClearExifInfo(&record);
    setText(&record, 11508, "2026:03:05 07:04:09");
    setText(&record, 11020, "0000:00:00 00:00:00");
    CExifPropertyReader reader;
    reader.ImportExifInfo(&record);
    const QLocale locale = QLocale::system();
    QString timePattern = locale.timeFormat(QLocale::LongFormat);
    timePattern.remove('t');
    const QString expected = locale.toString(QDate(2026, 3, 5), QLocale::ShortFormat) + ' ' +
                             locale.toString(QTime(7, 4, 9), timePattern.trimmed());
    QCOMPARE(text(reader.GetPropValueByID(11508)), expected);
    QCOMPARE(text(reader.GetPropNameByID(11508)), QString("Date taken"));
    QVERIFY(!reader.GetPropValueByID(11020));  // year 0: no value
    QCOMPARE(text(reader.GetPropNameByID(11020)), QString("Date modified"));
  }

  // A null pointer and a record with nothing set both import as 0.
  void emptyRecordsAreRefused() {
    CExifPropertyReader reader;
    _EXIF_INFORMATION record;
    ClearExifInfo(&record);
    QCOMPARE(reader.ImportExifInfo(static_cast<_EXIF_INFORMATION*>(nullptr)), 0);
    QCOMPARE(reader.ImportExifInfo(&record), 0);
  }

  // Importing the second file must drop everything from the first: its maker text is replaced, and
  // the model, which only the first file carries, loses both its value and its label.
  void secondImportReplacesTheFirst() {
    const QString first = m_dir.filePath("first.jpg"), second = m_dir.filePath("second.jpg");
    QVERIFY(exiffixture::photo(first, [](Exiv2::ExifData& exif) {
      exif["Exif.Image.Make"] = "First maker";
      exif["Exif.Image.Model"] = "Only here";
      exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    }));
    QVERIFY(exiffixture::photo(
        second, [](Exiv2::ExifData& exif) { exif["Exif.Image.Make"] = "Second maker"; }));
    CExifPropertyReader reader;
    QCOMPARE(reader.ImportExifInfo(w(first)), 1);
    QCOMPARE(text(reader.GetPropValueByID(11007)), QString("First maker"));
    QCOMPARE(text(reader.GetPropValueByID(11502)), QString("F/2.8"));
    QCOMPARE(text(reader.GetPropNameByID(11007)), QString("Camera maker"));
    QCOMPARE(reader.ImportExifInfo(w(second)), 1);
    QCOMPARE(text(reader.GetPropValueByID(11007)), QString("Second maker"));
    QVERIFY(!reader.GetPropValueByID(11008));
    QVERIFY(!reader.GetPropNameByID(11008));
  }

  // A JPEG with no EXIF data and a path that does not exist both give 0.
  void picturesWithoutExifGiveZero() {
    const QString plain = m_dir.filePath("plain.jpg");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(plain));
    CExifPropertyReader reader;
    QCOMPARE(reader.ImportExifInfo(w(plain)), 0);
    QCOMPARE(reader.ImportExifInfo(w(m_dir.filePath("missing.jpg"))), 0);
  }

  // For a photo without a sound file, GetAudioFile returns 1 while out is empty, and returns 0
  // while out already holds text, leaving that text in place. The 10 bytes copied are "kept" plus
  // a zero terminator. For the photo with a sound file, it returns 0 and writes the path of an
  // extracted copy.
  void audioFileOfAPicture() {
    const QString withSound = m_dir.filePath("sound.jpg"), without = m_dir.filePath("nosound.jpg");
    QVERIFY(exiffixture::photo(withSound, [](Exiv2::ExifData& exif) {
      exif["Exif.Image.Make"] = "Maker";
      exif["Exif.Photo.RelatedSoundFile"] = "SND00002.WAV";
    }));
    QVERIFY(exiffixture::photo(without,
                               [](Exiv2::ExifData& exif) { exif["Exif.Image.Make"] = "Maker"; }));
    QFile sound(m_dir.filePath("SND00002.WAV"));
    QVERIFY(sound.open(QIODevice::WriteOnly));
    sound.write("RIFF");
    sound.close();

    CExifPropertyReader reader;
    WCHAR out[260] = {};
    QCOMPARE(reader.GetAudioFile(w(without), out), 1);  // stays empty
    QCOMPARE(out[0], char16_t(0));
    const QString kept = "kept";
    memcpy(out, kept.utf16(), 10);
    QCOMPARE(reader.GetAudioFile(w(without), out), 0);  // not cleared: holds a text
    QCOMPARE(text(out), kept);
    WCHAR extracted[260] = {};
    QCOMPARE(reader.GetAudioFile(w(withSound), extracted), 0);
    QVERIFY(QFile::exists(text(extracted)));
    QFile::remove(text(extracted));

    // An import keeps its extracted sound until the next import.
    QCOMPARE(reader.ImportExifInfo(w(withSound)), 1);
    // The import leaves exactly one kel-sound-* copy in the temp folder, and importing a soundless
    // photo removes it.
    const QStringList copies = QDir::temp().entryList({"kel-sound-*"});
    QCOMPARE(copies.size(), 1);
    QCOMPARE(reader.ImportExifInfo(w(without)), 1);
    QVERIFY(QDir::temp().entryList({"kel-sound-*"}).isEmpty());
  }

  // Destroying one reader used to delete the table every other reader used.
  void stringTableOutlivesAnyOneReader() {
    // The first reader is deleted while the second is still alive. The second must still import
    // and return the English label from the shared table.
    auto* first = new CExifPropertyReader;
    CExifPropertyReader second;
    delete first;
    _EXIF_INFORMATION record;
    ClearExifInfo(&record);
    setRational(&record, 11502, {4, 1});
    QCOMPARE(second.ImportExifInfo(&record), 1);
    QCOMPARE(text(second.GetPropNameByID(11502)), QString("F-stop"));
  }

 private:
  // Holds the JPEG fixtures and the sound file for this test case.
  QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestExifPropertyReader)
#include "test_exif_property_reader.moc"
