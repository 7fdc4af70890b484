// GPSInfo: the GPS block of the EXIF record from the test fix (no gpsd runs
// in the test environment).
#include "gpsinfo/GpsInfo.h"

#include <windows.h>

#include <QtTest>

#include <cstring>
#include <vector>

using namespace gpsinfo;

// Loads GPSInfo.dll at run time and calls its exports through the pointers below. Each test sets
// or clears the test fix before reading a zeroed EXIF record through GetGPSInfo.
class TestGpsInfo : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void noFixIsNegative();
  void fillsBlock_data();
  void fillsBlock();

 private:
  // Kept so that cleanupTestCase can free the library. The pointers stay null until initTestCase
  // resolves them, and the tests call them unchecked, since a failed initTestCase stops the other
  // test functions.
  HMODULE m_module = nullptr;
  GetGPSInfoFn m_get = nullptr;
  GpsInfoSetTestFixFn m_set = nullptr;
  GpsInfoClearTestFixFn m_clear = nullptr;
};

namespace {

// Reads four bytes at byte offset at in host byte order. memcpy reads them whatever the alignment
// of at. at + 4 must lie within b.
uint32_t u32(const std::vector<uint8_t>& b, int at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// One UTF-16 code unit at byte offset at, as a one-character string such as "N".
QString ref(const std::vector<uint8_t>& b, int at) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.data() + at), 1);
}

}  // namespace

void TestGpsInfo::initTestCase() {
  m_module = LoadLibraryW(u"GPSInfo.dll");
  HMODULE m = m_module;
  QVERIFY(m);
  m_get = reinterpret_cast<GetGPSInfoFn>(GetProcAddress(m, "GetGPSInfo"));
  m_set = reinterpret_cast<GpsInfoSetTestFixFn>(GetProcAddress(m, "GpsInfoSetTestFix"));
  m_clear = reinterpret_cast<GpsInfoClearTestFixFn>(GetProcAddress(m, "GpsInfoClearTestFix"));
  // A single check for all three, so a missing export fails initTestCase.
  QVERIFY(m_get && m_set && m_clear);
}

void TestGpsInfo::cleanupTestCase() { FreeLibrary(m_module); }

void TestGpsInfo::noFixIsNegative() {
  // Clears first, so that no fix is left from an earlier test.
  m_clear();
  std::vector<uint8_t> exif(ExifRecordSize, 0);
  QVERIFY(m_get(exif.data()) < 0);
  // A refused read must leave every byte of the record zero.
  QVERIFY(std::all_of(exif.begin(), exif.end(), [](uint8_t b) { return b == 0; }));
  QVERIFY(m_get(nullptr) < 0);
}

void TestGpsInfo::fillsBlock_data() {
  QTest::addColumn<double>("lat");
  QTest::addColumn<double>("lon");
  QTest::addColumn<double>("alt");
  QTest::addColumn<QString>("latRef");
  QTest::addColumn<QString>("lonRef");
  // For -33.8568: 0.8568 degrees is 51.408 minutes, giving 51; 0.408 minutes is 24.48 s, giving
  // 24480 thousandths.
  QTest::addColumn<QList<uint>>("dmsLat");  // degrees, minutes, seconds x 1000
  // Centimetres: 410.5 m gives 41050. The negative altitude row expects 0.
  QTest::addColumn<uint>("altCm");
  QTest::newRow("north east") << 47.5 << 8.25 << 410.5 << "N"
                              << "E" << QList<uint>{47, 30, 0} << 41050u;
  QTest::newRow("south west") << -33.8568 << -151.2153 << -3.0 << "S"
                              << "W" << QList<uint>{33, 51, 24480} << 0u;
}

void TestGpsInfo::fillsBlock() {
  QFETCH(double, lat);
  QFETCH(double, lon);
  QFETCH(double, alt);
  QFETCH(QString, latRef);
  QFETCH(QString, lonRef);
  QFETCH(QList<uint>, dmsLat);
  QFETCH(uint, altCm);
  m_set(lat, lon, alt);
  std::vector<uint8_t> exif(ExifRecordSize, 0);
  QCOMPARE(m_get(exif.data()), 0);
  QCOMPARE(ref(exif, OffsetLatitudeRef), latRef);
  QCOMPARE(ref(exif, OffsetLongitudeRef), lonRef);
  QCOMPARE(u32(exif, OffsetLatitude), dmsLat[0]);
  // Each rational is a numerator and then a denominator. Degrees are over 1 at +0 and +4, minutes
  // sit at +8, and seconds sit at +16 over 1000 at +20.
  QCOMPARE(u32(exif, OffsetLatitude + 4), 1u);
  QCOMPARE(u32(exif, OffsetLatitude + 8), dmsLat[1]);
  QCOMPARE(u32(exif, OffsetLatitude + 16), dmsLat[2]);
  QCOMPARE(u32(exif, OffsetLatitude + 20), 1000u);
  QCOMPARE(u32(exif, OffsetAltitude), altCm);
  QCOMPARE(u32(exif, OffsetAltitude + 4), 100u);
  // Byte 0 lies outside the GPS block and must stay zero.
  QCOMPARE(int(exif[0]), 0);  // nothing outside the block
  // Clears the fix so that it does not carry into the next row or test.
  m_clear();
}

QTEST_MAIN(TestGpsInfo)
#include "test_gpsinfo.moc"
