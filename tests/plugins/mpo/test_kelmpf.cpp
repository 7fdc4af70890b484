// The MPO plug-in driven as the framework drives it: descriptor, sniffing,
// reading every image through the reader block, the entry table, the window
// stream and bad input. Built twice: against libkelMpf.so loaded at run
// time, and with everything compiled in under AddressSanitizer/UBSan
// (KELMPF_LINKED).
#include <QTemporaryDir>
#include <QtTest>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

#include "KelIOFixtures.h"
#include "MpoFixtures.h"
#include "bounded_run.h"
#include "hostile_pictures.h"
#include "kelFileIO.h"
#include "kelMpf.h"
#include "kelPltfm.h"

using namespace KelIOFixtures;
using namespace MpoFixtures;

namespace {

// Both entry points are resolved once in initTestCase and used by every slot.
struct PlugIn {
  decltype(&GetPlugInfo) info = nullptr;
  decltype(&GetPlugStruct) create = nullptr;
};

PlugIn g_plugIn;

// The linked build takes the functions directly. Otherwise the library is loaded from the folder
// named by ZELO_BIN_DIR, and loading fails if the library or either symbol is missing.
bool loadPlugIn() {
#ifdef KELMPF_LINKED
  g_plugIn.info = GetPlugInfo;
  g_plugIn.create = GetPlugStruct;
#else
  const QByteArray path = qgetenv("ZELO_BIN_DIR") + "/libkelMpf.so";
  void* module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return false;
  g_plugIn.info = reinterpret_cast<decltype(&GetPlugInfo)>(dlsym(module, "GetPlugInfo"));
  g_plugIn.create = reinterpret_cast<decltype(&GetPlugStruct)>(dlsym(module, "GetPlugStruct"));
#endif
  return g_plugIn.info && g_plugIn.create;
}

// A memory stream that counts the reads made through it.
struct CountingStream {
  // ops must be the first member: the plug-in gets &ops, and the callbacks cast it back to
  // CountingStream.
  KelIOStream ops;
  KelIOStream* inner;
  int reads;
};

// Counts each read and forwards it to the wrapped stream. Seeks are forwarded without counting.
uint32_t countingRead(KelIOStream* s, void* buffer, uint32_t count) {
  auto* c = reinterpret_cast<CountingStream*>(s);
  ++c->reads;
  return c->inner->Read(c->inner, buffer, count);
}

int64_t countingSeek(KelIOStream* s, int64_t offset, int32_t origin) {
  auto* c = reinterpret_cast<CountingStream*>(s);
  return c->inner->Seek(c->inner, offset, origin);
}

// Asks for RGB24 rows, top-down, at scale 1/1. size defaults to the full record.
KelIOReadRecord readRecord(quint32 size = sizeof(KelIOReadRecord)) {
  KelIOReadRecord read;
  std::memset(&read, 0, sizeof(read));
  read.size = size;
  read.pixelFormat = KELIO_PIXELS_RGB24;
  read.rowOrder = KELIO_ROWS_TOP_DOWN;
  read.scaleNumerator = 1;
  read.scaleDenominator = 1;
  return read;
}

// Collects each item id the enumeration passes on.
int32_t recordId(uint32_t id, uint32_t, const void*, void* context) {
  static_cast<QVector<quint32>*>(context)->append(id);
  return 1;
}

// Reads every row in one call with a stride of width x 3. Anything short of the full row count
// gives an empty array, which readAll counts as a failed read.
QByteArray readRows(MpfReaderBlock* block, quint32 width, quint32 height) {
  const int stride = int(width) * 3;
  QByteArray rows(stride * int(height), '\0');
  if (block->ReadRows(block, rows.data(), int32_t(height), stride) != int32_t(height))
    return QByteArray();
  return rows;
}

struct Outcome {
  bool opened = false;
  int lastResult = 0;
  QVector<QByteArray> images;  // the rows of each image read completely
  int visited = 0;             // images NextImage moved to
  int failedReads = 0;         // visited images that could not be read
  QVector<quint32> passedIds;  // items the enumeration passed on
};

// Reads the stream as a host of the framework does.
Outcome readAll(KelIOStream* stream) {
  // Follows the host's order: create with sniffing, open, enumerate, and read image 0 at the open
  // record's size. Each further image is then reached with NextImage and read with
  // RestartReadImage at the size the restart record reports.
  Outcome out;
  MpfReaderBlock* block = g_plugIn.create(stream, 0, KELMPF_FORMAT_ID);
  if (!block) return out;
  KelIOOpenRecord info = openRecord();
  out.opened = block->OpenImage(block, &info) == 1;
  if (!out.opened) {
    out.lastResult = block->GetLastResult(block);
    block->CloseImage(block);
    return out;
  }
  block->EnumImageInfo(block, recordId, &out.passedIds);
  KelIOReadRecord read = readRecord();
  QByteArray first;
  if (block->StartReadImage(block, &read) == 1) first = readRows(block, info.width, info.height);
  if (first.isEmpty())
    ++out.failedReads;
  else
    out.images.append(first);
  // Stopping after 64 steps bounds files whose entries never end; the nested-entries case expects
  // exactly 64 failures.
  while (out.visited < 64 && block->NextImage(block) == 1) {
    ++out.visited;
    KelIOReadRecord next = readRecord();
    QByteArray rows;
    if (block->RestartReadImage(block, &next) == 1) rows = readRows(block, next.width, next.height);
    if (rows.isEmpty()) {
      ++out.failedReads;
      // Only the latest failure's result is kept.
      out.lastResult = block->GetLastResult(block);
    } else {
      out.images.append(rows);
    }
  }
  block->CloseImage(block);
  return out;
}

Outcome readAll(const QByteArray& file) {
  // holder keeps the bytes alive for the stream's lifetime. The outcome is returned before holder
  // is destroyed.
  StreamHolder holder(file);
  return readAll(holder.stream);
}

// Image i is (8 + 8i) x (8 + 4i) with seed firstSeed + i, and the third is grey: 8 x 8, 16 x 12,
// 24 x 16.
QVector<QByteArray> images(int count, int firstSeed = 1) {
  QVector<QByteArray> list;
  for (int i = 0; i < count; ++i)
    list.append(encodeJpeg(8 + 8 * i, 8 + 4 * i, firstSeed + i, i == 2));
  return list;
}

MpoLayout specOf(int count, bool bigEndian) {
  MpoLayout layout;
  layout.images = images(count);
  layout.bigEndian = bigEndian;
  return layout;
}

// A big-endian MPO whose MP header sits at 0x1000 and whose second image
// starts at 0x2234, so its entry holds the offset 0x1234.
Mpo headerAt0x1000() {
  MpoLayout layout = specOf(2, true);
  // 14 = 2 SOI bytes + 4 APP1 marker and length bytes + 8 bytes of APP2 marker, length and MPF
  // tag. The header therefore lands at 2 + (0x1000 - 14 + 4) + 8 = 0x1000.
  layout.paddingBeforeIndex = 0x1000 - 14;
  const Mpo probe = buildMpo(layout);
  // The probe gives the second image's natural position. A zero gap fills the difference up to
  // 0x2234 and leaves the header position unchanged.
  layout.gapsBefore = {0, int(0x2234 - probe.imagePositions[1])};
  return buildMpo(layout);
}

}  // namespace

