// Writes EXIF properties onto a picture of the imaging platform before it
// is saved: pixel size, date and time, make and orientation, resolution,
// GPS position and an EXIF thumbnail.
#pragma once

#include <KelCore.h>
#include <windows.h>

class CExifPropertyWriter {
 public:
  CExifPropertyWriter();
  // Copies name the same thumbnail blocks; only one of them may free them.
  CExifPropertyWriter(const CExifPropertyWriter& other);
  CExifPropertyWriter& operator=(const CExifPropertyWriter& other);
  // Leaves the thumbnail blocks: the picture may still need them until it
  // is saved. FreeCache gives them back.
  virtual ~CExifPropertyWriter();

  static int SetExifTime(KelPicture* picture);
  static int SetExifExtend(KelPicture* picture);
  static int SetNormalExifInfo(KelPicture* picture);
  // Orientation, make and resolution (180 per inch) of an _EXIF_INFORMATION.
  static int SetExifCamera(KelPicture* picture, void* exif);
  static int SetExifOrientation(KelPicture* picture, unsigned short orientation);
  // The GPS block of an _EXIF_INFORMATION, written only when its latitude
  // and longitude references are filled (0 otherwise). Altitude reference 0.
  int SetExifGPSInfo(KelPicture* picture, void* exif);
  // Degrees, minutes and seconds (thousandths) of |value|.
  void TransFloat2Degree(double value, _KELDIV& degrees, _KELDIV& minutes, _KELDIV& seconds);
  KelPicture* CreateThumbnailImage(KelPicture* picture, long width, long height);
  // Builds the thumbnail blocks from thumbnail and sets them on target as
  // attribute 10003. 0 (and no blocks kept) when memory runs out.
  int SetExifThumbnailImage(KelPicture* target, KelPicture* thumbnail);
  int FreeCache();

  // The blocks of the last thumbnail made (0 when none).
  KELHANDLE DescriptorHandle() const { return m_descriptor; }
  KELHANDLE PixelHandle() const { return m_pixels; }

 private:
  KELHANDLE m_descriptor = 0;
  KELHANDLE m_pixels = 0;
};
