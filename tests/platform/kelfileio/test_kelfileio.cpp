// The image-I/O framework: streams, opening, information items, decoding
// and its failure results.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

#include "event_wait.h"
#include "KelIOFixtures.h"
#include "MpoFixtures.h"
#include "bounded_run.h"
#include "hostile_jpegs.h"
#include "hostile_pictures.h"
#include "kelFileIO.h"

using namespace KelIOFixtures;
using namespace MpoFixtures;

namespace {

// Tests the kelIO image framework through its C API: memory and file streams, kelIOOpenImage
// filling an open record, kelIOStartReadImage and kelIOReadRows decoding rows, kelIOEnumImageInfo
// reporting information items, and the result codes for bad arguments, bad state and closed
// handles. Every read follows one order: open, start with a read record, read rows, close.
// wholeImage supplies the read record most tests use: zeroed, with its size set, RGB24 pixels,
// top-down rows, scale 1/1 and a width and height of 0 that ask for the full picture. Decoded rows
// are checked against a direct decode from the fixtures, and hostile inputs run under boundedrun
// with checks on CPU time and memory growth.
KelIOReadRecord wholeImage() {
  KelIOReadRecord read;
  std::memset(&read, 0, sizeof(read));
  read.size = sizeof(read);
  read.pixelFormat = KELIO_PIXELS_RGB24;
  read.rowOrder = KELIO_ROWS_TOP_DOWN;
  read.scaleNumerator = 1;
  read.scaleDenominator = 1;
  return read;
}

// One information item: its id and a copy of its bytes.
struct Item {
  quint32 id;
  QByteArray data;
};

// Appends to the QVector passed as context and returns 1, which lets the enumeration go on.
int32_t collect(uint32_t id, uint32_t size, const void* data, void* context) {
  static_cast<QVector<Item>*>(context)->append(
      {id, QByteArray(static_cast<const char*>(data), int(size))});
  return 1;
}

// Returning 0 ends the enumeration after this one item.
int32_t stopAtFirst(uint32_t id, uint32_t size, const void* data, void* context) {
  collect(id, size, data, context);
  return 0;
}

// Reads four bytes at the offset in host byte order; the caller must keep at + 4 within the array.
quint32 u32(const QByteArray& bytes, int at) {
  quint32 value = 0;
  std::memcpy(&value, bytes.constData() + at, 4);
  return value;
}

// Opens, starts and reads every row; the rows, or a null array on failure.
QByteArray readWhole(KelIOStream* stream, int32_t* failure = nullptr) {
  KelIOOpenRecord record = openRecord();
  int32_t result = -100;
  // The open fills record's width and height, which size the 3-bytes-per-pixel buffer below; the
  // result code is passed out even when the open fails.
  const uint32_t image = kelIOOpenImage(0, stream, &record, KELIO_OPEN_READ, &result);
  if (failure) *failure = result;
  if (!image) return QByteArray();
  QByteArray rows;
  KelIOReadRecord read = wholeImage();
  // A failed start, or fewer rows than the height, yields a null array, which callers' comparisons
  // against decoded bytes then catch.
  if (kelIOStartReadImage(image, &read) == KELIO_OK) {
    const int stride = int(record.width) * 3;
    rows = QByteArray(stride * int(record.height), '\0');
    if (kelIOReadRows(image, rows.data(), int32_t(record.height), stride) != int32_t(record.height))
      rows = QByteArray();
  }
  kelIOCloseImage(image);
  return rows;
}

// An arithmetic-coded file that cjpeg makes of a picture with edges and
// noise, cut: a sequential one at its half, a progressive one inside its
// last scan, so that every coefficient has had its scans begun. Empty when
// cjpeg fails.
QByteArray cutArithmeticJpeg(bool progressive) {
  const int width = 320, height = 240;
  QByteArray ppm =
      "P6\n" + QByteArray::number(width) + " " + QByteArray::number(height) + "\n255\n";
  // Each channel follows its own pattern over x and y, wrapped to a byte, giving sharp changes
  // across the picture.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      ppm += char(x * 7 % 256);
      ppm += char((x * y) & 0xff);
      ppm += char((y * 13 + x / 5) % 256);
    }
  }
  QStringList options{"-arithmetic"};
  if (progressive) options << "-progressive";
  QProcess cjpeg;
  // cjpeg reads the PPM from standard input and writes the JPEG to standard output; closing the
  // write channel ends its input. If it cannot run or exits non-zero, the empty result trips the
  // non-empty check in the hostile test.
  cjpeg.start("cjpeg", options);
  cjpeg.write(ppm);
  cjpeg.closeWriteChannel();
  if (!cjpeg.waitForFinished(testsupport::kToolWaitMs) || cjpeg.exitCode() != 0)
    return QByteArray();
  const QByteArray whole = cjpeg.readAllStandardOutput();
  if (!progressive) return whole.left(whole.size() / 2);
  // Finds the last start-of-scan marker. Its two-byte big-endian length counts itself, so scan + 2
  // + length is the first byte of that scan's coded data; half of what follows is kept. Example: a
  // marker at 1000 with length 12 puts the data at 1014; in a 5014-byte file that keeps 1014 +
  // 2000 = 3014 bytes.
  const int scan = whole.lastIndexOf("\xFF\xDA");
  if (scan < 0) return QByteArray();
  const int data = scan + 2 + ((uchar(whole[scan + 2]) << 8) | uchar(whole[scan + 3]));
  return whole.left(data + (whole.size() - data) / 2);
}

}  // namespace

