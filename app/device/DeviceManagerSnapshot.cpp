// Saving a still image with its EXIF record through the media library.
#include "DeviceManager.h"

#include "RoruriDuzade.h"

#include <cstring>

namespace {

// Zero-filled EXIF record with the camera make and orientation the program
// always writes; the GPS block is filled separately.
void prepareExifRecord(BYTE* record) {
  std::memset(record, 0, kExifRecordSize);
  const char16_t make[] = u"Zelo";
  std::memcpy(record + kExifMakeOffset, make, sizeof(make));
  const uint16_t orientation = 1;
  std::memcpy(record + kExifOrientationOffset, &orientation, sizeof(orientation));
}

}  // namespace

int CDeviceManager::SaveSnapshot(int index, void* image, const WCHAR* path) {
  void* pulled = nullptr;
  if (!image) {
    if (!m_deviceList) return 0;
    if (CBaseControl* control = Control(index)) {
      int length = 0;
      control->GetStillImage(&pulled, &length, 0);
    }
    image = pulled;
    if (!image) return 0;
  }
  int gps = 1;
  m_config.GetSupportGPS(&gps);
  alignas(8) BYTE record[kExifRecordSize];
  prepareExifRecord(record);
  if (gps) FillGpsInfo(record);

  qDebug("SaveFile1");
  int result = 0;
  {
    RoruriDuzade imaging;
    QSize size(0, 0);
    GetCaptureSize(index, &size, 0);
    int autoEnhance = 1;
    m_config.GetAutoEnhance(&autoEnhance);
    result = imaging.SaveBitmaptoFile(static_cast<unsigned char*>(image), path, record, size.width(),
                                      size.height(), autoEnhance);
    qDebug("SaveFile2");
  }
  if (pulled) CoTaskMemFree(pulled);
  return result;
}