class TestKelMpf : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void descriptorIsExact();
  void descriptorCopyIsBoundedByCallerSize_data();
  void descriptorCopyIsBoundedByCallerSize();
  void getPlugStruct_data();
  void getPlugStruct();
  void formatIdFiveReadsNothing();
  void readsEveryImage_data();
  void readsEveryImage();
  void baseOffsetAddedInBothByteOrders_data();
  void baseOffsetAddedInBothByteOrders();
  void bigEndianHeaderAt0x1000VisitsOnlySecondEntry();
  void readsAnMpoFileFromDisk();
  void enumImageInfoExReportsCurrentEntry();
  void lastResultIsMinusOneBeforeAnyFailure();
  void restartFillsOnlyTheCallersRecord();
  void windowStreamStaysInsideItsImage();
  void closeFreesEveryHeapBlock();
  void badInput_data();
  void badInput();
  void hostileFrameRefusedWithinBounds_data();
  void hostileFrameRefusedWithinBounds();
};

// Every other slot depends on g_plugIn being filled.
void TestKelMpf::initTestCase() { QVERIFY(loadPlugIn()); }

void TestKelMpf::descriptorIsExact() {
  KelIOPlugInInfo d;
  // The 0xAB fill exposes every byte the plug-in leaves unwritten.
  std::memset(&d, 0xAB, sizeof(d));
  d.size = sizeof(d);
  QCOMPARE(g_plugIn.info(&d), 1);
  const quint32 words[8] = {1080, 1, 18, 1, 1, 0, 1, 1};
  // The first 32 bytes must equal the fixed words exactly.
  QCOMPARE(QByteArray(reinterpret_cast<const char*>(&d), 32),
           QByteArray(reinterpret_cast<const char*>(words), 32));
  QCOMPARE(d.reserved, quint64(0));
  QCOMPARE(QString::fromUtf16(d.formatName), QString("MPO(*.MPO)"));
  QCOMPARE(QString::fromUtf16(d.fileFilter), QString("*.MPO"));
  // The name and filter arrays hold 260 UTF-16 units each. Every unit after the terminator must be
  // zero: from 10 for the 10-character name, from 5 for the filter.
  for (int i = 10; i < 260; ++i) QCOMPARE(int(d.formatName[i]), 0);
  for (int i = 5; i < 260; ++i) QCOMPARE(int(d.fileFilter[i]), 0);
  // A null descriptor gives 0.
  QCOMPARE(g_plugIn.info(nullptr), 0);
}

