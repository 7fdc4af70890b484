// libFuzzer target: any bytes as the program's "Camera.conf" and the user's
// "DeviceConfig.ini" (two parts of the input), read through every getter
// of the device settings.
#include "DeviceConfigInfoMgr.h"
#include "FuzzInput.h"

#include <QtGlobal>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program folder and the user's data folder both lie in the private
  // folder, so the files below are the ones the settings read.
  qputenv("ZELO_PROGRAM_PATH", fuzzinput::pathOf(QStringLiteral("ZeloCamera")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", fuzzinput::pathOf(QStringLiteral("data")).toLocal8Bit());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> files = fuzzinput::parts(data, size, 2);
  fuzzinput::writeFile(fuzzinput::pathOf(QStringLiteral("Camera.conf")), files[0]);
  ReleaseCameraConf();
  CDeviceConfigInfoMgr settings;
  fuzzinput::writeFile(settings.FilePath(), files[1]);

  int value = 0;
  settings.GetVideoInputIndex(&value);
  settings.GetAudioSourcePin(&value);
  WCHAR name[260];
  settings.GetAudioDeviceDisplayName(name);
  settings.GetAudioInputIndex(&value);
  settings.GetVideoStandard(&value);
  settings.GetCrossbarAudioInputIndex(&value);
  settings.GetCaptureDelay(&value);
  settings.GetRecordType(&value);
  settings.GetSnapshotType(&value);
  settings.GetRecordMute(&value);
  qint64 time = 0;
  settings.GetScheduleRecordTime(&time);
  settings.GetSupportGPS(&value);
  settings.GetRecordQuality(&value);
  settings.GetPreviewQuality(1, &value);
  settings.GetPreviewQuality(0, &value);
  settings.GetFirstRun(&value);
  settings.GetFlip(&value);
  settings.GetAutoEnhance(&value);
  value = int(CameraConfUInt(QStringLiteral("Preview/MaxWidth"), 1024));
  settings.GetDeviceID(&value);
  settings.GetModal(&value);
  return 0;
}
