// Heap handles, memory, rectangle, string and path helpers of kelPltfm.
#include <QtTest>

#include <set>
#include <thread>
#include <vector>

#include "kelPltfm.h"

// Registers _KELRECT with Qt's meta-type system so rectUnion_data can use it as a column type and
// QFETCH can read it back.
Q_DECLARE_METATYPE(_KELRECT)

class TestKelPltfm : public QObject {
  Q_OBJECT

 private slots:
  void heapBlockIsZeroFilledAndStable();
  void heapRefusesUnknownHandlesAndHeaps();
  void heapDoubleFreeIsRefused();
  void heapUnlockCountsLocks();
  void heapHandlesAreUniqueAcrossThreads();
  void memZeroAndCopy();
  void rectUnion_data();
  void rectUnion();
  void strLenAndCopy();
  void strCopyN_data();
  void strCopyN();
  void pathFindExtension_data();
  void pathFindExtension();
};

// A new block must be zero-filled, and locking it again after an unlock must return the same
// address. A size of 0 still yields a handle that can be locked.
void TestKelPltfm::heapBlockIsZeroFilledAndStable() {
  const KELHANDLE handle = kelHeapAlloc(0, 64, 0);
  QVERIFY(handle != 0);
  QCOMPARE(kelHeapSize(0, handle), 64u);
  auto* bytes = static_cast<unsigned char*>(kelHeapLock(0, handle, 0));
  QVERIFY(bytes);
  for (int i = 0; i < 64; ++i) QCOMPARE(int(bytes[i]), 0);
  // A marker in the last byte, so the relock below proves the contents survive an unlock and are
  // not merely still zero.
  bytes[63] = 0x5A;
  QCOMPARE(kelHeapUnlock(0, handle, 0), 1);
  auto* again = static_cast<unsigned char*>(kelHeapLock(0, handle, 0));
  QCOMPARE(again, bytes);
  QCOMPARE(int(again[63]), 0x5A);
  QCOMPARE(kelHeapFree(0, handle), 1);

  const KELHANDLE empty = kelHeapAlloc(0, 0, 0);
  QVERIFY(empty != 0);
  QVERIFY(kelHeapLock(0, empty, 0) != nullptr);
  QCOMPARE(kelHeapFree(0, empty), 1);
}

// The free on heap 7 returns 0 and must leave the block in place, which the free on heap 0
// returning 1 afterwards confirms.
void TestKelPltfm::heapRefusesUnknownHandlesAndHeaps() {
  QCOMPARE(kelHeapLock(0, 0, 0), nullptr);
  QCOMPARE(kelHeapLock(0, 0xFFFFFFF0u, 0), nullptr);
  QCOMPARE(kelHeapUnlock(0, 0, 0), 0);
  QCOMPARE(kelHeapFree(0, 0), 0);
  QCOMPARE(kelHeapSize(0, 0), 0u);
  QCOMPARE(kelHeapAlloc(7, 16, 0), 0u);

  const KELHANDLE handle = kelHeapAlloc(0, 16, 0);
  QCOMPARE(kelHeapLock(7, handle, 0), nullptr);
  QCOMPARE(kelHeapFree(7, handle), 0);
  QCOMPARE(kelHeapFree(0, handle), 1);
}

// Once freed, even while locked, the handle is unknown to both free and lock.
void TestKelPltfm::heapDoubleFreeIsRefused() {
  const KELHANDLE handle = kelHeapAlloc(0, 8, 0);
  QVERIFY(kelHeapLock(0, handle, 0));
  QCOMPARE(kelHeapFree(0, handle), 1);  // a locked block may be freed
  QCOMPARE(kelHeapFree(0, handle), 0);
  QCOMPARE(kelHeapLock(0, handle, 0), nullptr);
  // The freed handle is not handed out again at once.
  const KELHANDLE next = kelHeapAlloc(0, 8, 0);
  QVERIFY(next != handle);
  QCOMPARE(kelHeapFree(0, next), 1);
}

