/*
 * Exercises the common helpers: extension and folder parsing of paths, known and per-product data
 * folders, free disk space, process launching, thread ids, and building a window region from an
 * 8-bit mask bitmap. The region tests build packed DIBs in global memory with makeMask, pass them
 * to CreateRegionFromMask, and compare the result, converted by win32::regionToQRegion, with a
 * QRegion united from expected rectangles. Each data-driven pair has a *_data slot that adds rows
 * and a test slot that QFETCHes the same columns by name, so the column names and types must match
 * on both sides.
 */
#include "CommonFunc.h"
#include "event_wait.h"

#include <QtTest>

#include <climits>
#include <cstring>

namespace {

// A packed 8-bit DIB of width x height whose rows (top first) are given;
// paletteEntries colour entries follow the header, biClrUsed as given.
HGLOBAL makeMask(int width, const QVector<QVector<BYTE>>& rowsTopFirst, DWORD clrUsed,
                 int paletteEntries, int bitCount = 8) {
  // Height is the number of given rows. biHeight is positive, so the DIB is bottom-up and input
  // row y is stored at row height-1-y.
  const int height = rowsTopFirst.size();
  // Rows are padded to a 4-byte boundary. For example, width 11 at 8 bits gives (88+31)/32*4 = 12
  // bytes per row, and the padding byte stays zero because GHND zero-fills the block.
  const int stride = ((bitCount * width + 31) / 32) * 4;
  // The palette size follows paletteEntries, not clrUsed, so a test can store fewer entries than
  // the header implies, as the short-DIB case does. The entries themselves stay zero.
  const SIZE_T size = sizeof(BITMAPINFOHEADER) + 4 * paletteEntries + stride * height;
  HGLOBAL memory = GlobalAlloc(GHND, size);
  auto* bytes = static_cast<BYTE*>(GlobalLock(memory));
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bitCount);
  header.biClrUsed = clrUsed;
  std::memcpy(bytes, &header, sizeof(header));
  BYTE* pixels = bytes + sizeof(header) + 4 * paletteEntries;
  // Pixels are written only for 8-bit masks. For any other bit count the pixel area stays zeroed
  // and only the header differs.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < rowsTopFirst[y].size() && bitCount == 8; ++x)
      pixels[(height - 1 - y) * stride + x] = rowsTopFirst[y][x];
  // The handle is returned unlocked. Callers lock it again to patch the header and release it with
  // GlobalFree.
  GlobalUnlock(memory);
  return memory;
}

}  // namespace

class TestCommonFunc : public QObject {
  Q_OBJECT
 private slots:
  void fileExtension_data();
  void fileExtension();
  void knownFoldersAreCreated();
  void dataFoldersCreatedOnDemand();
  void diskFreeBytes();
  void regionFromMask_data();
  void regionFromMask();
  void regionRefusesShortOrWrongDibs();
  void pathFolder();
  void launchProcess();
  void threadIdDiffersPerThread();
};

void TestCommonFunc::fileExtension_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("extension");
  // Only the last dot after the last separator counts, and either slash or backslash is a
  // separator. A dot inside a folder name therefore gives an empty extension.
  QTest::newRow("double extension") << "/x/b.tar.gz"
                                    << ".gz";
  QTest::newRow("dot only in folder") << "/x/dir.old/file"
                                      << "";
  QTest::newRow("case kept") << "photo.JPG"
                             << ".JPG";
  QTest::newRow("backslash folder") << "C:\\dir.old\\file"
                                    << "";
  QTest::newRow("url") << "http://host/a/clip.mp4"
                       << ".mp4";
  // A trailing dot yields "." as the extension, which differs from the empty result for a name
  // with no dot.
  QTest::newRow("trailing dot") << "/x/name."
                                << ".";
  QTest::newRow("empty") << ""
                         << "";
}

