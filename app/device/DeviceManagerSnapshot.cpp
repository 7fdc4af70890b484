// Saving a still image with its EXIF record through the media library.
#include "DeviceManager.h"

#include "ExifInformation.h"
#include "imaging/RoruriDuzade.h"

#include <cstring>

// Saves a still image to a file together with an EXIF record. When the caller passes no image, it
// pulls one from the device's control and frees that buffer afterwards. It fills the record's
// camera make, orientation and, if the configuration allows, GPS data, then gives the bitmap,
// capture size and auto-enhance setting to the imaging object. The asserts tie the record's layout
// to the sizes and offsets the library reads.
static_assert(sizeof(_EXIF_INFORMATION) == kExifRecordSize, "the EXIF record the library reads");
static_assert(offsetof(_EXIF_INFORMATION, Make) == kExifMakeOffset, "camera make offset");
static_assert(offsetof(_EXIF_INFORMATION, Orientation) == kExifOrientationOffset,
              "orientation offset");

int CDeviceManager::SaveSnapshot(int index, void* image, const WCHAR* path) {
  void* pulled = nullptr;
  // With no image given, the method returns 0 if there is no device list, no control at the index,
  // or the control yields no image.
  if (!image) {
    if (!m_deviceList) return 0;
    if (CBaseControl* control = Control(index)) {
      int length = 0;
      control->GetStillImage(&pulled, &length, 0);
    }
    image = pulled;
    if (!image) return 0;
  }
  // Starts at 1, so GPS data is written unless the configuration sets the flag to 0.
  int gps = 1;
  m_config.GetSupportGPS(&gps);
  _EXIF_INFORMATION record;
  ClearExifInformation(&record);
  win32::wcopy(record.Make, sizeof(record.Make) / sizeof(WCHAR), QStringLiteral("Zelo"));
  record.Orientation = 1;
  if (gps) FillGpsInfo(&record);

  qDebug("SaveFile1");
  int result = 0;
  {
    // The imaging object lives only inside this block, so it is gone before the pulled buffer is
    // freed.
    RoruriDuzade imaging;
    QSize size(0, 0);
    GetCaptureSize(index, &size, 0);
    int autoEnhance = 1;
    m_config.GetAutoEnhance(&autoEnhance);
    result = imaging.SaveBitmaptoFile(static_cast<unsigned char*>(image), path, &record,
                                      size.width(), size.height(), autoEnhance);
    qDebug("SaveFile2");
  }
  // Only a buffer this method pulled is freed; an image the caller passed stays with the caller.
  if (pulled) CoTaskMemFree(pulled);
  return result;
}