void TestKelMpf::descriptorCopyIsBoundedByCallerSize_data() {
  QTest::addColumn<int>("callerSize");
  QTest::addColumn<int>("copied");
  QTest::newRow("smaller record") << 12 << 12;
  QTest::newRow("larger record") << 2000 << 1080;
}

void TestKelMpf::descriptorCopyIsBoundedByCallerSize() {
  QFETCH(int, callerSize);
  QFETCH(int, copied);
  // The caller's size sits in the first 4 bytes of a 2048-byte record filled with 0x5A. Only the
  // smaller of that size and the plug-in's own may be written: a size of 2000 gives 1080 bytes
  // copied and the rest untouched.
  QByteArray record(2048, char(0x5A));
  const quint32 size = quint32(callerSize);
  std::memcpy(record.data(), &size, 4);
  QCOMPARE(g_plugIn.info(reinterpret_cast<KelIOPlugInInfo*>(record.data())), 1);
  quint32 format = 0;
  // Even a 12-byte record reaches the word at offset 8, expected to be 18, the id the tests pass
  // as the MPO format.
  std::memcpy(&format, record.constData() + 8, 4);
  QCOMPARE(format, 18u);
  QCOMPARE(record.mid(copied), QByteArray(2048 - copied, char(0x5A)));
}

// With sniffing, a block comes back only for an MPO whose first APP2 is the MPF one, and format
// ids 18 and 0 are accepted while 5 is refused. With sniffing off, any bytes give a block.
void TestKelMpf::getPlugStruct_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("noSniff");
  QTest::addColumn<int>("formatId");
  QTest::addColumn<bool>("block");
  const QByteArray jpeg = encodeJpeg(8, 8, 1);
  const QByteArray le = buildMpo(specOf(2, false)).bytes;
  MpoLayout icc = specOf(2, false);
  icc.iccSegmentFirst = true;
  QTest::newRow("MPO little-endian") << le << 0 << 18 << true;
  QTest::newRow("MPO big-endian") << buildMpo(specOf(2, true)).bytes << 0 << 18 << true;
  QTest::newRow("MPO with format id 0") << le << 0 << 0 << true;
  QTest::newRow("MPO with format id 5") << le << 0 << 5 << false;
  QTest::newRow("MPF after an ICC APP2") << buildMpo(icc).bytes << 0 << 18 << false;
  QTest::newRow("plain JPEG") << jpeg << 0 << 18 << false;
  QTest::newRow("SOI only") << jpeg.left(2) << 0 << 18 << false;
  QTest::newRow("empty") << QByteArray() << 0 << 18 << false;
  // Eight bytes end two bytes into the MPF tag: 2 SOI bytes + 4 of APP2 marker and length + 2.
  QTest::newRow("cut inside the APP2 tag") << le.left(8) << 0 << 18 << false;
  QTest::newRow("not a JPEG, no sniff") << QByteArray("GIF89a") << 1 << 0 << true;
  QTest::newRow("plain JPEG, no sniff") << jpeg << 1 << 18 << true;
}

void TestKelMpf::getPlugStruct() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, noSniff);
  QFETCH(int, formatId);
  QFETCH(bool, block);
  StreamHolder holder(bytes);
  MpfReaderBlock* reader = g_plugIn.create(holder.stream, noSniff, formatId);
  QCOMPARE(reader != nullptr, block);
  if (!reader) return;
  // A fresh block holds the caller's stream and starts at image 0 and entry 0, with no window and
  // no entry table.
  QCOMPARE(reader->stream, holder.stream);
  QCOMPARE(reader->image, 0u);
  QCOMPARE(reader->entryIndex, 0u);
  QCOMPARE(reader->window, nullptr);
  QCOMPARE(reader->entries, nullptr);
  QVERIFY(reader->OpenImage && reader->RestartReadImage && reader->NextImage && reader->CloseImage);
  QCOMPARE(reader->reserved1, nullptr);
  // CloseImage on a block never opened still returns 1.
  QCOMPARE(reader->CloseImage(reader), 1);
}