// Locks are counted: two locks need two unlocks that each return 1. A third unlock, like the first
// one on a never-locked block, returns 0.
void TestKelPltfm::heapUnlockCountsLocks() {
  const KELHANDLE handle = kelHeapAlloc(0, 4, 0);
  QCOMPARE(kelHeapUnlock(0, handle, 1), 0);
  QVERIFY(kelHeapLock(0, handle, 0));
  QVERIFY(kelHeapLock(0, handle, 0));
  QCOMPARE(kelHeapUnlock(0, handle, 1), 1);
  QCOMPARE(kelHeapUnlock(0, handle, 0), 1);
  QCOMPARE(kelHeapUnlock(0, handle, 0), 0);
  QCOMPARE(kelHeapFree(0, handle), 1);
}

// Each of 8 threads allocates 500 blocks and writes its index into each one's first int.
// Afterwards every handle must lead back to its own thread's index, and the set of all 4000
// handles must hold no duplicates.
void TestKelPltfm::heapHandlesAreUniqueAcrossThreads() {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  std::vector<std::vector<KELHANDLE>> handles(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&handles, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const KELHANDLE h = kelHeapAlloc(0, 32, 0);
        auto* p = static_cast<int*>(kelHeapLock(0, h, 0));
        if (p) *p = t;
        kelHeapUnlock(0, h, 0);
        handles[t].push_back(h);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<KELHANDLE> all;
  for (int t = 0; t < kThreads; ++t) {
    for (KELHANDLE h : handles[t]) {
      QVERIFY(h != 0);
      // This lock is never undone; freeing a locked block is allowed, as heapDoubleFreeIsRefused
      // checks.
      QCOMPARE(*static_cast<int*>(kelHeapLock(0, h, 0)), t);
      all.insert(h);
    }
  }
  QCOMPARE(int(all.size()), kThreads * kPerThread);
  for (KELHANDLE h : all) QCOMPARE(kelHeapFree(0, h), 1);
}

void TestKelPltfm::memZeroAndCopy() {
  char buffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  // The ranges overlap, so the bytes must move as a whole. A forward byte-by-byte copy would read
  // its own output and give "abababgh".
  kelMemCopy(buffer + 2, buffer, 4);  // overlapping
  QCOMPARE(QByteArray(buffer, 8), QByteArray("ababcdgh"));
  kelMemZero(buffer + 1, 3);
  QCOMPARE(QByteArray(buffer, 8), QByteArray("a\0\0\0cdgh", 8));
  // Null pointers must change nothing, as the unchanged buffer checked after them shows.
  kelMemZero(nullptr, 8);
  kelMemCopy(nullptr, buffer, 8);
  kelMemCopy(buffer, nullptr, 8);
  QCOMPARE(QByteArray(buffer, 8), QByteArray("a\0\0\0cdgh", 8));
}

void TestKelPltfm::rectUnion_data() {
  QTest::addColumn<_KELRECT>("a");
  QTest::addColumn<_KELRECT>("b");
  QTest::addColumn<_KELRECT>("expected");
  QTest::addColumn<int>("result");
  // Worked: left min(0, 5) = 0, top min(0, -2) = -2, right max(10, 20) = 20, bottom max(10, 8) =
  // 10.
  QTest::newRow("overlapping") << _KELRECT{0, 0, 10, 10} << _KELRECT{5, -2, 20, 8}
                               << _KELRECT{0, -2, 20, 10} << 1;
  QTest::newRow("first empty") << _KELRECT{0, 0, 0, 0} << _KELRECT{3, 4, 5, 6}
                               << _KELRECT{3, 4, 5, 6} << 1;
  QTest::newRow("second inverted")
      << _KELRECT{1, 1, 4, 4} << _KELRECT{9, 9, 2, 2} << _KELRECT{1, 1, 4, 4} << 1;
  // One rectangle has zero width and the other is inverted, so the result is all zeros and the
  // call returns 0.
  QTest::newRow("both empty") << _KELRECT{5, 5, 5, 9} << _KELRECT{1, 1, 0, 0}
                              << _KELRECT{0, 0, 0, 0} << 0;
}

void TestKelPltfm::rectUnion() {
  QFETCH(_KELRECT, a);
  QFETCH(_KELRECT, b);
  QFETCH(_KELRECT, expected);
  QFETCH(int, result);
  // Filled with -1 so that each field compared below must have been written by the call, even
  // where the expected value is 0.
  _KELRECT out = {-1, -1, -1, -1};
  QCOMPARE(kelRectUnion(&out, &a, &b), result);
  QCOMPARE(out.left, expected.left);
  QCOMPARE(out.top, expected.top);
  QCOMPARE(out.right, expected.right);
  QCOMPARE(out.bottom, expected.bottom);
  // In place, as the crop tool unites into its running rectangle.
  QCOMPARE(kelRectUnion(&a, &a, &b), result);
  QCOMPARE(a.right, expected.right);
}

// kelStrCopy returns its destination. Because out[4] still holds 'x', it must write only the three
// characters and the terminator at out[3].
void TestKelPltfm::strLenAndCopy() {
  QCOMPARE(kelStrLen(u"Photo"), 5);
  QCOMPARE(kelStrLen(u""), 0);
  QCOMPARE(kelStrLen(nullptr), 0);
  char16_t out[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
  QCOMPARE(kelStrCopy(out, u"abc"), out);
  QCOMPARE(QString::fromUtf16(out), QString("abc"));
  QCOMPARE(int(out[4]), int(u'x'));
}

void TestKelPltfm::strCopyN_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("n");
  QTest::addColumn<QString>("expected");
  QTest::newRow("fits") << "Nikon" << 8 << "Nikon";
  QTest::newRow("exactly fits with terminator") << "Nikon" << 6 << "Nikon";
  // n counts the terminator: "Nikon" with n 6 fills five characters plus the terminator, n 4 keeps
  // three, and n 1 leaves only the terminator.
  QTest::newRow("truncated to field") << "Nikon" << 4 << "Nik";
  QTest::newRow("two-character field") << "N" << 2 << "N";
  QTest::newRow("one-character field") << "Nikon" << 1 << "";
}

void TestKelPltfm::strCopyN() {
  QFETCH(QString, text);
  QFETCH(int, n);
  QFETCH(QString, expected);
  // The spare '#' slots after the n-character field let the check below catch a write just past
  // it.
  std::vector<char16_t> out(size_t(n) + 2, u'#');
  kelStrCopyN(out.data(), reinterpret_cast<const char16_t*>(text.utf16()), n);
  QCOMPARE(QString::fromUtf16(out.data()), expected);
  QCOMPARE(int(out[size_t(n)]), int(u'#'));  // nothing written past the field
}

void TestKelPltfm::pathFindExtension_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("extension");
  QTest::newRow("jpeg") << "/home/u/Pictures/a.b.JPEG"
                        << ".JPEG";
  QTest::newRow("none") << "/home/u/Pictures/photo"
                        << "";
  // Here the only dot is in a folder name, and in the next row it sits before a backslash
  // separator, so neither counts as an extension.
  QTest::newRow("dot in folder only") << "/home/u/my.pics/photo"
                                      << "";
  QTest::newRow("backslash folder") << "C:\\my.pics\\photo"
                                    << "";
  QTest::newRow("trailing dot") << "photo."
                                << ".";
  QTest::newRow("empty") << ""
                         << "";
}

void TestKelPltfm::pathFindExtension() {
  QFETCH(QString, path);
  QFETCH(QString, extension);
  const auto* text = reinterpret_cast<const char16_t*>(path.utf16());
  // The result points into the text: at the last dot of the final component, or at the terminator
  // when there is none, which reads back as an empty string.
  const char16_t* found = KelPathFindExtension(text);
  QVERIFY(found >= text && found <= text + path.size());
  QCOMPARE(QString::fromUtf16(found), extension);
  QCOMPARE(KelPathFindExtension(nullptr), nullptr);
}

QTEST_GUILESS_MAIN(TestKelPltfm)
#include "test_kelpltfm.moc"
