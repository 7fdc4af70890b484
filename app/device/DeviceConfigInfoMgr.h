// Per-user device settings ("DeviceConfig.ini" in the camera data folder)
// and the program-wide read-only settings ("Camera.conf" beside the
// program). Every getter and setter opens the file anew, so objects over the
// same file need no coordination.
#pragma once

#include <windows.h>

#include <QString>

class QSettings;

class CDeviceConfigInfoMgr {
 public:
  CDeviceConfigInfoMgr();
  virtual ~CDeviceConfigInfoMgr();

  int GetVideoInputIndex(int* out);
  int SetVideoInputIndex(const int* value);
  int GetAudioSourcePin(int* out);
  int SetAudioSourcePin(const int* value);
  // Copies at most 259 units and a terminator into a 260-unit buffer;
  // 0 for a null buffer.
  int GetAudioDeviceDisplayName(WCHAR* buffer);
  int SetAudioDeviceDisplayName(const WCHAR* name);
  int GetAudioInputIndex(int* out);
  int SetAudioInputIndex(const int* value);
  int GetVideoStandard(int* out);
  int SetVideoStandard(const int* value);
  int GetCrossbarAudioInputIndex(int* out);
  int SetCrossbarAudioInputIndex(const int* value);
  int GetCaptureDelay(int* out);
  int SetCaptureDelay(unsigned value);

  void GetRecordType(int* out);
  void SetRecordType(unsigned value);
  void GetSnapshotType(int* out);
  void SetSnapshotType(unsigned value);
  void GetRecordMute(int* out);
  void SetRecordMute(const int* value);
  void GetScheduleRecordTime(qint64* out);
  void SetScheduleRecordTime(qint64 value);
  // Camera.conf "Support/GPS" 0 turns GPS off whatever the user chose.
  void GetSupportGPS(int* out);
  void SetSupportGPS(const int* value);
  void GetRecordQuality(int* out);
  void SetRecordQuality(int value);
  void GetPreviewQuality(int inward, int* out);
  void SetPreviewQuality(int inward, int value);
  void GetFirstRun(int* out);
  void SetFirstRun(const int* value);
  void GetFlip(int* out);
  void SetFlip(const int* value);
  void GetAutoEnhance(int* out);
  void SetAutoEnhance(const int* value);
  // The caller's value is the default (put the Camera.conf default in first).
  void GetDeviceID(int* inout);
  void SetDeviceID(int value);
  void GetModal(int* inout);
  void SetModal(int value);

  QString FilePath() const { return m_path; }
  // Whether a setter of this object failed to write the file since the last
  // call (each failure is also logged); clears the record.
  bool TakeWriteFailure();

 private:
  CDeviceConfigInfoMgr(const CDeviceConfigInfoMgr&) = delete;
  CDeviceConfigInfoMgr& operator=(const CDeviceConfigInfoMgr&) = delete;

  unsigned ReadUInt(const char* key, unsigned fallback) const;
  int ReadInt(const char* key, int fallback) const;
  bool ReadBool(const char* key, bool fallback) const;
  void Write(const char* key, const QVariant& value) const;

  QString m_path;
  mutable bool m_writeFailed = false;
};

// The shared settings of Camera.conf, created on first use.
QSettings* GetCameraConf();
// Drops the shared object (at exit; tests use it to read a new file).
void ReleaseCameraConf();
// Camera.conf value as the program reads it (toUInt).
unsigned CameraConfUInt(const QString& key, unsigned fallback);