void TestKelMpf::formatIdFiveReadsNothing() {
  StreamHolder holder(buildMpo(specOf(2, false)).bytes);
  CountingStream counting = {{countingRead, nullptr, countingSeek, nullptr}, holder.stream, 0};
  // Format id 5 must be refused before any read, while 18 reads the stream to sniff it.
  QCOMPARE(g_plugIn.create(&counting.ops, 0, 5), nullptr);
  QCOMPARE(counting.reads, 0);
  MpfReaderBlock* block = g_plugIn.create(&counting.ops, 0, 18);
  QVERIFY(block);
  QVERIFY(counting.reads > 0);
  block->CloseImage(block);
}

void TestKelMpf::readsEveryImage_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("count");
  for (bool bigEndian : {false, true}) {
    const char* order = bigEndian ? "big-endian" : "little-endian";
    for (int count : {2, 3}) {
      QTest::addRow("%d images, %s", count, order)
          << buildMpo(specOf(count, bigEndian)).bytes << count;
    }
    MpoLayout spaced = specOf(3, bigEndian);
    spaced.paddingBeforeIndex = 500;
    spaced.gapsBefore = {0, 7, 300};
    QTest::addRow("3 images with gaps, %s", order) << buildMpo(spaced).bytes << 3;
  }
}

void TestKelMpf::readsEveryImage() {
  QFETCH(QByteArray, file);
  QFETCH(int, count);
  const Outcome outcome = readAll(file);
  QVERIFY(outcome.opened);
  // Image 0 is read through StartReadImage, so NextImage moves only count - 1 times.
  QCOMPARE(outcome.visited, count - 1);
  QCOMPARE(outcome.failedReads, 0);
  const QVector<QByteArray> originals = images(count);
  QCOMPARE(outcome.images.size(), count);
  for (int i = 0; i < count; ++i) {
    // The expected rows come from libjpeg's exact decode, so the plug-in's output must match byte
    // for byte.
    const Decoded expected = decodeJpeg(originals[i]);
    QVERIFY(expected.ok);
    QCOMPARE(outcome.images[i], expected.rgb);
  }
  // The index items stay with the plug-in; the others reach the host.
  QVERIFY(outcome.passedIds.contains(KELIO_INFO_IMAGE_SIZE));
  for (quint32 id : {12401u, 12402u, 12403u, 14007u}) QVERIFY(!outcome.passedIds.contains(id));
}

void TestKelMpf::baseOffsetAddedInBothByteOrders_data() {
  QTest::addColumn<bool>("bigEndian");
  QTest::newRow("little-endian") << false;
  QTest::newRow("big-endian") << true;
}

// Little-endian entries used to keep their offsets relative to the MP
// header, so every image after the first was read from the wrong place.
void TestKelMpf::baseOffsetAddedInBothByteOrders() {
  QFETCH(bool, bigEndian);
  MpoLayout layout = specOf(3, bigEndian);
  layout.paddingBeforeIndex = 200;
  const Mpo mpo = buildMpo(layout);
  StreamHolder holder(mpo.bytes);
  MpfReaderBlock* block = g_plugIn.create(holder.stream, 0, 18);
  KelIOOpenRecord info = openRecord();
  QCOMPARE(block->OpenImage(block, &info), 1);
  // With a null callback, EnumImageInfo still parses the index and returns KELIO_OK.
  QCOMPARE(block->EnumImageInfo(block, nullptr, nullptr), KELIO_OK);
  QCOMPARE(block->entryCount, 3u);
  QCOMPARE(block->bigEndian != 0, bigEndian);
  // The base offset is the MP header position: 2 + (200 + 4) + 8 = 214 here.
  QCOMPARE(block->baseOffset, mpo.headerPosition);
  QCOMPARE(block->entries[0].offset, 0u);
  QCOMPARE(block->entries[0].attribute, 0x20030000u);
  // Stored offsets are relative to the header. The block must hold absolute file positions after
  // adding the base, while entry 0 stays 0.
  QCOMPARE(block->entries[1].offset, mpo.imagePositions[1]);
  QCOMPARE(block->entries[2].offset, mpo.imagePositions[2]);
  QCOMPARE(block->entries[2].size, quint32(layout.images[2].size()));
  block->CloseImage(block);
}

