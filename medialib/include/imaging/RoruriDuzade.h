// Picture conversion and photo saving over the imaging platform: BMP bytes
// from pictures, pictures and thumbnails from files (turned upright by
// their EXIF orientation when asked), resampling, automatic enhancement,
// and photos saved with EXIF data. Holds no state. Every picture returned
// is a new reference that the caller gives back with Kel0Release.
#pragma once

#include <KelCore.h>
#include <windows.h>

#include <QByteArray>

class RoruriDuzade {
 public:
  RoruriDuzade();
  RoruriDuzade(const RoruriDuzade&) {}
  RoruriDuzade& operator=(const RoruriDuzade&) { return *this; }
  virtual ~RoruriDuzade();

  // BMP bytes of the picture (empty for null); width and height may be
  // null. Turns layer 1 of the picture upside down in place.
  QByteArray KelPicture2Bitmap(KelPicture* picture, int* width, int* height);
  // The same rows in the other order, leaving the picture as it is.
  QByteArray KelPicture2BitmapNotFlipLayer(KelPicture* picture, int* width, int* height);
  KelPicture* ReadKelPictureThumbnail(const WCHAR* path, long width, long height);
  KelPicture* ReadPicture(const WCHAR* path, bool rotate);
  QByteArray GetThumbnailUseKelLib(const WCHAR* path, int width, int height, int* outWidth,
                                   int* outHeight, bool rotate);
  QByteArray GetPicture(const WCHAR* path);
  QByteArray GetPictureNotFlipLayer(const WCHAR* path);
  // Writes the packed DIB to path (JPEG or BMP by extension) with the EXIF
  // data of exif (an _EXIF_INFORMATION, or null). 1 when written, else 0.
  int SaveBitmaptoFile(unsigned char* dib, const WCHAR* path, void* exif, int width, int height,
                       int autoEnhance);
  int SaveImgFile(KelPicture* picture, const WCHAR* path, void* exif);
  KelPicture* CreateKelPicture(int width, int height);
  // A picture of a packed DIB, or null for a header it cannot trust.
  KelPicture* DibDataToPicture(unsigned char* dib);

 private:
  KelPicture* ResamplePicture(KelPicture* picture, long width, long height, int keepAspect);
  KelPicture* DibDataToPicture(int width, int height, unsigned char* bits, int sourceX, int sourceY,
                               int left, int top, int right, int bottom, int bitCount,
                               const RGBQUAD* palette = nullptr, int paletteCount = 0);
  int DibPictureCtrlSetBits(KelPicture* picture, int left, int top, int right, int bottom,
                            unsigned char* bits, int sourceWidth, int sourceHeight, int sourceX,
                            int sourceY, int bitCount, const RGBQUAD* palette = nullptr,
                            int paletteCount = 0);
  int DoAutoEnhance(KelPicture* picture);
  void TurnUpright(KelPicture* picture, bool exchangeOnlyWhenTurned);
};