// QtTest runs the slots in declaration order, and each _data slot supplies the rows for the slot
// of the same name.
class TestKelFileIO : public QObject {
  Q_OBJECT

 private slots:
  void memoryStreamReadsAndSeeks();
  void openFillsRecordAndKeepsTag();
  void readsRowsLikeDirectDecode_data();
  void readsRowsLikeDirectDecode();
  void readsInChunksWithPaddedStride();
  void enumeratesMpIndexItems_data();
  void enumeratesMpIndexItems();
  void enumerationStopsWhenHandlerSaysSo();
  void openFailures_data();
  void openFailures();
  void truncatedScanDataFailsRows();
  void hostileJpegsRefusedWithinBounds_data();
  void hostileJpegsRefusedWithinBounds();
  void readRecordAndStateChecks();
  void closedHandlesAreRefused();
  void fileStreamReadsAFile();
};

void TestKelFileIO::memoryStreamReadsAndSeeks() {
  StreamHolder holder("0123456789");
  KelIOStream* s = holder.stream;
  char buffer[8] = {};
  QCOMPARE(s->Read(s, buffer, 4), 4u);
  QCOMPARE(QByteArray(buffer, 4), QByteArray("0123"));
  // Whence follows stdio order, 0 start, 1 current, 2 end: 4 + 2 gives 6, and 10 − 3 gives 7. A
  // read asking 8 bytes at 6 returns the 4 that remain.
  QCOMPARE(s->Seek(s, 2, 1), int64_t(6));
  QCOMPARE(s->Read(s, buffer, 8), 4u);
  QCOMPARE(s->Seek(s, -3, 2), int64_t(7));
  QCOMPARE(s->Seek(s, -1, 0), int64_t(-1));
  QCOMPARE(s->Seek(s, 0, 1), int64_t(7));  // a refused seek does not move
  // Seeking past the end is allowed, but reading there returns nothing; a memory stream also
  // accepts no writes.
  QCOMPARE(s->Seek(s, 100, 0), int64_t(100));
  QCOMPARE(s->Read(s, buffer, 8), 0u);
  QCOMPARE(s->Write(s, "x", 1), 0u);
  QCOMPARE(kelIOCreateMemoryStream(nullptr, 4), nullptr);
}

