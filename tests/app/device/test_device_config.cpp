// Per-user device settings and the program-wide Camera.conf.
#include "DeviceConfigInfoMgr.h"
#include "SystemVersion.h"

#include <QRegularExpression>
#include <QtTest>

class TestDeviceConfig : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void emptyFileDefaults();
  void roundTripsThroughAnotherObject();
  void supportGpsGatedByCameraConf();
  void callerValueIsTheDefault();
  void audioNameBoundedTo259Units();
  void hostileFileReadsAsZero();
  void cameraConfDefaultsWithoutFile();
  void failedWriteIsReportedAndLogged();
  void systemVersionTests_data();
  void systemVersionTests();

 private:
  void writeCameraConf(const QByteArray& content);
  QTemporaryDir* m_programDir = nullptr;
};

// Points the program path at a fresh temporary folder, so Camera.conf is looked up there, and
// releases any cached Camera.conf so a file read by the previous test is not reused.
void TestDeviceConfig::init() {
  m_programDir = new QTemporaryDir;
  win32::setProgramPathOverride(m_programDir->filePath("ZeloCamera"));
  ReleaseCameraConf();
}

// Removes the per-user DeviceConfig.ini, which lives outside the temporary folder, so values set
// by one test do not become the next test's defaults; the override is cleared before the folder it
// names is deleted.
void TestDeviceConfig::cleanup() {
  ReleaseCameraConf();
  QFile::remove(CDeviceConfigInfoMgr().FilePath());
  win32::setProgramPathOverride(QString());
  delete m_programDir;
}