void TestKelMpf::bigEndianHeaderAt0x1000VisitsOnlySecondEntry() {
  const Mpo mpo = headerAt0x1000();
  QCOMPARE(mpo.headerPosition, 0x1000u);
  QCOMPARE(mpo.imagePositions[1], 0x2234u);
  StreamHolder holder(mpo.bytes);
  MpfReaderBlock* block = g_plugIn.create(holder.stream, 0, 18);
  KelIOOpenRecord info = openRecord();
  QCOMPARE(block->OpenImage(block, &info), 1);
  block->EnumImageInfo(block, nullptr, nullptr);
  QCOMPARE(block->entries[0].offset, 0u);
  // The stored 0x1234 plus the base 0x1000 gives 0x2234.
  QCOMPARE(block->entries[1].offset, 0x2234u);
  // NextImage moves to entry 1 and opens a window at its absolute position.
  QCOMPARE(block->NextImage(block), 1);
  QCOMPARE(block->entryIndex, 1u);
  QCOMPARE(block->window->base, 0x2234u);
  // Past the last entry NextImage returns 0 and drops the window. Calling it again stays 0.
  QCOMPARE(block->NextImage(block), 0);
  QCOMPARE(block->window, nullptr);
  QCOMPARE(block->NextImage(block), 0);
  block->CloseImage(block);

  // The same file read in full visits one image, and that image decodes like the original second
  // JPEG.
  const Outcome outcome = readAll(mpo.bytes);
  QCOMPARE(outcome.visited, 1);
  QCOMPARE(outcome.images.value(1), decodeJpeg(specOf(2, true).images[1]).rgb);
}

