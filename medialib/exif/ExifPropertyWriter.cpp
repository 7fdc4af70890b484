/*
 * Writes EXIF values onto a platform picture before it is saved. The static setters each write
 * fixed or computed properties: the current time, pixel size, orientation, make and a resolution
 * of 180 per inch. SetExifGPSInfo copies a record's GPS block only when its references are filled.
 * The thumbnail path runs in order: CreateThumbnailImage resamples the first layer, then
 * SetExifThumbnailImage draws it into a headed 24-bit bitmap block and hands a descriptor block to
 * the target picture. The object keeps both heap handles until FreeCache or the next thumbnail,
 * because the picture refers to them until it is saved.
 */
#include "exif/ExifPropertyWriter.h"

#include "ExifInformation.h"
#include "core/KelCalls.h"

#include <QDateTime>

#include <cmath>
#include <cstring>

using namespace kelcall;

namespace {

template <typename T>
void writeExif(KelPicture* picture, int32_t id, const T* value, int32_t length) {
  // The result of setProperty is not checked, so every writer below reports success whatever the
  // platform does.
  setProperty(picture, KelPicSetExif, id, value, length);
}

}  // namespace

CExifPropertyWriter::CExifPropertyWriter() = default;

// Copies share the same handles rather than duplicating the blocks.
CExifPropertyWriter::CExifPropertyWriter(const CExifPropertyWriter& other)
  : m_descriptor(other.m_descriptor), m_pixels(other.m_pixels) {}

CExifPropertyWriter& CExifPropertyWriter::operator=(const CExifPropertyWriter& other) {
  m_descriptor = other.m_descriptor;
  m_pixels = other.m_pixels;
  return *this;
}

CExifPropertyWriter::~CExifPropertyWriter() = default;

int CExifPropertyWriter::SetExifTime(KelPicture* picture) {
  // Local time in the EXIF form year:month:day hour:minute:second. The whole 520-byte zeroed
  // buffer is written.
  const QDateTime now = QDateTime::currentDateTime();
  const QString text = QString::asprintf("%4d:%02d:%02d %02d:%02d:%02d", now.date().year(),
                                         now.date().month(), now.date().day(), now.time().hour(),
                                         now.time().minute(), now.time().second());
  WCHAR buffer[260] = {};
  kelStrCopyN(buffer, reinterpret_cast<const WCHAR*>(text.utf16()), 260);
  writeExif(picture, KelExifDateTime, buffer, sizeof buffer);
  return 1;
}

int CExifPropertyWriter::SetExifExtend(KelPicture*) { return 1; }

int CExifPropertyWriter::SetNormalExifInfo(KelPicture* picture) {
  const KelSize size = pictureSize(picture);
  const uint32_t width = uint32_t(size.width), height = uint32_t(size.height);
  writeExif(picture, KelExifPixelXDimension, &width, 4);
  writeExif(picture, KelExifPixelYDimension, &height, 4);
  return 1;
}

int CExifPropertyWriter::SetExifCamera(KelPicture* picture, void* exif) {
  if (!picture || !exif) return 0;
  const auto* record = static_cast<const _EXIF_INFORMATION*>(exif);
  writeExif(picture, KelExifOrientation, &record->Orientation, 2);
  // The length is capped at 259 characters, plus the terminator. For example, a make of 3
  // characters is written as 2*3+2 = 8 bytes.
  const int32_t makeLength = kelStrLen(record->Make) < 260 ? kelStrLen(record->Make) : 259;
  WCHAR make[260] = {};
  kelStrCopyN(make, record->Make, 260);
  writeExif(picture, KelExifMake, make, 2 * makeLength + 2);
  const _KELDIV resolution{180, 1};
  writeExif(picture, KelExifXResolution, &resolution, sizeof resolution);
  writeExif(picture, KelExifYResolution, &resolution, sizeof resolution);
  const uint16_t inches = 2;
  writeExif(picture, KelExifResolutionUnit, &inches, 2);
  return 1;
}

int CExifPropertyWriter::SetExifOrientation(KelPicture* picture, unsigned short orientation) {
  if (!picture) return 0;
  const uint16_t value = orientation;
  writeExif(picture, KelExifOrientation, &value, 2);
  return 1;
}

int CExifPropertyWriter::SetExifGPSInfo(KelPicture* picture, void* exif) {
  if (!picture || !exif) return 0;
  const auto* record = static_cast<const _EXIF_INFORMATION*>(exif);
  // Without a fix the references stay empty: writing the zero position
  // would claim the photo was taken at 0/0.
  if (!record->GPSLatitudeRef[0] || !record->GPSLongitudeRef[0]) return 0;
  writeExif(picture, KelExifGPSLatitudeRef, record->GPSLatitudeRef, 4);
  // 24 bytes hold three 8-byte rationals, matching the single 8-byte rational of the altitude.
  writeExif(picture, KelExifGPSLatitude, record->GPSLatitude, 24);
  writeExif(picture, KelExifGPSLongitudeRef, record->GPSLongitudeRef, 4);
  writeExif(picture, KelExifGPSLongitude, record->GPSLongitude, 24);
  const uint8_t aboveSeaLevel = 0;
  writeExif(picture, KelExifGPSAltitudeRef, &aboveSeaLevel, 1);
  writeExif(picture, KelExifGPSAltitude, &record->GPSAltitude, 8);
  return 1;
}