void TestKelFileIO::openFillsRecordAndKeepsTag() {
  StreamHolder holder(encodeJpeg(24, 16, 1));
  KelIOOpenRecord record = openRecord();
  // Four bytes including the terminator are written into the tag, and the open must return them
  // unchanged.
  std::memcpy(record.tag, "MPF", 4);
  int32_t result = -1;
  const uint32_t image = kelIOOpenImage(0, holder.stream, &record, KELIO_OPEN_READ, &result);
  QVERIFY(image != 0);
  QCOMPARE(result, KELIO_OK);
  // The open leaves size at 1088 and fills the format, dimensions, component count and bits per
  // pixel.
  QCOMPARE(record.size, 1088u);
  QCOMPARE(record.formatCode, quint32(KELIO_FORMAT_JPEG));
  QCOMPARE(QString::fromUtf16(record.formatName), QString("JPEG"));
  QCOMPARE(record.width, 24u);
  QCOMPARE(record.height, 16u);
  QCOMPARE(record.components, 3u);
  QCOMPARE(record.bitsPerPixel, 24u);
  QCOMPARE(QByteArray(record.tag, 4), QByteArray("MPF\0", 4));
  QCOMPARE(kelIOCloseImage(image), KELIO_OK);
}

void TestKelFileIO::readsRowsLikeDirectDecode_data() {
  QTest::addColumn<QByteArray>("jpeg");
  QTest::newRow("colour 8x8") << encodeJpeg(8, 8, 0);
  // 33 × 17 is not a whole number of blocks, so partial edge blocks are decoded too.
  QTest::newRow("colour 33x17") << encodeJpeg(33, 17, 2);
  QTest::newRow("grey 20x9") << encodeJpeg(20, 9, 3, true);
  // A single-image MPO places an MPF segment before the picture data, which the open must skip.
  QTest::newRow("behind an MPF segment")
      << buildMpo(QVector<QByteArray>{encodeJpeg(16, 16, 4)}).bytes;
}

void TestKelFileIO::readsRowsLikeDirectDecode() {
  QFETCH(QByteArray, jpeg);
  const Decoded expected = decodeJpeg(jpeg);
  QVERIFY(expected.ok);
  StreamHolder holder(jpeg);
  QCOMPARE(readWhole(holder.stream), expected.rgb);
}

void TestKelFileIO::readsInChunksWithPaddedStride() {
  const QByteArray jpeg = encodeJpeg(10, 7, 5);
  const Decoded expected = decodeJpeg(jpeg);
  StreamHolder holder(jpeg);
  KelIOOpenRecord record = openRecord();
  int32_t result = 0;
  const uint32_t image = kelIOOpenImage(0, holder.stream, &record, KELIO_OPEN_READ, &result);
  KelIOReadRecord read = wholeImage();
  // A width and height equal to the picture's are accepted; readRecordAndStateChecks shows a
  // smaller pair refused.
  read.width = 10;
  read.height = 7;
  QCOMPARE(kelIOStartReadImage(image, &read), KELIO_OK);
  const int stride = 40;  // 30 bytes of pixels, 10 of padding
  // Filled with 0x77 so any write into the 10 padding bytes of a row shows up in the check below.
  QByteArray rows(stride * 7, char(0x77));
  QCOMPARE(kelIOReadRows(image, rows.data(), 3, stride), 3);
  // Asking for 10 rows with only 4 left returns 4; the next call, at the end, returns 0.
  QCOMPARE(kelIOReadRows(image, rows.data() + 3 * stride, 10, stride), 4);
  QCOMPARE(kelIOReadRows(image, rows.data(), 1, stride), 0);
  for (int y = 0; y < 7; ++y) {
    QCOMPARE(rows.mid(y * stride, 30), expected.rgb.mid(y * 30, 30));
    QCOMPARE(rows.mid(y * stride + 30, 10), QByteArray(10, char(0x77)));
  }
  // A stride of 29 is below the 30 bytes a 10-pixel row needs, and is refused with -1 even after
  // the end.
  QCOMPARE(kelIOReadRows(image, rows.data(), 1, 29), -1);  // stride too small
  kelIOCloseImage(image);
}