void TestCommonFunc::fileExtension() {
  QFETCH(QString, path);
  QFETCH(QString, extension);
  QCOMPARE(GetFileExtension(path), extension);
}

void TestCommonFunc::knownFoldersAreCreated() {
  const QString home = QDir::homePath();
  for (const QString& folder : {GetMyPicturesPath(), GetMyVideosPath(), GetMyMusicPath()}) {
    QVERIFY2(folder.startsWith(home), qPrintable(folder));
    QVERIFY(QFileInfo(folder).isDir());
  }
  // The app-data path must equal XDG_DATA_HOME exactly as read, not a folder derived from the home
  // path.
  QCOMPARE(GetLocalAppDataPath(), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
}

void TestCommonFunc::dataFoldersCreatedOnDemand() {
  const QString base = GetLocalAppDataPath();
  // Precondition: the data root must not exist yet, so the first getter call is the one that
  // creates it. A folder left over from an earlier run fails this check.
  QVERIFY(!QFileInfo::exists(base + "/Nimbrel"));
  const QString photo = GetOrvPhotoDataPath();
  QCOMPARE(photo, base + "/Nimbrel/OrvPhoto");
  QVERIFY(QFileInfo(photo).isDir());
  // A second call returns the same path now that the folder exists.
  QCOMPARE(GetOrvPhotoDataPath(), photo);
  QCOMPARE(GetOrvVideoDataPath(), base + "/Nimbrel/OrvVideo");
  QCOMPARE(GetOrvCameraDataPath(), base + "/Nimbrel/OrvCamera");
  // The camera folder is checked on disk too, so each getter creates its own subfolder.
  QVERIFY(QFileInfo(base + "/Nimbrel/OrvCamera").isDir());
}

void TestCommonFunc::diskFreeBytes() {
  // Null, empty and nonexistent paths all report 0 instead of failing, so 0 also serves as the
  // error value.
  QCOMPARE(GetDiskFreeBytes(nullptr), quint64(0));
  QCOMPARE(GetDiskFreeBytes(u""), quint64(0));
  QCOMPARE(GetDiskFreeBytes(u"/no/such/folder/anywhere"), quint64(0));
  const QString home = QDir::homePath();
  QVERIFY(GetDiskFreeBytes(win32::wptr(home)) > 0);
}

void TestCommonFunc::regionFromMask_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<QVector<QVector<BYTE>>>("rows");
  QTest::addColumn<DWORD>("clrUsed");
  QTest::addColumn<int>("palette");
  QTest::addColumn<QVector<QRect>>("rects");
  const QVector<BYTE> zero4(4, 0);
  // Nonzero bytes (1, 7 and 255 in these rows) are inside the region and zero bytes are outside.
  // With clrUsed 2, the pixel rows start after a 2-entry (8-byte) palette.
  QTest::newRow("one run in top row") << 4 << QVector<QVector<BYTE>>{{0, 255, 255, 0}, zero4, zero4}
                                      << DWORD(2) << 2 << QVector<QRect>{QRect(1, 0, 2, 1)};
  // When biClrUsed is 0 at 8 bits, a full 256-entry palette of 4*256 = 1024 bytes sits before the
  // pixels, and the reader must skip it.
  QTest::newRow("palette of 256 when biClrUsed is 0")
      << 4 << QVector<QVector<BYTE>>{{0, 255, 255, 0}, zero4} << DWORD(0) << 256
      << QVector<QRect>{QRect(1, 0, 2, 1)};
  // Row 0 {1,0,0,1,1} covers x=0 and x=3..4. Row 1 covers only x=2.
  QTest::newRow("two runs, two rows")
      << 5 << QVector<QVector<BYTE>>{{1, 0, 0, 1, 1}, {0, 0, 7, 0, 0}} << DWORD(0) << 256
      << QVector<QRect>{QRect(0, 0, 1, 1), QRect(3, 0, 2, 1), QRect(2, 1, 1, 1)};
  // The expected QRegion is a union, so only the covered pixels matter here, not how they are
  // split into rectangles.
  QTest::newRow("block over three rows is one rectangle")
      << 4 << QVector<QVector<BYTE>>{{0, 1, 1, 0}, {0, 1, 1, 0}, {0, 1, 1, 0}} << DWORD(0) << 256
      << QVector<QRect>{QRect(1, 0, 2, 3)};
  // Rows 0, 1 and 3 cover the same pixels, but the empty row 2 separates them. Row 4 covers x=0
  // and x=2 only.
  QTest::newRow("equal rows apart stay apart")
      << 3 << QVector<QVector<BYTE>>{{1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {1, 0, 1}}
      << DWORD(0) << 256
      << QVector<QRect>{QRect(0, 0, 2, 2), QRect(0, 3, 2, 1), QRect(0, 4, 1, 1), QRect(2, 4, 1, 1)};
  // The grid is 13 rows of 11 pixels, so each row has one padding byte. No two set cells share an
  // edge, so every set cell is expected as its own 1x1 square.
  QVector<QVector<BYTE>> checkerboard(13, QVector<BYTE>(11));
  QVector<QRect> squares;
  for (int y = 0; y < checkerboard.size(); ++y)
    for (int x = 0; x < checkerboard[y].size(); ++x)
      if ((x + y) % 2) {
        checkerboard[y][x] = 255;
        squares << QRect(x, y, 1, 1);
      }
  QTest::newRow("checkerboard of odd size") << 11 << checkerboard << DWORD(0) << 256 << squares;
}

void TestCommonFunc::regionFromMask() {
  QFETCH(int, width);
  QFETCH(QVector<QVector<BYTE>>, rows);
  QFETCH(DWORD, clrUsed);
  QFETCH(int, palette);
  QFETCH(QVector<QRect>, rects);
  HGLOBAL mask = makeMask(width, rows, clrUsed, palette);
  // The test keeps ownership of both the mask handle and the returned region, and releases each
  // below.
  HRGN region = CreateRegionFromMask(mask);
  QVERIFY(region);
  QRegion expected;
  for (const QRect& r : rects) expected += r;
  QCOMPARE(win32::regionToQRegion(region), expected);
  QVERIFY(DeleteObject(region));
  // GlobalFree returns null on success, so a non-null result means the block was not freed.
  QCOMPARE(GlobalFree(mask), HGLOBAL(nullptr));
}

void TestCommonFunc::regionRefusesShortOrWrongDibs() {
  QCOMPARE(CreateRegionFromMask(nullptr), HRGN(nullptr));
  // An arbitrary non-null value that is not a real global handle must also give null rather than a
  // region.
  QCOMPARE(CreateRegionFromMask(reinterpret_cast<HGLOBAL>(0x1234)), HRGN(nullptr));
  // A 24-bit DIB is refused even though its header is otherwise consistent.
  HGLOBAL rgb = makeMask(4, {{0, 0, 0, 0}}, 0, 0, 24);
  QCOMPARE(CreateRegionFromMask(rgb), HRGN(nullptr));
  GlobalFree(rgb);
  // A mask with no inside pixels gives a null handle, not an empty region.
  HGLOBAL empty = makeMask(4, {{0, 0, 0, 0}}, 0, 256);
  QCOMPARE(CreateRegionFromMask(empty), HRGN(nullptr));
  GlobalFree(empty);
  // The lowest height has no positive counterpart (its negation overflowed).
  HGLOBAL lowest = makeMask(4, {{9, 9, 9, 9}}, 0, 256);
  static_cast<BITMAPINFOHEADER*>(GlobalLock(lowest))->biHeight = INT_MIN;
  GlobalUnlock(lowest);
  QCOMPARE(CreateRegionFromMask(lowest), HRGN(nullptr));
  GlobalFree(lowest);
  // biClrUsed 0 but no palette stored: the rows would lie past the end.
  HGLOBAL shortDib = makeMask(4, {{9, 9, 9, 9}}, 0, 0);
  QCOMPARE(CreateRegionFromMask(shortDib), HRGN(nullptr));
  GlobalFree(shortDib);
  // A header claiming a huge height over a tiny buffer.
  HGLOBAL lying = makeMask(4, {{9, 9, 9, 9}}, 1, 1);
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(lying));
  header->biHeight = 1 << 30;
  GlobalUnlock(lying);
  QCOMPARE(CreateRegionFromMask(lying), HRGN(nullptr));
  GlobalFree(lying);
}