void CExifPropertyWriter::TransFloat2Degree(double value, _KELDIV& degrees, _KELDIV& minutes,
                                            _KELDIV& seconds) {
  // The sign of value is not kept in any of the three parts. For example, 10.5625 gives degrees
  // 10/1, then m = 0.5625*60 = 33.75, so minutes are 33/1, and seconds are floor(0.75*60*1000) =
  // 45000 over 1000.
  const double a = std::fabs(value);
  degrees = _KELDIV{int32_t(std::floor(a)), 1};
  const double m = (a - degrees.numerator) * 60.0;
  minutes = _KELDIV{int32_t(std::floor(m)), 1};
  seconds = _KELDIV{int32_t(std::floor((m - minutes.numerator) * 60.0 * 1000.0)), 1000};
}

KelPicture* CExifPropertyWriter::CreateThumbnailImage(KelPicture* picture, long width,
                                                      long height) {
  KelObj* first = picture ? layerAt(picture, 1) : nullptr;
  if (!first) return nullptr;
  const KelRect rect = layerRect(first);
  const int w0 = rect.right - rect.left, h0 = rect.bottom - rect.top;
  if (w0 <= 0 || h0 <= 0) return nullptr;
  // Compares the aspect ratios without division to pick the side that limits the fit. For example,
  // a 400x300 layer asked for 160x160 gives 300*160 = 48000 < 400*160 = 64000, so the block is
  // built from width 160 and w0 400.
  KelResampleBlock block = int64_t(h0) * width >= int64_t(w0) * height
                               ? KelResampleBlock{int32_t(height), h0, int32_t(height), h0, 1}
                               : KelResampleBlock{int32_t(width), w0, int32_t(width), w0, 1};
  int32_t zeroed[5] = {0, 0, 0, 0, 0};
  KelObj* scaled = asObject(layer(first, KelLayResample, zeroed, &block));
  if (!scaled) return nullptr;
  KelPicture* thumbnail = Kel0CreateObj(KelTagPicture);
  if (!thumbnail) {
    Kel0Release(scaled);
    return nullptr;
  }
  const KelRect scaledRect = layerRect(scaled);
  KelSize size{scaledRect.right - scaledRect.left, scaledRect.bottom - scaledRect.top};
  kelcall::picture(thumbnail, KelPicSetSize, &size);
  kelcall::picture(thumbnail, KelPicSetBitDepth, 24);
  // On success the resampled layer is inserted into the thumbnail and the new picture is returned
  // to the caller.
  kelcall::picture(thumbnail, KelPicInsertLayer, 1, scaled);
  return thumbnail;
}

int CExifPropertyWriter::SetExifThumbnailImage(KelPicture* target, KelPicture* thumbnail) {
  // Runs before the argument checks, so even a failing call releases the previous blocks.
  FreeCache();
  if (!target || !thumbnail) return 0;
  const KelSize size = pictureSize(thumbnail);
  // Rows are 3 bytes per pixel with no padding. For example, 160x120 gives rowBytes 480 and
  // 480*120 + 40 = 57640 bytes, including the 40-byte header.
  const int64_t rowBytes = int64_t(size.width) * 3;
  const int64_t pixelBytes = rowBytes * size.height + sizeof(BITMAPINFOHEADER);
  if (size.width <= 0 || size.height <= 0 || pixelBytes > UINT32_MAX) return 0;
  const KELHANDLE pixels = kelHeapAlloc(0, uint32_t(pixelBytes), 0);
  if (!pixels) return 0;
  auto* block = static_cast<uint8_t*>(kelHeapLock(0, pixels, 0));
  if (!block) {
    kelHeapFree(0, pixels);
    return 0;
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = size.width;
  header.biHeight = size.height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biXPelsPerMeter = 1270;
  header.biYPelsPerMeter = 1270;
  memcpy(block, &header, sizeof header);
  uint8_t* rows = block + sizeof header;
  // Drawing starts at the last row with a negative stride, so the image's top row lands at the end
  // of the buffer. This matches the bottom-up order of a DIB whose biHeight is positive.
  KelDrawBlock draw{2,
                    rows + (size.height - 1) * rowBytes,
                    {0, 0},
                    size.width,
                    size.height,
                    24,
                    -int32_t(rowBytes),
                    {0, 0, 0}};
  kelcall::picture(thumbnail, KelPicDraw, 0, &draw);

  const KELHANDLE descriptor = kelHeapAlloc(0, sizeof(KelThumbnailDescriptor), 0);
  auto* d =
      descriptor ? static_cast<KelThumbnailDescriptor*>(kelHeapLock(0, descriptor, 0)) : nullptr;
  if (!d) {
    if (descriptor) kelHeapFree(0, descriptor);
    // The pixel block is still locked here, so it is unlocked before being freed.
    kelHeapUnlock(0, pixels, 1);
    kelHeapFree(0, pixels);
    return 0;
  }
  *d = KelThumbnailDescriptor{2, 24, size.width, size.height, int32_t(rowBytes), rows};
  kelHeapUnlock(0, descriptor, 1);
  m_descriptor = descriptor;
  m_pixels = pixels;  // stays locked: the descriptor holds its address
  // The descriptor's handle is passed by address with a length of 4.
  setProperty(target, KelPicSetAttribute, KelAttrExifThumbnail, &m_descriptor, 4);
  return 1;
}

int CExifPropertyWriter::FreeCache() {
  if (m_descriptor) kelHeapFree(0, m_descriptor);
  if (m_pixels) kelHeapFree(0, m_pixels);
  m_descriptor = 0;
  m_pixels = 0;
  return 1;
}