// Writes Camera.conf into the temporary program folder, then releases the cached copy so the next
// read opens the new content.
void TestDeviceConfig::writeCameraConf(const QByteArray& content) {
  QFile file(m_programDir->filePath("Camera.conf"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
  file.close();
  ReleaseCameraConf();
}

// With no settings file, each getter writes its own default: flip 1, record type 21, video
// standard 1, preview quality -1 for both sides. GetCaptureDelay still returns 1 when nothing is
// stored.
void TestDeviceConfig::emptyFileDefaults() {
  CDeviceConfigInfoMgr config;
  QVERIFY(config.FilePath().endsWith("/Nimbrel/OrvCamera/DeviceConfig.ini"));
  // -5 is not among the defaults, so the compare shows that the getter overwrote the caller's
  // value.
  int value = -5;
  QCOMPARE(config.GetCaptureDelay(&value), 1);
  QCOMPARE(value, 0);
  config.GetFlip(&value);
  QCOMPARE(value, 1);
  config.GetAutoEnhance(&value);
  QCOMPARE(value, 0);
  config.GetPreviewQuality(1, &value);
  QCOMPARE(value, -1);
  config.GetPreviewQuality(0, &value);
  QCOMPARE(value, -1);
  config.GetFirstRun(&value);
  QCOMPARE(value, 1);
  config.GetRecordType(&value);
  QCOMPARE(value, 21);
  config.GetVideoStandard(&value);
  QCOMPARE(value, 1);
  config.GetSupportGPS(&value);
  QCOMPARE(value, 1);
  qint64 schedule = -1;
  config.GetScheduleRecordTime(&schedule);
  QCOMPARE(schedule, qint64(0));
  WCHAR name[MAX_PATH];
  // The buffer is filled with 'x' so the check shows that the getter writes an empty, terminated
  // string instead of leaving the buffer as it was.
  std::fill(name, name + MAX_PATH, u'x');
  QCOMPARE(config.GetAudioDeviceDisplayName(name), 1);
  QCOMPARE(name[0], u'\0');
  // A null buffer is refused with 0, while a real buffer gives 1 even when the name is empty.
  QCOMPARE(config.GetAudioDeviceDisplayName(nullptr), 0);
}

// The two objects share nothing but the file, so reading through the second one shows that each
// setter stores to disk, not only in the object.
void TestDeviceConfig::roundTripsThroughAnotherObject() {
  CDeviceConfigInfoMgr writer, reader;
  writer.SetCaptureDelay(10);
  const int off = 0;
  writer.SetFlip(&off);
  writer.SetPreviewQuality(1, 3);
  // 5000000000 does not fit in 32 bits, so this round trip shows the schedule time is kept at 64
  // bits.
  writer.SetScheduleRecordTime(Q_INT64_C(5000000000));
  writer.SetAudioDeviceDisplayName(u"Mikrofon (USB)");
  writer.SetRecordQuality(2);
  int value = 0;
  reader.GetCaptureDelay(&value);
  QCOMPARE(value, 10);
  reader.GetFlip(&value);
  QCOMPARE(value, 0);
  reader.GetPreviewQuality(1, &value);
  QCOMPARE(value, 3);
  // Only side 1 was set, so side 0 still reads its default of -1.
  reader.GetPreviewQuality(0, &value);
  QCOMPARE(value, -1);
  reader.GetRecordQuality(&value);
  QCOMPARE(value, 2);
  qint64 schedule = 0;
  reader.GetScheduleRecordTime(&schedule);
  QCOMPARE(schedule, Q_INT64_C(5000000000));
  WCHAR name[MAX_PATH] = {};
  reader.GetAudioDeviceDisplayName(name);
  QCOMPARE(win32::toQString(name), QStringLiteral("Mikrofon (USB)"));
  // Keys stand at the top level of the file.
  QSettings raw(reader.FilePath(), QSettings::IniFormat);
  QCOMPARE(raw.value("CaptureDelay").toInt(), 10);
  // Side 1 of the preview quality is stored under the key PreviewQualityInward.
  QCOMPARE(raw.value("PreviewQualityInward").toInt(), 3);
}

// The per-user SupportGPS is set to 1, yet GPS=0 in Camera.conf makes the getter report 0. Once
// Camera.conf holds GPS=01, the stored 1 shows through.
void TestDeviceConfig::supportGpsGatedByCameraConf() {
  CDeviceConfigInfoMgr config;
  const int on = 1;
  config.SetSupportGPS(&on);
  writeCameraConf("[Support]\nGPS=0\n");
  int gps = 7;
  config.GetSupportGPS(&gps);
  QCOMPARE(gps, 0);
  writeCameraConf("[Support]\nGPS=01\n");  // another size: QSettings caches by file time and size
  config.GetSupportGPS(&gps);
  QCOMPARE(gps, 1);
}

// GetDeviceID and GetModal keep the caller's value when nothing is stored: 5 stays 5 until
// SetDeviceID(2) writes a value.
void TestDeviceConfig::callerValueIsTheDefault() {
  CDeviceConfigInfoMgr config;
  int id = 5;
  config.GetDeviceID(&id);
  QCOMPARE(id, 5);
  config.SetDeviceID(2);
  config.GetDeviceID(&id);
  QCOMPARE(id, 2);
  int modal = 1;
  config.GetModal(&modal);
  QCOMPARE(modal, 1);
  config.SetModal(0);
  config.GetModal(&modal);
  QCOMPARE(modal, 0);
}

// A stored name longer than the 260-unit buffer is cut to 259 units and
// terminated instead of overrunning the caller's buffer.
void TestDeviceConfig::audioNameBoundedTo259Units() {
  CDeviceConfigInfoMgr config;
  const QString longName(400, QLatin1Char('m'));
  config.SetAudioDeviceDisplayName(win32::wptr(longName));
  // Eight spare units past MAX_PATH are filled with '#'. buffer[MAX_PATH] still holding '#' proves
  // that nothing was written past 259 characters and their terminator.
  WCHAR buffer[MAX_PATH + 8];
  std::fill(buffer, buffer + MAX_PATH + 8, u'#');
  config.GetAudioDeviceDisplayName(buffer);
  QCOMPARE(win32::wlen(buffer), size_t(259));
  QCOMPARE(buffer[MAX_PATH], u'#');
}

// Each malformed value reads as 0: letters, a number too large for an int, and "1e9". The start
// value of -1 makes a getter that left the variable untouched fail the compare.
void TestDeviceConfig::hostileFileReadsAsZero() {
  CDeviceConfigInfoMgr config;
  QFile file(config.FilePath());
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(
      "CaptureDelay=abc\nRecordQuality=99999999999999999999\nFlip=maybe\n"
      "PreviewQualityInward=1e9\nScheduleRecordTime=x\n[General\nDeviceID=\n");
  file.close();
  int value = -1;
  config.GetCaptureDelay(&value);
  QCOMPARE(value, 0);
  config.GetRecordQuality(&value);
  QCOMPARE(value, 0);
  config.GetFlip(&value);
  QCOMPARE(value, 0);
  config.GetPreviewQuality(1, &value);
  QCOMPARE(value, 0);
  qint64 schedule = -1;
  config.GetScheduleRecordTime(&schedule);
  QCOMPARE(schedule, qint64(0));
}

void TestDeviceConfig::cameraConfDefaultsWithoutFile() {
  QCOMPARE(CameraConfUInt("Preview/MaxWidth", 1024), 1024u);
  QCOMPARE(CameraConfUInt("Preview/MaxHeight", 768), 768u);
  QCOMPARE(CameraConfUInt("Record/Win7Type", 21), 21u);
  writeCameraConf("[Preview]\nMaxWidth=1920\n[Record]\nWin7Type=2\n");
  QCOMPARE(CameraConfUInt("Preview/MaxWidth", 1024), 1920u);
  QCOMPARE(CameraConfUInt("Record/Win7Type", 21), 2u);
}

// A settings file that cannot be written (here a folder stands in its
// place, which no one may write over, not even root) loses the change:
// the object says so and the log tells where.
void TestDeviceConfig::failedWriteIsReportedAndLogged() {
  CDeviceConfigInfoMgr config;
  // A new object has no failure pending.
  QVERIFY(!config.TakeWriteFailure());
  config.SetRecordQuality(1);
  // The success case is checked first, so a flag that is always set cannot pass this test.
  QVERIFY2(!config.TakeWriteFailure(), "a write that worked reported as failed");
  QVERIFY(QFile::remove(config.FilePath()));
  QVERIFY(QDir().mkdir(config.FilePath()));
  const QRegularExpression warning(
      QStringLiteral("SupportGPS could not be written to .*DeviceConfig\\.ini"));
  // The warning has to name the key and the file. ignoreMessage fails the test if no matching
  // warning is emitted.
  QTest::ignoreMessage(QtWarningMsg, warning);
  const int off = 0;
  config.SetSupportGPS(&off);
  const bool failed = config.TakeWriteFailure();
  // The folder is removed before the checks, so a failing QVERIFY2 does not leave it in the file's
  // place for later tests.
  QVERIFY(QDir().rmdir(config.FilePath()));
  QVERIFY2(failed, "a lost write reported as stored");
  // TakeWriteFailure clears the flag as it reports it, so a second call returns false.
  QVERIFY2(!config.TakeWriteFailure(), "the failure is reported once");
}

// Each row pairs a Windows major.minor version with the answers IsVistaOrLater and
// IsWindows7OrLater must give for it.
void TestDeviceConfig::systemVersionTests_data() {
  QTest::addColumn<int>("major");
  QTest::addColumn<int>("minor");
  QTest::addColumn<bool>("vista");
  QTest::addColumn<bool>("seven");
  QTest::newRow("5.1") << 5 << 1 << false << false;
  QTest::newRow("6.0") << 6 << 0 << true << false;
  QTest::newRow("6.1") << 6 << 1 << true << true;
  QTest::newRow("10.0") << 10 << 0 << true << false;
}

// ResetSystemVersionCache makes the checks read the version just set. Afterwards 6.1 is set again
// and the cache is reset once more, so later rows and tests do not see this row's version.
void TestDeviceConfig::systemVersionTests() {
  QFETCH(int, major);
  QFETCH(int, minor);
  QFETCH(bool, vista);
  QFETCH(bool, seven);
  win32::setWindowsVersion(static_cast<DWORD>(major), static_cast<DWORD>(minor));
  ResetSystemVersionCache();
  QCOMPARE(IsVistaOrLater(), vista);
  QCOMPARE(IsWindows7OrLater(), seven);
  win32::setWindowsVersion(6, 1);
  ResetSystemVersionCache();
}

QTEST_GUILESS_MAIN(TestDeviceConfig)
#include "test_device_config.moc"