void TestCommonFunc::pathFolder() {
  WCHAR folder[MAX_PATH];
  // The resulting folder keeps its trailing separator, whether that separator is a slash or a
  // backslash.
  GetPathFolder(u"/opt/zelo/ZeloPhoto", folder);
  QCOMPARE(win32::toQString(folder), QStringLiteral("/opt/zelo/"));
  GetPathFolder(u"C:\\Photo\\ZeloPhoto.exe", folder);
  QCOMPARE(win32::toQString(folder), QStringLiteral("C:\\Photo\\"));
  // A path with no separator gives an empty string.
  GetPathFolder(u"bare", folder);
  QCOMPARE(folder[0], u'\0');
}

void TestCommonFunc::launchProcess() {
  // Null, empty and missing programs all return a process id of 0.
  QCOMPARE(LaunchProcess(nullptr, nullptr, false), DWORD(0));
  QCOMPARE(LaunchProcess(u"", nullptr, false), DWORD(0));
  QCOMPARE(LaunchProcess(u"/no/such/ZeloPhoto", u"/ViewPhotoRoll", false), DWORD(0));

  // A real start: a script that records its arguments and working folder.
  QTemporaryDir dir;
  const QString script = dir.filePath("viewer");
  QFile file(script);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // The script's path for out.txt is relative, so the file lands in whatever working folder the
  // launch chose. Reading it back from dir only works if that folder is the script's own.
  file.write("#!/bin/sh\npwd > out.txt\necho \"$@\" >> out.txt\n");
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The quotes are consumed on the way to the script, and echo prints its arguments separated by
  // spaces. The expected line therefore has no quotes.
  const DWORD pid = LaunchProcess(win32::wptr(script), u"/ViewPhotoRoll \"two words\"", true);
  QVERIFY(pid != 0);
  auto outputLines = [&] {
    QFile out(dir.filePath("out.txt"));
    out.open(QIODevice::ReadOnly);
    return out.readAll().split('\n');
  };
  // Two lines and the final newline.
  QTRY_VERIFY_WITH_TIMEOUT(outputLines().size() >= 3, testsupport::kEventWaitMs);
  const QList<QByteArray> lines = outputLines();
  // canonicalPath resolves links in the temporary path, so the folder printed by pwd and
  // dir.path() can be compared.
  QCOMPARE(QDir(QString::fromLocal8Bit(lines.at(0))).canonicalPath(),
           QDir(dir.path()).canonicalPath());
  QCOMPARE(lines.at(1), QByteArray("/ViewPhotoRoll two words"));
}

void TestCommonFunc::threadIdDiffersPerThread() {
  const DWORD mine = QueryCurrentThreadId();
  DWORD other = mine;
  // The lambda writes other by reference. wait() returns only after the thread finishes, so the
  // write happens before the checks below read it.
  QThread* t = QThread::create([&] { other = QueryCurrentThreadId(); });
  t->start();
  t->wait();
  delete t;
  QVERIFY(mine != 0);
  QVERIFY(other != mine);
  // Repeated calls on the same thread return the same id.
  QCOMPARE(QueryCurrentThreadId(), mine);
}

QTEST_GUILESS_MAIN(TestCommonFunc)
#include "test_common_func.moc"
