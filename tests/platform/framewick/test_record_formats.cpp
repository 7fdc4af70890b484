// The record formats table: the extension the program gives a record file
// and the container and encoders the engine writes into it, by record type
// and by the file's extension.
#include <QtTest>

#include "framewick/RecordFormats.h"

using framewick::RecordFormat;

namespace {

// Encoder names by preference, joined with "|".
QString joined(const char* const (&names)[2]) {
  QString text = QString::fromLatin1(names[0]);
  if (names[1]) text += QLatin1Char('|') + QString::fromLatin1(names[1]);
  return text;
}

// Extension, container, video encoders, audio encoders.
QStringList described(const RecordFormat& format) {
  return {QString::fromLatin1(format.extension), QString::fromLatin1(format.container),
          joined(format.videoCodecs), joined(format.audioCodecs)};
}

}  // namespace

class TestRecordFormats : public QObject {
  Q_OBJECT

 private slots:
  void formatOfType_data();
  void formatOfType();
  void formatOfSuffix_data();
  void formatOfSuffix();
  void unknownSuffix();
};

void TestRecordFormats::formatOfType_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QStringList>("format");
  QTest::newRow("avi") << 2 << QStringList{".avi", "avi", "mpeg4", "libmp3lame|pcm_s16le"};
  QTest::newRow("mpg") << 10 << QStringList{".mpg", "vob", "mpeg2video", "mp2"};
  QTest::newRow("mp4") << 21 << QStringList{".mp4", "mp4", "libx264|mpeg4", "aac"};
  QTest::newRow("any other") << 7 << QStringList{".wmv", "asf", "wmv2", "wmav2"};
  QTest::newRow("preview setup") << 0 << QStringList{".wmv", "asf", "wmv2", "wmav2"};
  QTest::newRow("negative") << -1 << QStringList{".wmv", "asf", "wmv2", "wmav2"};
}

void TestRecordFormats::formatOfType() {
  QFETCH(int, type);
  QFETCH(QStringList, format);
  QCOMPARE(described(framewick::recordFormatOfType(type)), format);
}

void TestRecordFormats::formatOfSuffix_data() {
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<QStringList>("format");
  QTest::newRow("avi") << "avi" << QStringList{".avi", "avi", "mpeg4", "libmp3lame|pcm_s16le"};
  QTest::newRow("mpg") << "mpg" << QStringList{".mpg", "vob", "mpeg2video", "mp2"};
  QTest::newRow("mpeg") << "mpeg" << QStringList{".mpg", "vob", "mpeg2video", "mp2"};
  QTest::newRow("mp4") << "mp4" << QStringList{".mp4", "mp4", "libx264|mpeg4", "aac"};
  QTest::newRow("wmv") << "wmv" << QStringList{".wmv", "asf", "wmv2", "wmav2"};
}

void TestRecordFormats::formatOfSuffix() {
  QFETCH(QString, suffix);
  QFETCH(QStringList, format);
  const RecordFormat* found = framewick::recordFormatOfSuffix(suffix.toLatin1().constData());
  QVERIFY(found);
  QCOMPARE(described(*found), format);
}

// The type decides for a file of any other extension (or none).
void TestRecordFormats::unknownSuffix() {
  for (const char* suffix : {"", "mkv", "MP4", ".mp4", "mp"})
    QVERIFY2(!framewick::recordFormatOfSuffix(suffix), suffix);
}

QTEST_APPLESS_MAIN(TestRecordFormats)
#include "test_record_formats.moc"