void TestKelFileIO::enumeratesMpIndexItems_data() {
  QTest::addColumn<bool>("bigEndian");
  QTest::addColumn<int>("padding");
  QTest::newRow("little-endian") << false << 0;
  QTest::newRow("big-endian") << true << 0;
  QTest::newRow("big-endian behind 300 bytes") << true << 300;
}

void TestKelFileIO::enumeratesMpIndexItems() {
  QFETCH(bool, bigEndian);
  QFETCH(int, padding);
  MpoLayout layout;
  layout.images = {encodeJpeg(8, 8, 1), encodeJpeg(8, 8, 2), encodeJpeg(8, 8, 3)};
  layout.bigEndian = bigEndian;
  layout.paddingBeforeIndex = padding;
  const Mpo mpo = buildMpo(layout);
  // buildMpo must have placed the four-byte identifier just before headerPosition, which therefore
  // marks the start of the header.
  QCOMPARE(mpo.bytes.mid(int(mpo.headerPosition) - 4, 4), QByteArray("MPF\0", 4));

  StreamHolder holder(mpo.bytes);
  KelIOOpenRecord record = openRecord();
  int32_t result = 0;
  const uint32_t image = kelIOOpenImage(0, holder.stream, &record, KELIO_OPEN_READ, &result);
  QVERIFY(image);
  QVector<Item> items;
  QCOMPARE(kelIOEnumImageInfo(image, collect, &items), KELIO_OK);
  // Six items in a fixed order. Numeric fields are read in host order whatever the file's order,
  // so only the byte-order item's first word tells big-endian (1) from little-endian (0); its
  // second word is the header position.
  QCOMPARE(items.size(), 6);
  QCOMPARE(items[0].id, quint32(KELIO_INFO_IMAGE_SIZE));
  QCOMPARE(u32(items[0].data, 0), 8u);
  QCOMPARE(items[1].id, quint32(KELIO_INFO_COMPONENTS));
  QCOMPARE(items[2].id, quint32(KELIO_INFO_MP_VERSION));
  QCOMPARE(items[2].data, QByteArray("0100"));
  QCOMPARE(items[3].id, quint32(KELIO_INFO_MP_BYTE_ORDER));
  QCOMPARE(u32(items[3].data, 0), bigEndian ? 1u : 0u);
  QCOMPARE(u32(items[3].data, 4), mpo.headerPosition);
  QCOMPARE(items[4].id, quint32(KELIO_INFO_MP_COUNT));
  QCOMPARE(u32(items[4].data, 0), 3u);
  QCOMPARE(items[5].id, quint32(KELIO_INFO_MP_ENTRIES));
  QCOMPARE(items[5].data, mpo.entryTable);
  kelIOCloseImage(image);
}

void TestKelFileIO::enumerationStopsWhenHandlerSaysSo() {
  StreamHolder holder(
      buildMpo(QVector<QByteArray>{encodeJpeg(8, 8, 1), encodeJpeg(8, 8, 2)}).bytes);
  KelIOOpenRecord record = openRecord();
  int32_t result = 0;
  const uint32_t image = kelIOOpenImage(0, holder.stream, &record, KELIO_OPEN_READ, &result);
  QVector<Item> items;
  // A handler that stops early still gives KELIO_OK, while a null handler is an invalid argument.
  QCOMPARE(kelIOEnumImageInfo(image, stopAtFirst, &items), KELIO_OK);
  QCOMPARE(items.size(), 1);
  QCOMPARE(kelIOEnumImageInfo(image, nullptr, nullptr), KELIO_E_INVALID_ARG);
  kelIOCloseImage(image);
}