void TestKelMpf::readsAnMpoFileFromDisk() {
  QTemporaryDir dir;
  QFile file(dir.filePath("DSC0001.MPO"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(buildMpo(specOf(3, true)).bytes);
  file.close();
  // The same read as through memory, this time through a file stream on disk.
  KelIOStream* stream = kelIOCreateFileStream(QFile::encodeName(file.fileName()).constData());
  QVERIFY(stream);
  const Outcome outcome = readAll(stream);
  kelIODestroyStream(stream);
  const QVector<QByteArray> originals = images(3);
  QCOMPARE(outcome.images.size(), 3);
  for (int i = 0; i < 3; ++i) QCOMPARE(outcome.images[i], decodeJpeg(originals[i]).rgb);
}

void TestKelMpf::enumImageInfoExReportsCurrentEntry() {
  const Mpo mpo = buildMpo(specOf(3, false));
  StreamHolder holder(mpo.bytes);
  MpfReaderBlock* block = g_plugIn.create(holder.stream, 0, 18);
  KelIOOpenRecord info = openRecord();
  block->OpenImage(block, &info);
  block->EnumImageInfo(block, nullptr, nullptr);
  // Two NextImage calls reach entry 2, the third image.
  QCOMPARE(block->NextImage(block), 1);
  QCOMPARE(block->NextImage(block), 1);
  KelIOReadRecord read = readRecord();
  QCOMPARE(block->RestartReadImage(block, &read), 1);

  struct Seen {
    QVector<quint32> ids;
    MpEntry entry;
  } seen;
  std::memset(&seen.entry, 0, sizeof(seen.entry));
  // Only an MP entry item whose size matches MpEntry is copied.
  auto handler = [](uint32_t id, uint32_t size, const void* data, void* context) -> int32_t {
    auto* s = static_cast<Seen*>(context);
    s->ids.append(id);
    if (id == KELIO_INFO_MP_ENTRY && size == sizeof(MpEntry))
      std::memcpy(&s->entry, data, sizeof(MpEntry));
    return 1;
  };
  QCOMPARE(block->EnumImageInfoEx(block, handler, &seen), KELIO_OK);
  // EnumImageInfoEx must pass the current entry first, carrying the third image's absolute
  // position.
  QCOMPARE(seen.ids.value(0), quint32(KELIO_INFO_MP_ENTRY));
  QCOMPARE(seen.entry.offset, mpo.imagePositions[2]);
  QVERIFY(seen.ids.contains(KELIO_INFO_IMAGE_SIZE));
  QCOMPARE(read.width, 24u);  // the third image is 24 x 16
  QCOMPARE(read.height, 16u);
  block->CloseImage(block);
}

void TestKelMpf::lastResultIsMinusOneBeforeAnyFailure() {
  StreamHolder holder(QByteArray("GIF89a, no JPEG here"));
  // With sniffing off and format id 0, even non-JPEG bytes give a block. Its last result is -1
  // until an operation fails.
  MpfReaderBlock* block = g_plugIn.create(holder.stream, 1, 0);
  QCOMPARE(block->GetLastResult(block), -1);
  QCOMPARE(block->lastResult, -1);
  KelIOOpenRecord info = openRecord();
  QCOMPARE(block->OpenImage(block, &info), 0);
  QCOMPARE(block->GetLastResult(block), int(KELIO_E_NOT_IMAGE));
  QCOMPARE(block->NextImage(block), 0);  // no entry table ever arrived
  block->CloseImage(block);
}

// A read record smaller than the framework's is filled only up to its size,
// and its size field says so.
void TestKelMpf::restartFillsOnlyTheCallersRecord() {
  StreamHolder holder(buildMpo(specOf(2, false)).bytes);
  MpfReaderBlock* block = g_plugIn.create(holder.stream, 0, 18);
  KelIOOpenRecord info = openRecord();
  // The open record is cut to 16 bytes.
  info.size = 16;
  QCOMPARE(block->OpenImage(block, &info), 1);
  QCOMPARE(info.width, 0u);  // beyond the 16 bytes asked for
  // formatCode lies within the first 16 bytes, so it is written.
  QCOMPARE(info.formatCode, 1000u);
  // The block keeps its own full copy of the open record, tagged MPF.
  QCOMPARE(QByteArray(block->openRecord.tag, 4), QByteArray("MPF\0", 4));
  block->EnumImageInfo(block, nullptr, nullptr);
  QCOMPARE(block->NextImage(block), 1);
  QByteArray small(64, char(0x33));
  const quint32 size = 12;
  std::memcpy(small.data(), &size, 4);
  // The 12-byte restart record fails, yet its first 12 bytes are written: the size 12 and two
  // ones. The remaining 52 bytes keep their 0x33.
  QCOMPARE(block->RestartReadImage(block, reinterpret_cast<KelIOReadRecord*>(small.data())), 0);
  const quint32 expected[3] = {12, 1, 1};
  QCOMPARE(small.left(12), QByteArray(reinterpret_cast<const char*>(expected), 12));
  QCOMPARE(small.mid(12), QByteArray(52, char(0x33)));
  // After that restart, the block's own copy of the record has its tag cleared.
  QCOMPARE(QByteArray(block->openRecord.tag, 4), QByteArray(4, '\0'));
  block->CloseImage(block);
}

void TestKelMpf::windowStreamStaysInsideItsImage() {
  const Mpo mpo = buildMpo(specOf(3, false));
  StreamHolder holder(mpo.bytes);
  MpfReaderBlock* block = g_plugIn.create(holder.stream, 0, 18);
  KelIOOpenRecord info = openRecord();
  block->OpenImage(block, &info);
  block->EnumImageInfo(block, nullptr, nullptr);
  QCOMPARE(block->NextImage(block), 1);
  // The window's ops is read straight from the block. Its parent is the file's stream, and it has
  // no Release.
  KelIOStream* w = &block->window->ops;
  QCOMPARE(block->window->parent, holder.stream);
  QVERIFY(w->Release == nullptr);
  uchar soi[2] = {0, 0};
  // Seeks inside the window count from the image's start, while its position field is absolute:
  // the image position + 2.
  QCOMPARE(w->Read(w, soi, 2), 2u);
  QCOMPARE(int(soi[0]), 0xFF);
  QCOMPARE(int(soi[1]), 0xD8);
  QCOMPARE(block->window->position, mpo.imagePositions[1] + 2);
  QCOMPARE(w->Seek(w, 10, 2), int64_t(0));  // from the end: 0, no move
  QCOMPARE(w->Seek(w, 0, 1), int64_t(2));
  QCOMPARE(w->Seek(w, -3, 1), int64_t(-1));  // before the window
  // The failed seek left the position at 2.
  QCOMPARE(w->Seek(w, 0, 1), int64_t(2));
  QCOMPARE(w->Seek(w, 6, 0), int64_t(6));
  QCOMPARE(w->Write(w, "x", 1), 0u);  // the file stream is read-only
  // With no gaps, the window spans exactly from image 1's position to image 2's.
  const int64_t imageBytes = mpo.imagePositions[2] - mpo.imagePositions[1];
  QCOMPARE(w->Seek(w, imageBytes - 1, 0), imageBytes - 1);
  uchar tail[4] = {};
  QCOMPARE(w->Read(w, tail, 4), 1u);  // the image's last byte, none of the next image's
  QCOMPARE(int(tail[0]), 0xD9);
  // At the window's end, reads return 0.
  QCOMPARE(w->Read(w, tail, 4), 0u);
  block->CloseImage(block);
}

// Blocks come from the platform heap with their handle just in front of
// the address the plug-in uses.
static quint32 heapHandleOf(const void* block) {
  quint32 handle = 0;
  std::memcpy(&handle, static_cast<const char*>(block) - alignof(std::max_align_t), 4);
  return handle;
}

void TestKelMpf::closeFreesEveryHeapBlock() {
  StreamHolder holder(buildMpo(specOf(3, false)).bytes);
  MpfReaderBlock* block = g_plugIn.create(holder.stream, 0, 18);
  KelIOOpenRecord info = openRecord();
  block->OpenImage(block, &info);
  block->EnumImageInfo(block, nullptr, nullptr);
  // The first table's handle is taken before a second EnumImageInfo replaces it.
  const quint32 firstTable = heapHandleOf(block->entries);
  block->EnumImageInfo(block, nullptr, nullptr);  // a second index replaces the table
  // A heap size of 0 for a handle is taken as proof that its block was freed.
  QCOMPARE(kelHeapSize(0, firstTable), 0u);
  QCOMPARE(block->NextImage(block), 1);
  const quint32 firstWindow = heapHandleOf(block->window);
  QCOMPARE(block->NextImage(block), 1);
  // Moving on to the next image must free the previous window.
  QCOMPARE(kelHeapSize(0, firstWindow), 0u);
  const quint32 handles[3] = {heapHandleOf(block), heapHandleOf(block->entries),
                              heapHandleOf(block->window)};
  // The block, its table and its current window stay live until CloseImage, which must free all
  // three.
  for (quint32 handle : handles) QVERIFY(kelHeapSize(0, handle) > 0);
  QCOMPARE(block->CloseImage(block), 1);
  for (quint32 handle : handles) QCOMPARE(kelHeapSize(0, handle), 0u);
}

// Each row gives whether opening succeeds, how many images are read in full, and how many reads
// fail.
void TestKelMpf::badInput_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<bool>("opened");
  QTest::addColumn<int>("read");
  QTest::addColumn<int>("failed");

  const Mpo two = buildMpo(specOf(2, false));
  // A cut 200 bytes into image 1 leaves image 0 whole: one read, one failure.
  QTest::newRow("cut in the second image")
      << two.bytes.left(int(two.imagePositions[1]) + 200) << true << 1 << 1;
  // A cut 20 bytes before image 1 damages image 0 and removes image 1, so both reads fail.
  QTest::newRow("cut in the first image")
      << two.bytes.left(int(two.imagePositions[1]) - 20) << true << 0 << 2;
  // A cut inside the index makes the open itself fail.
  QTest::newRow("cut in the MP index")
      << two.bytes.left(int(two.headerPosition) + 20) << false << 0 << 0;

  for (bool bigEndian : {false, true}) {
    const char* order = bigEndian ? "big-endian" : "little-endian";
    MpoLayout layout = specOf(2, bigEndian);
    // A count of 1000 with two entries stored still reads both images.
    layout.countOverride = 1000;
    QTest::addRow("count past the stored entries, %s", order)
        << buildMpo(layout).bytes << true << 2 << 0;
    layout.countOverride = 0x10000001;  // x 16 does not fit 32 bits
    // 0x10000001 x 16 wraps to 16 in 32 bits. Only image 0 is expected to be read, with nothing
    // failing.
    QTest::addRow("count overflowing the table size, %s", order)
        << buildMpo(layout).bytes << true << 1 << 0;
    layout.countOverride = 5000;
    // 5000 x 16 = 80000 table bytes, more than a segment's 16-bit length can hold. Only image 0 is
    // expected to be read.
    QTest::addRow("count beyond one segment, %s", order)
        << buildMpo(layout).bytes << true << 1 << 0;
    layout.countOverride = -1;
    layout.offsetOverride = {-1, 0x7FFF0000};
    // An entry far past the end is visited, and its read fails.
    QTest::addRow("offset past the end, %s", order) << buildMpo(layout).bytes << true << 1 << 1;
    layout.offsetOverride = {-1, 8};  // inside the first image: passed over
    QTest::addRow("offset back into the index, %s", order)
        << buildMpo(layout).bytes << true << 1 << 0;
    const Mpo probe = buildMpo(layout);
    // Added to the header position, this offset wraps to 0 in 32 bits, pointing at the file start.
    // It is expected to be passed over without failing.
    layout.offsetOverride = {-1, qint64(0x100000000LL - probe.headerPosition)};
    QTest::addRow("offset wrapping to the start, %s", order)
        << buildMpo(layout).bytes << true << 1 << 0;
  }

  MpoLayout none = specOf(2, false);
  none.countOverride = 0;
  none.entriesStored = 0;
  // An index with zero entries reads only the first image.
  QTest::newRow("MP index with zero entries") << buildMpo(none).bytes << true << 1 << 0;
  MpoLayout fewer = specOf(3, true);
  fewer.entriesStored = 2;  // the count claims 3, the table holds 2
  // Only the stored entries are used, so two images are read.
  QTest::newRow("table shorter than the count") << buildMpo(fewer).bytes << true << 2 << 0;
  MpoLayout skipped = specOf(3, false);
  // A middle entry with offset 0 is skipped, and the third image is still read.
  skipped.offsetOverride = {-1, 0, -1};
  QTest::newRow("middle entry without offset") << buildMpo(skipped).bytes << true << 2 << 0;
  MpoLayout repeated = specOf(3, true);
  const Mpo base = buildMpo(repeated);
  repeated.offsetOverride = {-1, base.imagePositions[1] - base.headerPosition,
                             base.imagePositions[1] - base.headerPosition};
  // Two entries at one image read it only once.
  QTest::newRow("two entries at one image") << buildMpo(repeated).bytes << true << 2 << 0;
  MpoLayout hundred = specOf(2, false);
  hundred.countOverride = 100;
  hundred.entriesStored = 100;  // the 99 after the first all name the second image
  // The 99 duplicate entries read the second image once.
  QTest::newRow("100 entries at one image") << buildMpo(hundred).bytes << true << 2 << 0;
  MpoLayout inside = specOf(3, true);
  const Mpo plain = buildMpo(inside);
  // The third entry points 100 bytes into image 1 and is passed over.
  inside.offsetOverride = {-1, -1, plain.imagePositions[1] + 100 - plain.headerPosition};
  QTest::newRow("an entry inside the image before it") << buildMpo(inside).bytes << true << 2 << 0;
}

void TestKelMpf::badInput() {
  QFETCH(QByteArray, file);
  QFETCH(bool, opened);
  QFETCH(int, read);
  QFETCH(int, failed);
  const Outcome outcome = readAll(file);
  QCOMPARE(outcome.opened, opened);
  QCOMPARE(outcome.images.size(), read);
  QCOMPARE(outcome.failedReads, failed);
  // The last result must be positive whenever the open or any read failed.
  if (failed > 0 || !opened) QVERIFY(outcome.lastResult > 0);
}

// A later image that is a progressive file with thousands of scans (cut,
// or valid and repeated) is refused within bounds, with the framework's
// reason as the last result: broken, or more than the platform takes. A
// legitimate image of the same claimed size is read. Entries nested one
// inside another, each stating a few bytes, are each read from their own
// bytes only, not on into the costly picture that follows them all.
void TestKelMpf::hostileFrameRefusedWithinBounds_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("read");
  QTest::addColumn<int>("failed");
  QTest::addColumn<int>("lastResult");
  // The second image is a named hostile sample after a small first JPEG.
  const auto second = [](const char* sample) {
    return buildMpo({encodeJpeg(16, 16, 1), hostile::sample(sample)}).bytes;
  };
  QTest::newRow("2000 cut scans") << second("jpeg-cut-scans-8000") << 1 << 1
                                  << int(KELIO_E_CORRUPT);
  QTest::newRow("5000 valid scans")
      << second("jpeg-5000-scans") << 1 << 1 << int(KELIO_E_NO_MEMORY);
  // The legitimate sample of the same claimed size reads fine, and the last result stays 0.
  QTest::newRow("legitimate, same size") << second("jpeg-4000-legit") << 2 << 0 << 0;
  // Each nested entry is read from its 6 stated bytes only, so it fails as truncated. readAll
  // stops after 64 steps, giving one read image and 64 failures.
  QTest::newRow("100 nested entries before one costly picture")
      << nestedEntriesMpo(hostile::sample("jpeg-8000-20-scans"), 100) << 1 << 64
      << int(KELIO_E_TRUNCATED);
}

