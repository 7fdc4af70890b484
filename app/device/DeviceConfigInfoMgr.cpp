/*
 * Device settings kept in an INI file in the camera data folder. Every access builds a fresh
 * QSettings, so this object caches no values. One lazily created, mutex-guarded QSettings serves
 * Camera.conf beside the program. Getters skip a null out pointer. The int-returning methods
 * report 1 whatever the file held or whether the write worked; the only exception is
 * GetAudioDeviceDisplayName with a null buffer, which returns 0. Write failures are logged and
 * latched until TakeWriteFailure reads and clears them.
 */
#include "DeviceConfigInfoMgr.h"

#include "CommonFunc.h"
#include "framewick/RecordFormats.h"

#include <QMutex>
#include <QSettings>

#include <memory>

namespace {

QMutex g_cameraConfLock;
std::unique_ptr<QSettings> g_cameraConf;  // guarded by g_cameraConfLock

}  // namespace

QSettings* GetCameraConf() {
  // The lock covers the null check and the creation, so two threads cannot both create the object.
  // The returned pointer stays valid only until ReleaseCameraConf.
  QMutexLocker locker(&g_cameraConfLock);
  if (!g_cameraConf)
    g_cameraConf.reset(new QSettings(win32::programFolder() + QStringLiteral("Camera.conf"),
                                     QSettings::IniFormat));
  return g_cameraConf.get();
}

void ReleaseCameraConf() {
  QMutexLocker locker(&g_cameraConfLock);
  g_cameraConf.reset();
}

unsigned CameraConfUInt(const QString& key, unsigned fallback) {
  // QVariant::toUInt yields 0 for text that is not an unsigned number. A key holding "abc"
  // therefore reads as 0, not as the fallback.
  return GetCameraConf()->value(key, fallback).toUInt();
}

CDeviceConfigInfoMgr::CDeviceConfigInfoMgr()
  : m_path(GetOrvCameraDataPath() + QStringLiteral("/DeviceConfig.ini")) {}

CDeviceConfigInfoMgr::~CDeviceConfigInfoMgr() = default;

unsigned CDeviceConfigInfoMgr::ReadUInt(const char* key, unsigned fallback) const {
  // The fallback applies only when the key is absent. A stored "-1" fails toUInt and reads as 0.
  return QSettings(m_path, QSettings::IniFormat).value(QLatin1String(key), fallback).toUInt();
}

int CDeviceConfigInfoMgr::ReadInt(const char* key, int fallback) const {
  return QSettings(m_path, QSettings::IniFormat).value(QLatin1String(key), fallback).toInt();
}