void TestKelFileIO::openFailures_data() {
  const QByteArray jpeg = encodeJpeg(16, 16, 1);
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("result");
  QTest::newRow("empty") << QByteArray() << int(KELIO_E_TRUNCATED);
  QTest::newRow("not a JPEG") << QByteArray("GIF89a and more bytes") << int(KELIO_E_NOT_IMAGE);
  QTest::newRow("cut after SOI") << jpeg.left(2) << int(KELIO_E_TRUNCATED);
  QTest::newRow("cut in the tables") << jpeg.left(60) << int(KELIO_E_TRUNCATED);
  QTest::newRow("cut inside the MPF segment")
      << buildMpo(QVector<QByteArray>{jpeg, jpeg}).bytes.left(30) << int(KELIO_E_TRUNCATED);
  // Inserts an APP2 segment right after SOI whose length reads 1; a segment length counts its own
  // two bytes, so anything below 2 cannot be valid.
  QByteArray badLength = jpeg.left(2) + QByteArray("\xFF\xE2\x00\x01", 4) + jpeg.mid(2);
  QTest::newRow("APP2 length below 2") << badLength << int(KELIO_E_CORRUPT);
}

void TestKelFileIO::openFailures() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, result);
  StreamHolder holder(bytes);
  KelIOOpenRecord record = openRecord();
  int32_t code = 0;
  // Every failing open returns handle 0 and reports its reason through the last argument.
  QCOMPARE(kelIOOpenImage(0, holder.stream, &record, KELIO_OPEN_READ, &code), 0u);
  QCOMPARE(code, result);
}

void TestKelFileIO::truncatedScanDataFailsRows() {
  const QByteArray jpeg = encodeJpeg(64, 64, 1);
  // Dropping the last 200 bytes leaves the headers whole, so the open and start succeed and only
  // the rows fail.
  StreamHolder holder(jpeg.left(jpeg.size() - 200));
  KelIOOpenRecord record = openRecord();
  int32_t result = 0;
  const uint32_t image = kelIOOpenImage(0, holder.stream, &record, KELIO_OPEN_READ, &result);
  QVERIFY(image);
  KelIOReadRecord read = wholeImage();
  QCOMPARE(kelIOStartReadImage(image, &read), KELIO_OK);
  QByteArray rows(64 * 3 * 64, '\0');
  QCOMPARE(kelIOReadRows(image, rows.data(), 64, 64 * 3), -1);
  // A second read fails again rather than going on from a broken state.
  QCOMPARE(kelIOReadRows(image, rows.data(), 64, 64 * 3), -1);
  QVector<Item> items;  // the header's information stays available
  QCOMPARE(kelIOEnumImageInfo(image, collect, &items), KELIO_OK);
  QCOMPARE(items.value(0).id, quint32(KELIO_INFO_IMAGE_SIZE));
  kelIOCloseImage(image);
}

// Progressive files with thousands of scans (cut, or valid and repeated)
// are refused at the start of decoding within bounds, too costly told apart
// from broken; a picture larger than the platform holds is refused before
// any scan is read. A picture of the same claimed size that holds what it
// claims decodes.
// Arithmetic-coded bombs: 64 passes over a picture its hundred bytes do not
// justify, a flat picture at the platform's largest size; cut arithmetic
// files, whose end the codec would read on as zeros. A row that fails
// gives -1, a start that fails its result.
void TestKelFileIO::hostileJpegsRefusedWithinBounds_data() {
  QTest::addColumn<QByteArray>("jpeg");
  QTest::addColumn<int>("expected");
  QTest::newRow("2000 cut scans") << hostile::sample("jpeg-cut-scans-8000") << int(KELIO_E_CORRUPT);
  QTest::newRow("5000 valid scans") << hostile::sample("jpeg-5000-scans") << int(KELIO_E_NO_MEMORY);
  QTest::newRow("larger than the platform")
      << hostile::sample("jpeg-16000-legit") << int(KELIO_E_NO_MEMORY);
  QTest::newRow("legitimate, same size") << hostile::sample("jpeg-4000-legit") << int(KELIO_OK);
  QTest::newRow("arithmetic, 64 passes over 8192 x 8192")
      << hostilejpegs::arithmeticProgressiveBomb(8192, 8192, 63) << int(KELIO_E_NO_MEMORY);
  QTest::newRow("arithmetic, flat at the largest side")
      << hostilejpegs::arithmeticBaselineFlat(32768, 4096) << int(KELIO_E_NO_MEMORY);
  // The sequential cut passes the start and fails on a row, so it expects -1; the progressive one
  // must fail at the start with truncated.
  QTest::newRow("arithmetic, cut") << cutArithmeticJpeg(false) << -1;
  QTest::newRow("arithmetic, progressive, cut in its last scan")
      << cutArithmeticJpeg(true) << int(KELIO_E_TRUNCATED);
}