void TestKelMpf::hostileFrameRefusedWithinBounds() {
  QFETCH(QByteArray, file);
  QFETCH(int, read);
  QFETCH(int, failed);
  QFETCH(int, lastResult);
  const boundedrun::Outcome outcome = boundedrun::run(
      [&] {
        const Outcome outcome = readAll(file);
        const bool expected = outcome.images.size() == read && outcome.failedReads == failed &&
                              outcome.lastResult == lastResult;
        // The check runs inside boundedrun::run, so a mismatch is printed to stderr, the only
        // place its details show.
        if (!expected)
          std::fprintf(stderr, "read %d, failed %d, last result %d\n", int(outcome.images.size()),
                       outcome.failedReads, outcome.lastResult);
        return expected;
      },
      10, 1600);
  QVERIFY2(outcome.finished, boundedrun::ending(outcome).c_str());
  QCOMPARE(outcome.exitCode, 0);  // the expected images and result
  // Peak memory growth must stay below 600 x 1024 kB.
  QVERIFY2(outcome.peakGrowthKb >= 0 && outcome.peakGrowthKb < 600 * 1024,
           qPrintable(QString("peak grew by %1 kB").arg(outcome.peakGrowthKb)));
}

QTEST_GUILESS_MAIN(TestKelMpf)
#include "test_kelmpf.moc"