// A stored text that is neither a number nor "true"/"false" reads as false.
bool CDeviceConfigInfoMgr::ReadBool(const char* key, bool fallback) const {
  const QVariant value = QSettings(m_path, QSettings::IniFormat).value(QLatin1String(key));
  if (!value.isValid()) return fallback;
  const QString text = value.toString().trimmed();
  bool isNumber = false;
  const qlonglong number = text.toLongLong(&isNumber);
  // Any non-zero integer counts as true, so a stored 2 or -1 is true, and " 0 " trims to 0 and
  // reads as false.
  if (isNumber) return number != 0;
  return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void CDeviceConfigInfoMgr::Write(const char* key, const QVariant& value) const {
  QSettings settings(m_path, QSettings::IniFormat);
  settings.setValue(QLatin1String(key), value);
  // sync writes the file now, so status() reflects this write. Otherwise an error would surface
  // only when the object is destroyed, unseen.
  settings.sync();
  if (settings.status() == QSettings::NoError) return;
  // The flag stays set until TakeWriteFailure. It is mutable because Write is const.
  m_writeFailed = true;
  qWarning("Device settings: %s could not be written to %s (%s)", key, qPrintable(m_path),
           settings.status() == QSettings::AccessError ? "access denied" : "format error");
}

bool CDeviceConfigInfoMgr::TakeWriteFailure() {
  const bool failed = m_writeFailed;
  m_writeFailed = false;
  return failed;
}

// The INI key is the stringized Name, so renaming a macro argument renames the stored key. These
// setters write the int as given.
#define UINT_KEY_WITH_RESULT(Name, fallback)                     \
  int CDeviceConfigInfoMgr::Get##Name(int* out) {                \
    if (out) *out = static_cast<int>(ReadUInt(#Name, fallback)); \
    return 1;                                                    \
  }                                                              \
  int CDeviceConfigInfoMgr::Set##Name(const int* value) {        \
    if (value) Write(#Name, *value);                             \
    return 1;                                                    \
  }

// These keys are stored as 1 or 0, so any non-zero value set is written as 1, and they are read
// back through ReadBool.
#define BOOL_KEY(Name, fallback)                           \
  void CDeviceConfigInfoMgr::Get##Name(int* out) {         \
    if (out) *out = ReadBool(#Name, fallback) ? 1 : 0;     \
  }                                                        \
  void CDeviceConfigInfoMgr::Set##Name(const int* value) { \
    if (value) Write(#Name, *value ? 1 : 0);               \
  }

UINT_KEY_WITH_RESULT(VideoInputIndex, 0)
UINT_KEY_WITH_RESULT(AudioInputIndex, 0)
UINT_KEY_WITH_RESULT(VideoStandard, 1)
UINT_KEY_WITH_RESULT(CrossbarAudioInputIndex, 0)
BOOL_KEY(RecordMute, false)
BOOL_KEY(FirstRun, true)
BOOL_KEY(Flip, true)
BOOL_KEY(AutoEnhance, false)

int CDeviceConfigInfoMgr::GetAudioSourcePin(int* out) {
  // AudioSourcePin is a bool key written by hand because BOOL_KEY generates void functions, while
  // this pair must return 1.
  if (out) *out = ReadBool("AudioSourcePin", false) ? 1 : 0;
  return 1;
}

int CDeviceConfigInfoMgr::SetAudioSourcePin(const int* value) {
  if (value) Write("AudioSourcePin", *value ? 1 : 0);
  return 1;
}

int CDeviceConfigInfoMgr::GetAudioDeviceDisplayName(WCHAR* buffer) {
  if (!buffer) return 0;
  const QString name = QSettings(m_path, QSettings::IniFormat)
                           .value(QStringLiteral("AudioDeviceDisplayName"), QString())
                           .toString()
                           .left(MAX_PATH - 1);
  win32::wcopy(buffer, MAX_PATH, name);
  return 1;
}

int CDeviceConfigInfoMgr::SetAudioDeviceDisplayName(const WCHAR* name) {
  Write("AudioDeviceDisplayName", win32::toQString(name));
  return 1;
}

int CDeviceConfigInfoMgr::GetCaptureDelay(int* out) {
  if (out) *out = static_cast<int>(ReadUInt("CaptureDelay", 0));
  return 1;
}

int CDeviceConfigInfoMgr::SetCaptureDelay(unsigned value) {
  Write("CaptureDelay", value);
  return 1;
}

void CDeviceConfigInfoMgr::GetRecordType(int* out) {
  // If no RecordType key exists, the getter yields framewick::RecordMp4.
  if (out) *out = static_cast<int>(ReadUInt("RecordType", framewick::RecordMp4));
}

void CDeviceConfigInfoMgr::SetRecordType(unsigned value) { Write("RecordType", value); }

void CDeviceConfigInfoMgr::GetSnapshotType(int* out) {
  if (out) *out = static_cast<int>(ReadUInt("SnapshotType", 0));
}

void CDeviceConfigInfoMgr::SetSnapshotType(unsigned value) { Write("SnapshotType", value); }

void CDeviceConfigInfoMgr::GetScheduleRecordTime(qint64* out) {
  if (out)
    *out = QSettings(m_path, QSettings::IniFormat)
               .value(QStringLiteral("ScheduleRecordTime"), 0)
               .toLongLong();
}

void CDeviceConfigInfoMgr::SetScheduleRecordTime(qint64 value) {
  Write("ScheduleRecordTime", value);
}

void CDeviceConfigInfoMgr::GetSupportGPS(int* out) {
  if (!out) return;
  // Camera.conf is checked first, and its missing key defaults to 1. Example: Support/GPS=0 with
  // SupportGPS=1 gives 0; with Support/GPS absent, the user key decides, defaulting to true.
  if (CameraConfUInt(QStringLiteral("Support/GPS"), 1) == 0) {
    *out = 0;
    return;
  }
  *out = ReadBool("SupportGPS", true) ? 1 : 0;
}

void CDeviceConfigInfoMgr::SetSupportGPS(const int* value) {
  if (value) Write("SupportGPS", *value ? 1 : 0);
}

void CDeviceConfigInfoMgr::GetRecordQuality(int* out) {
  if (out) *out = static_cast<int>(ReadUInt("RecordQuality", 0));
}

void CDeviceConfigInfoMgr::SetRecordQuality(int value) { Write("RecordQuality", value); }

void CDeviceConfigInfoMgr::GetPreviewQuality(int inward, int* out) {
  // The inward flag selects one of two keys. -1 is returned when that key is absent.
  if (out) *out = ReadInt(inward ? "PreviewQualityInward" : "PreviewQualityOutward", -1);
}

void CDeviceConfigInfoMgr::SetPreviewQuality(int inward, int value) {
  Write(inward ? "PreviewQualityInward" : "PreviewQualityOutward", value);
}

void CDeviceConfigInfoMgr::GetDeviceID(int* inout) {
  // The caller's value is the fallback. With the key absent and *inout = -1, the fallback becomes
  // 4294967295u, which converts back to -1.
  if (inout) *inout = static_cast<int>(ReadUInt("DeviceID", static_cast<unsigned>(*inout)));
}

void CDeviceConfigInfoMgr::SetDeviceID(int value) { Write("DeviceID", value); }

void CDeviceConfigInfoMgr::GetModal(int* inout) {
  if (inout) *inout = static_cast<int>(ReadUInt("Modal", static_cast<unsigned>(*inout)));
}

void CDeviceConfigInfoMgr::SetModal(int value) { Write("Modal", value); }