void TestKelFileIO::hostileJpegsRefusedWithinBounds() {
  QFETCH(QByteArray, jpeg);
  QFETCH(int, expected);
  QVERIFY(!jpeg.isEmpty());
  StreamHolder holder(jpeg);
  // Every row is read into one reused row buffer, so the test's own memory stays at a single row;
  // the limits handed to run are 10 and 1600. A failing row sets -1 but the loop goes on to the
  // last row.
  const boundedrun::Outcome outcome = boundedrun::run(
      [&] {
        KelIOOpenRecord record = openRecord();
        int32_t result = 0;
        const uint32_t image = kelIOOpenImage(0, holder.stream, &record, KELIO_OPEN_READ, &result);
        // An open failure always fails the run, since every row here expects the open to succeed.
        if (!image) return false;
        KelIOReadRecord read = wholeImage();
        result = kelIOStartReadImage(image, &read);
        if (result == KELIO_OK) {
          QByteArray row(int(record.width) * 3, '\0');
          for (quint32 y = 0; y < record.height; ++y)
            if (kelIOReadRows(image, row.data(), 1, row.size()) != 1) result = -1;
        }
        kelIOCloseImage(image);
        // Prints the actual result, so a mismatch can be read from the run's output.
        if (result != expected) std::fprintf(stderr, "result %d\n", int(result));
        return result == expected;
      },
      10, 1600);
  qInfo("%.0f ms of CPU time, peak grew by %ld kB", outcome.cpuMs, outcome.peakGrowthKb);
  QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
  QCOMPARE(outcome.exitCode, 0);  // the expected result
  // Peak growth is in kB, so the cap is 600 MiB.
  QVERIFY2(outcome.peakGrowthKb >= 0 && outcome.peakGrowthKb < 600 * 1024,
           qPrintable(QString("peak grew by %1 kB").arg(outcome.peakGrowthKb)));
}

