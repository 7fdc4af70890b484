// The camera page's facade over the capture devices. Every operation takes a
// device index (position in the device list) and reports success as 1 or 0.
// No lock: the GUI thread, and the page's worker while it saves a photo.
#pragma once

#include "DeviceConfigInfoMgr.h"
#include "DeviceList.h"

class CAnalogBase;

#include <QRect>
#include <QSize>
#include <QString>

// Size of the EXIF record that the media library fills and writes.
const int kExifRecordSize = 11928;
const int kExifMakeOffset = 12;
const int kExifOrientationOffset = 11920;

typedef int (*PFN_GetGPSInfo)(void* exifRecord);

class CDeviceManager {
 public:
  CDeviceManager();
  virtual ~CDeviceManager();

  // Enumeration and the device list.
  int EnumerateDevices(int force);
  int ClassifyDevice(const VideoDeviceRecord* record) const;
  int GetDeviceKind(int index);
  int GetDeviceCount() const;
  int ChooseAudioDevice(VideoDeviceRecord* video, AudioDeviceRecord** out);
  CDeviceList* GetDeviceList() { return m_deviceList; }

  // Open, close and previews.
  HRESULT OpenDevice(HWND owner, int index);
  int CloseDevice(int index);
  int DispatchEngineMessage(LPARAM lParam, DeviceEventCallback callback);
  int StartVideoPreview(int index);
  int StartPhotoPreview(int index);
  int IsInputReady(int index);
  int SetOwnerWindow(int index, HWND owner);
  int SetVideoRect(int index, const QRect& rect);

  // Recording.
  int StartRecord(int index, const WCHAR* path);
  int StopRecord(int index);
  int StopRecordIfRecording(int index);
  int IsRecording(int index);
  int GetRecordClock(int index, unsigned* start, unsigned* now);
  QString GetRecordFile(int index);

  // Stills.
  int TriggerStillCapture(int index);
  int SetStillImageCallback(int index, StillImageCallback callback);
  int GetStillImage(int index, void** image);
  int SaveSnapshot(int index, void* image, const WCHAR* path);
  int FillGpsInfo(void* exifRecord);
  void ClearExifInformation(void* exifRecord);

  // Rotation, mirror, flicker, shutter sound.
  void SetRotation(int angle) { m_rotationAngle = angle; }
  void ApplyRotation(int angle);
  int IsInwardCamera(int index);
  void ApplyFlip(int index, int mode);
  void SetFlicker(int value);
  int GetFlicker();
  int IsFlickerSupported();
  int SetShutterSound();
  int PlayShutterSound();

  // Per-index forwarders.
  int Command2047(int index);
  int Command2048(int index);
  int Command2049(int index);
  int Command3026(int index, intptr_t value);
  int Command4039(int index);

  // Capture sizes, record format and bitrate.
  int GetCapabilityCount(int index);
  int GetCapability(int index, int i, QSize* size);
  int GetPreviewQualityIndex(int index);
  int GetCaptureSize(int index, QSize* size, int current);
  int GetMaxPreviewSize(QSize* size) const;
  int UpdateScaleFlag(int index, int* flags);
  int UpdateScaleFlagOnDevice(int index);
  int ApplyCaptureSize(int index, int restart);
  int SetupRecordFormat(int index);
  int GetRecordSize(CBaseControl* control, int* width, int* height);
  int GetRecordBitrate(int width, int height, int* bitrate) const;
  qint64 GetRemainingRecordSeconds(int index, qint64 freeBytes);
  int GetRecordType() const;
  int ApplyOpenOptions(int index);

 private:
  CDeviceManager(const CDeviceManager&) = delete;
  CDeviceManager& operator=(const CDeviceManager&) = delete;

  CBaseControl* Control(int index) const;
  CAnalogBase* AnalogControl(int index) const;
  template <typename Interface>
  Interface* CurrentInterface(const GUID& iid) const;
  bool UsableForSizes(int index);
  QSize Capability(CAnalogBase* control, int i);
  int ScaleFlagFor(int index, int flags);

  CDeviceList* m_deviceList;
  CDeviceConfigInfoMgr m_config;
  int m_enumerated = 0;
  HMODULE m_gpsModule = nullptr;
  PFN_GetGPSInfo m_getGpsInfo = nullptr;
  unsigned m_recordStartTick = 0;
  QSize m_lastCaptureSize{0, 0};
  QSize m_lastCapabilitySize{0, 0};
  int m_rotationAngle = 0;
};