void TestKelFileIO::readRecordAndStateChecks() {
  StreamHolder holder(encodeJpeg(16, 8, 1));
  KelIOOpenRecord record = openRecord();
  int32_t result = 0;
  // A null open record is an invalid argument, open mode 2 and a first argument of 18 are
  // unsupported, and a record whose size field reads 1000 is also an invalid argument.
  QCOMPARE(kelIOOpenImage(0, holder.stream, nullptr, KELIO_OPEN_READ, &result), 0u);
  QCOMPARE(result, KELIO_E_INVALID_ARG);
  QCOMPARE(kelIOOpenImage(0, holder.stream, &record, 2, &result), 0u);
  QCOMPARE(result, KELIO_E_UNSUPPORTED);
  QCOMPARE(kelIOOpenImage(18, holder.stream, &record, KELIO_OPEN_READ, &result), 0u);
  QCOMPARE(result, KELIO_E_UNSUPPORTED);
  KelIOOpenRecord small = openRecord();
  small.size = 1000;
  QCOMPARE(kelIOOpenImage(0, holder.stream, &small, KELIO_OPEN_READ, &result), 0u);
  QCOMPARE(result, KELIO_E_INVALID_ARG);

  // Rewinds the stream, which the refused opens may have moved.
  holder.stream->Seek(holder.stream, 0, 0);
  const uint32_t image = kelIOOpenImage(0, holder.stream, &record, KELIO_OPEN_READ, &result);
  QVERIFY(image);
  QByteArray rows(16 * 3 * 8, '\0');
  QCOMPARE(kelIOReadRows(image, rows.data(), 1, 48), -1);  // not started

  KelIOReadRecord read = wholeImage();
  read.size = 1000;
  QCOMPARE(kelIOStartReadImage(image, &read), KELIO_E_INVALID_ARG);
  read = wholeImage();
  read.width = 8;
  read.height = 8;
  // An 8 × 8 request on the 16 × 8 picture is unsupported, as is a scale of 2/1.
  QCOMPARE(kelIOStartReadImage(image, &read), KELIO_E_UNSUPPORTED);
  read = wholeImage();
  read.scaleNumerator = 2;
  QCOMPARE(kelIOStartReadImage(image, &read), KELIO_E_UNSUPPORTED);
  read = wholeImage();
  QCOMPARE(kelIOStartReadImage(image, &read), KELIO_OK);
  // Starting twice is a state error, and a null row buffer gives -1 without ending the read.
  QCOMPARE(kelIOStartReadImage(image, &read), KELIO_E_STATE);
  QCOMPARE(kelIOReadRows(image, nullptr, 1, 48), -1);
  // All 8 rows at a stride of 48, which is 16 pixels × 3 bytes.
  QCOMPARE(kelIOReadRows(image, rows.data(), 8, 48), 8);
  kelIOCloseImage(image);
}

void TestKelFileIO::closedHandlesAreRefused() {
  StreamHolder holder(encodeJpeg(8, 8, 1));
  KelIOOpenRecord record = openRecord();
  int32_t result = 0;
  const uint32_t image = kelIOOpenImage(0, holder.stream, &record, KELIO_OPEN_READ, &result);
  QCOMPARE(kelIOCloseImage(image), KELIO_OK);
  // Once closed, a handle fails every call; the buffer passed to the row read is never written,
  // and handle 0 is never valid.
  QCOMPARE(kelIOCloseImage(image), KELIO_E_BAD_HANDLE);
  QVector<Item> items;
  QCOMPARE(kelIOEnumImageInfo(image, collect, &items), KELIO_E_BAD_HANDLE);
  KelIOReadRecord read = wholeImage();
  QCOMPARE(kelIOStartReadImage(image, &read), KELIO_E_BAD_HANDLE);
  QCOMPARE(kelIOReadRows(image, &read, 1, 100), -1);
  QCOMPARE(kelIOCloseImage(0), KELIO_E_BAD_HANDLE);
}

void TestKelFileIO::fileStreamReadsAFile() {
  QTemporaryDir dir;
  const QByteArray jpeg = encodeJpeg(12, 12, 6);
  QFile file(dir.filePath("photo.jpg"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(jpeg);
  file.close();
  // The path goes through QFile::encodeName, the local 8-bit encoding.
  KelIOStream* stream = kelIOCreateFileStream(QFile::encodeName(file.fileName()).constData());
  QVERIFY(stream);
  QCOMPARE(readWhole(stream), decodeJpeg(jpeg).rgb);
  // After the rows are read, seeking to the end reports the file's size.
  QCOMPARE(stream->Seek(stream, 0, 2), int64_t(jpeg.size()));
  // readWhole does not take the stream, so the test destroys it; a missing file gives no stream.
  kelIODestroyStream(stream);
  QCOMPARE(kelIOCreateFileStream(QFile::encodeName(dir.filePath("missing.jpg")).constData()),
           nullptr);
}

QTEST_GUILESS_MAIN(TestKelFileIO)
#include "test_kelfileio.moc"
