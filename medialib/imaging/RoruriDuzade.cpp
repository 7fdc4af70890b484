/*
 * Converts between picture files, packed DIBs, platform pictures and 24-bit BMP byte arrays.
 * Loading goes through loadPicture with a load block for the whole picture or one fitted to a
 * size. TurnUpright then applies the EXIF orientation to layer 1, and uprightBmp or
 * KelPicture2Bitmap draws the picture into a BMP made by emptyBmp. Saving runs the other way:
 * DibDataToPicture checks a DIB header and copies its rows into layer 1 of a new picture,
 * ResamplePicture and DoAutoEnhance may change that picture, and SaveImgFile writes EXIF
 * properties and the file. Pictures loaded only to produce bytes are released before returning.
 */
#include "imaging/RoruriDuzade.h"

#include "ExifInformation.h"
#include "exif/ExifPropertyWriter.h"
#include "core/KelCalls.h"

#include <win32/wstring.h>

#include <QDebug>

#include <climits>
#include <cstring>
#include <new>

using namespace kelcall;

namespace {

// A 14-byte file header followed by a 40-byte information header; the pixels start right after
// them.
constexpr int kBmpHeaderBytes = 54;

// Bytes in one 24-bit row, rounded up to a multiple of 4: width 3 gives (72 + 31) / 32 = 3 words,
// that is 12 bytes, 3 of them padding.
int bmpStride(int width) { return ((width * 24 + 31) / 32) * 4; }

// Both helpers write in host byte order into bytes that are already allocated; offset plus the
// value's size must lie inside the array.
void putWord(QByteArray* bytes, int offset, uint16_t value) {
  memcpy(bytes->data() + offset, &value, 2);
}
void putLong(QByteArray* bytes, int offset, uint32_t value) {
  memcpy(bytes->data() + offset, &value, 4);
}

// A zeroed array of size bytes; empty when memory runs out (QByteArray
// throws then).
QByteArray zeroedBytes(int size) {
  try {
    return QByteArray(size, '\0');
  } catch (const std::bad_alloc&) {
    return QByteArray();
  }
}

// A zeroed BMP of width x height with its two headers written; empty when
// the size cannot be held.
QByteArray emptyBmp(int width, int height) {
  // Computed in 64 bits and checked against INT_MAX less the header, because QByteArray sizes are
  // int. Width 10000 and height 80000 give 30000 × 80000 = 2.4e9 bytes, which is refused.
  const int64_t imageSize = int64_t(bmpStride(width)) * height;
  if (width <= 0 || height <= 0 || imageSize > INT_MAX - kBmpHeaderBytes) return QByteArray();
  QByteArray bytes = zeroedBytes(kBmpHeaderBytes + int(imageSize));
  // Catches the empty array that zeroedBytes returns when allocation fails.
  if (bytes.size() != kBmpHeaderBytes + imageSize) return QByteArray();
  // The header fields are written at their BMP offsets: file size, pixel offset, information
  // header size 40, width, height, one plane, 24 bits and the pixel byte count. Fields left zero
  // mean no compression and no palette, and the positive height makes the rows bottom-up.
  putWord(&bytes, 0, 0x4D42);
  putLong(&bytes, 2, uint32_t(kBmpHeaderBytes + imageSize));
  putLong(&bytes, 10, kBmpHeaderBytes);
  putLong(&bytes, 14, 40);
  putLong(&bytes, 18, uint32_t(width));
  putLong(&bytes, 22, uint32_t(height));
  putWord(&bytes, 26, 1);
  putWord(&bytes, 28, 24);
  putLong(&bytes, 34, uint32_t(imageSize));
  return bytes;
}

// Draws the picture's rows into the BMP's pixels from its first row on;
// bottomUp draws them from the last row back, as a BMP stores them.
void drawInto(KelPicture* target, QByteArray* bmp, int width, int height, bool bottomUp = false) {
  // The pixel area follows the 54 header bytes.
  uint8_t* pixels = reinterpret_cast<uint8_t*>(bmp->data()) + kBmpHeaderBytes;
  const int stride = bmpStride(width);
  // With bottomUp the start is the last row and the stride is negative, so the picture's top row
  // lands last in memory, where a bottom-up BMP keeps its top. For height 3 and stride 12, the
  // rows go to offsets 24, 12 and 0.
  KelDrawBlock draw{1,
                    bottomUp ? pixels + intptr_t(height - 1) * stride : pixels,
                    {0, 0},
                    width,
                    height,
                    24,
                    bottomUp ? -stride : stride,
                    {0, 0, 0}};
  picture(target, KelPicDraw, 0, &draw);
}

// The picture as a BMP that shows it the right way up, the picture left as
// it is: no flipped copy of a large picture is held beside it and the BMP.
QByteArray uprightBmp(KelPicture* picture, int* width, int* height) {
  const KelSize size = pictureSize(picture);
  if (width) *width = size.width;
  if (height) *height = size.height;
  // The sizes have already been reported even when this BMP comes back empty.
  QByteArray bmp = emptyBmp(size.width, size.height);
  if (!bmp.isEmpty())
    drawInto(picture, &bmp, size.width, size.height, true);  // nothing drawn leaves black rows
  return bmp;
}

// Width and height matter for the fitted mode, and fit is set only for that mode.
KelLoadBlock loadBlock(int mode, int width, int height) {
  KelLoadBlock block{};
  block.size = sizeof block;
  block.flags = 512;
  block.one = 1;
  block.mode = mode;
  block.width = width;
  block.height = height;
  block.fit = mode == KelLoadFitted ? 1 : 0;
  return block;
}

KelPicture* loadPicture(const WCHAR* path, const KelLoadBlock& block) {
  WCHAR copied[MAX_PATH];
  // A path that copyPath rejects fails with no object created.
  if (!copyPath(path, copied)) return nullptr;
  KelPicture* picture = Kel0CreateObj(KelTagPicture);
  if (!picture) return nullptr;
  const intptr_t result = kelcall::picture(picture, KelPicLoad, &block, copied);
  // Every failure releases the picture; only the too-large result is also logged.
  if (result != 0) {
    if (result == KelLoadTooLarge)
      qWarning().noquote() << "not loaded: the picture" << win32::toQString(copied)
                           << "is larger than the imaging platform takes";
    Kel0Release(picture);
    return nullptr;
  }
  return picture;
}

// What shows a picture stored with an EXIF orientation as viewers show it:
// a counter-clockwise turn by angle, then, for the mirrored orientations
// (2, 4, 5, 7), a left-right mirror.
struct UprightTurn {
  int angle;
  bool mirror;
};

// Orientations 2 to 8 are mapped; 1 and any other value, including a 0 left when nothing was read,
// need no change. Orientation 6 gives a 270-degree turn and 8 a 90-degree turn.
UprightTurn uprightTurn(uint16_t orientation) {
  switch (orientation) {
    case 2:
      return {0, true};
    case 3:
      return {180, false};
    case 4:
      return {180, true};
    case 5:
      return {270, true};
    case 6:
      return {270, false};
    case 7:
      return {90, true};
    case 8:
      return {90, false};
    default:
      return {0, false};
  }
}

// Turns, then mirrors layer 1 of picture, whose rectangle is rect.
void turnFirstLayer(KelPicture* picture, KelObj* first, const KelRect& rect,
                    const UprightTurn& turn) {
  // The rotate block gets the layer's width and height from rect.
  if (turn.angle != 0) {
    KelRotateBlock block{turn.angle, rect.right - rect.left, rect.bottom - rect.top, {0, 0}, 0, 0,
                         0};
    // On success the turned layer replaces layer 1 and becomes the one the mirror works on, so
    // orientation 5 is turned 270 degrees and then mirrored. When the turn fails, the mirror acts
    // on the unturned layer.
    if (KelObj* turned = asObject(layer(first, KelLayRotate, nullptr, &block))) {
      replaceLayer(picture, 1, turned);
      first = turned;
    }
  }
  if (turn.mirror) {
    if (KelObj* mirrored = asObject(layer(first, KelLayFlip, 1, nullptr)))
      replaceLayer(picture, 1, mirrored);
  }
}

// Colours a packed DIB's palette holds: by bit count when the header says
// 0, none for direct colours; -1 when the header's count is impossible.
int paletteEntries(const BITMAPINFOHEADER& header) {
  // For example, 8 bits with biClrUsed 0 gives 256 entries, biClrUsed 16 gives 16 and biClrUsed
  // 300 gives -1; 16, 24 and 32 bits give 0.
  if (header.biBitCount > 8) return 0;
  const uint32_t most = 1u << header.biBitCount;
  if (header.biClrUsed == 0) return int(most);
  return header.biClrUsed <= most ? int(header.biClrUsed) : -1;
}

// Bit fields are accepted only where they describe the plain layout.
bool plainMasks(const BITMAPINFOHEADER& header, const unsigned char* masks) {
  // Copied out because the three masks that follow the header need not be aligned for uint32_t
  // reads.
  uint32_t m[3];
  memcpy(m, masks, sizeof m);
  // At 16 bits only 5-5-5 red, green and blue masks pass, and at 32 bits only 8-8-8; any other bit
  // count with bit fields is refused.
  if (header.biBitCount == 16) return m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F;
  if (header.biBitCount == 32)
    return m[0] == 0x00FF0000 && m[1] == 0x0000FF00 && m[2] == 0x000000FF;
  return false;
}

bool supportedBitCount(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

RoruriDuzade::RoruriDuzade() = default;

RoruriDuzade::~RoruriDuzade() = default;

// Unlike uprightBmp, this changes the caller's picture: layer 1 is replaced by a flipped copy
// before the rows are drawn top-first. A picture without layers is drawn as it is.
QByteArray RoruriDuzade::KelPicture2Bitmap(KelPicture* picture, int* width, int* height) {
  if (!picture) return QByteArray();
  if (layerCount(picture) > 0) {
    if (KelObj* first = layerAt(picture, 1)) {
      if (KelObj* flipped = asObject(layer(first, KelLayFlip, 0, nullptr)))
        replaceLayer(picture, 1, flipped);
    }
  }
  const KelSize size = pictureSize(picture);
  if (width) *width = size.width;
  if (height) *height = size.height;
  QByteArray bmp = emptyBmp(size.width, size.height);
  if (!bmp.isEmpty())
    drawInto(picture, &bmp, size.width, size.height);  // nothing drawn leaves black rows
  return bmp;
}

// Leaves the layers untouched and draws rows top-first. It returns empty, before any size is
// reported, when there is no layer 1 or emptyBothWays holds for its rectangle.
QByteArray RoruriDuzade::KelPicture2BitmapNotFlipLayer(KelPicture* picture, int* width,
                                                       int* height) {
  if (!picture) return QByteArray();
  KelObj* first = layerAt(picture, 1);
  if (!first || emptyBothWays(layerRect(first))) return QByteArray();
  const KelSize size = pictureSize(picture);
  if (width) *width = size.width;
  if (height) *height = size.height;
  QByteArray bmp = emptyBmp(size.width, size.height);
  if (!bmp.isEmpty()) drawInto(picture, &bmp, size.width, size.height);
  return bmp;
}

// Loads the picture fitted to width by height; the long sizes are narrowed to int.
KelPicture* RoruriDuzade::ReadKelPictureThumbnail(const WCHAR* path, long width, long height) {
  return loadPicture(path, loadBlock(KelLoadFitted, int(width), int(height)));
}

// Loads the whole picture. With rotate, the sides are exchanged for quarter-turn orientations even
// when layer 1 could not be turned.
KelPicture* RoruriDuzade::ReadPicture(const WCHAR* path, bool rotate) {
  KelPicture* picture = loadPicture(path, loadBlock(KelLoadWhole, 0, 0));
  if (picture && rotate) TurnUpright(picture, false);
  return picture;
}

// Turns and mirrors layer 1 as the picture's EXIF orientation says and
// exchanges the picture's sides for quarter turns (only after a real turn
// when asked). Mirrored orientations are undone too: a picture shown or
// saved upright must not come out mirrored against how viewers show it.
void RoruriDuzade::TurnUpright(KelPicture* picture, bool exchangeOnlyWhenTurned) {
  // Stays 0 if the read writes nothing, and 0 maps to no turn.
  uint16_t orientation = 0;
  getProperty(picture, KelPicGetExif, KelExifOrientation, &orientation, sizeof orientation);
  const UprightTurn turn = uprightTurn(orientation);
  // Orientation 1 and unknown values stop here with the picture unchanged.
  if (turn.angle == 0 && !turn.mirror) return;
  const KelSize size = pictureSize(picture);
  bool turnable = false;
  if (layerCount(picture) > 0) {
    KelObj* first = layerAt(picture, 1);
    const KelRect rect = first ? layerRect(first) : KelRect{0, 0, 0, 0};
    // A layer whose rectangle nonEmptyBothWays rejects is not turned.
    turnable = nonEmptyBothWays(rect);
    if (turnable) turnFirstLayer(picture, first, rect, turn);
  }
  // Only 90- and 270-degree turns exchange the sides: 4000 × 3000 stored with orientation 6
  // becomes 3000 × 4000. With exchangeOnlyWhenTurned, an unturned layer keeps its size, so the
  // drawn BMP still fits its pixels.
  if (turn.angle % 180 != 0 && (turnable || !exchangeOnlyWhenTurned)) {
    KelSize exchanged{size.height, size.width};
    kelcall::picture(picture, KelPicSetTurnedSize, &exchanged);
  }
}

// The reported outWidth and outHeight are the sizes after any turn.
QByteArray RoruriDuzade::GetThumbnailUseKelLib(const WCHAR* path, int width, int height,
                                               int* outWidth, int* outHeight, bool rotate) {
  KelPicture* picture = ReadKelPictureThumbnail(path, width, height);
  if (!picture) return QByteArray();
  if (rotate) TurnUpright(picture, true);
  QByteArray bmp = uprightBmp(picture, outWidth, outHeight);
  Kel0Release(picture);
  return bmp;
}

// The upright BMP of the whole file, with the orientation applied; empty when loading fails.
QByteArray RoruriDuzade::GetPicture(const WCHAR* path) {
  KelPicture* picture = ReadPicture(path, true);
  if (!picture) return QByteArray();
  QByteArray bmp = uprightBmp(picture, nullptr, nullptr);
  Kel0Release(picture);
  return bmp;
}

// Uses the same load and turn as GetPicture, but draws top-first without a flip.
QByteArray RoruriDuzade::GetPictureNotFlipLayer(const WCHAR* path) {
  KelPicture* picture = ReadPicture(path, true);
  if (!picture) return QByteArray();
  QByteArray bmp = KelPicture2BitmapNotFlipLayer(picture, nullptr, nullptr);
  Kel0Release(picture);
  return bmp;
}

// Returns a new picture holding a resampled copy of layer 1 and leaves picture as it is. It
// returns null when there is no layer 1, when the size already matches or when a step fails, and
// callers then keep the original.
KelPicture* RoruriDuzade::ResamplePicture(KelPicture* picture, long width, long height,
                                          int keepAspect) {
  KelObj* first = picture ? layerAt(picture, 1) : nullptr;
  if (!first) return nullptr;
  const KelRect rect = layerRect(first);
  const int w0 = rect.right - rect.left, h0 = rect.bottom - rect.top;
  if (width == w0 && height == h0) return nullptr;
  KelResampleBlock block{int32_t(width), w0, int32_t(height), h0, 2};
  // With keepAspect one ratio serves both axes. For a 4000 × 3000 layer and an 800 × 800 target,
  // 4000 × 800 exceeds 3000 × 800, so both axes use 800 over 4000; otherwise the height ratio is
  // used. The products are 64-bit so large sizes cannot overflow.
  if (keepAspect) {
    if (int64_t(w0) * height > int64_t(h0) * width)
      block = KelResampleBlock{int32_t(width), w0, int32_t(width), w0, 2};
    else
      block = KelResampleBlock{int32_t(height), h0, int32_t(height), h0, 2};
  }
  int32_t zeroed[5] = {0, 0, 0, 0, 0};
  KelObj* resampled = asObject(layer(first, KelLayResample, zeroed, &block));
  if (!resampled) return nullptr;
  const KelRect newRect = layerRect(resampled);
  // The new picture takes the resampled layer's rectangle as its size and uses 24 bits per pixel.
  KelPicture* result = Kel0CreateObj(KelTagPicture);
  if (!result) {
    Kel0Release(resampled);
    return nullptr;
  }
  KelSize size{newRect.right - newRect.left, newRect.bottom - newRect.top};
  kelcall::picture(result, KelPicSetSize, &size);
  kelcall::picture(result, KelPicSetBitDepth, 24);
  kelcall::picture(result, KelPicInsertLayer, 1, resampled);
  return result;
}

// Turns a packed DIB into a picture and resizes it only when both width and height are non-zero.
// It can then enhance it and saves it with EXIF properties; returns 1 on success and 0 otherwise.
int RoruriDuzade::SaveBitmaptoFile(unsigned char* dib, const WCHAR* path, void* exif, int width,
                                   int height, int autoEnhance) {
  if (!dib || !path) return 0;
  KelPicture* picture = DibDataToPicture(dib);
  if (!picture) return 0;
  if (width != 0 && height != 0) {
    // A null from ResamplePicture, as when the size already matches, keeps the original picture.
    if (KelPicture* resampled = ResamplePicture(picture, width, height, 0)) {
      Kel0Release(picture);
      picture = resampled;
    }
  }
  if (autoEnhance) DoAutoEnhance(picture);
  const int result = SaveImgFile(picture, path, exif);
  Kel0Release(picture);
  return result;
}

int RoruriDuzade::SaveImgFile(KelPicture* picture, const WCHAR* path, void* exif) {
  WCHAR copied[MAX_PATH];
  if (!picture || !copyPath(path, copied)) return 0;
  KelSaveBlock save{};
  save.size = sizeof save;
  save.one = 1;
  CExifPropertyWriter writer;
  // Properties are set on the picture before saving: the general ones, the time and the camera
  // ones on every save, and GPS only when exif is given.
  CExifPropertyWriter::SetNormalExifInfo(picture);
  CExifPropertyWriter::SetExifTime(picture);
  CExifPropertyWriter::SetExifCamera(picture, exif);
  if (exif) writer.SetExifGPSInfo(picture, exif);
  // Quality 100 is set on every save, whatever the file type.
  const int32_t quality = 100;
  setProperty(picture, KelPicSetAttribute, KelAttrJpegQuality, &quality, sizeof quality);
  // The platform's 0 means success and maps to 1.
  return kelcall::picture(picture, KelPicSave, &save, copied) == 0 ? 1 : 0;
}

// If setting the size fails, the picture is released and null is returned.
KelPicture* RoruriDuzade::CreateKelPicture(int width, int height) {
  KelPicture* picture = Kel0CreateObj(KelTagPicture);
  if (!picture) return nullptr;
  KelSize size{width, height};
  if (kelcall::picture(picture, KelPicSetSize, &size) != 0) {
    Kel0Release(picture);
    return nullptr;
  }
  return picture;
}

// The header is trusted only as far as it is consistent: known bit counts
// and compressions, a possible palette, and pixel rows that the stated
// image size (when given) covers. dib is a plain address (the camera hands
// over the bytes of its still-image callback), so it is read directly
// rather than through a global-memory lock.
KelPicture* RoruriDuzade::DibDataToPicture(unsigned char* dib) {
  // dib must start with a BITMAPINFOHEADER.
  if (!dib) return nullptr;
  BITMAPINFOHEADER header;
  // Copied so the fields are read without any alignment requirement on dib.
  memcpy(&header, dib, sizeof header);
  const int palette = paletteEntries(header);
  if (header.biSize < sizeof header || !supportedBitCount(header.biBitCount) || palette < 0)
    return nullptr;
  // For bit fields the three masks come next, then any palette, then the rows.
  unsigned char* after = dib + sizeof header;
  if (header.biCompression == BI_BITFIELDS) {
    if (!plainMasks(header, after)) return nullptr;
    after += 3 * sizeof(DWORD);
  } else if (header.biCompression != BI_RGB) {
    return nullptr;
  }
  // The stride is computed in 64 bits: width 100 at 24 bits gives 300 bytes, so a height of 50
  // needs a stated image size of 0 or at least 15000.
  const int64_t stride = ((int64_t(header.biWidth) * header.biBitCount + 31) / 32) * 4;
  // Only bottom-up DIBs, with a positive height and at most 32768 on each side, are taken.
  if (header.biWidth <= 0 || header.biHeight <= 0 || header.biWidth > 32768 ||
      header.biHeight > 32768 ||
      (header.biSizeImage != 0 && header.biSizeImage < stride * header.biHeight))
    return nullptr;
  const auto* colours = reinterpret_cast<const RGBQUAD*>(after);
  unsigned char* bits = after + palette * sizeof(RGBQUAD);
  // Copies the whole DIB: source origin 0, 0 and a destination rectangle of the full width by
  // height.
  return DibDataToPicture(header.biWidth, header.biHeight, bits, 0, 0, 0, 0, header.biWidth,
                          header.biHeight, header.biBitCount, palette ? colours : nullptr, palette);
}

// Builds a picture of (right - left) × (bottom - top) with one layer of bitCount bits, then copies
// the source rows into that layer through DibPictureCtrlSetBits.
KelPicture* RoruriDuzade::DibDataToPicture(int width, int height, unsigned char* bits, int sourceX,
                                           int sourceY, int left, int top, int right, int bottom,
                                           int bitCount, const RGBQUAD* palette, int paletteCount) {
  if (!bits || width <= 0 || height <= 0) return nullptr;
  KelObj* newLayer = Kel0CreateObj(KelTagLayer);
  if (!newLayer) return nullptr;
  const KelRect rect{0, 0, right - left, bottom - top};
  layer(newLayer, KelLaySetRect, &rect);
  layer(newLayer, KelLaySetBitDepth, bitCount);
  KelPicture* picture = CreateKelPicture(right - left, bottom - top);
  if (!picture) {
    Kel0Release(newLayer);
    return nullptr;
  }
  layer(newLayer, KelLayMoveRect, &rect);
  kelcall::picture(picture, KelPicInsertLayer, 1, newLayer);
  DibPictureCtrlSetBits(picture, 0, 0, right - left, bottom - top, bits, width, height, sourceX,
                        sourceY, bitCount, palette, paletteCount);
  return picture;
}

int RoruriDuzade::DibPictureCtrlSetBits(KelPicture* picture, int left, int top, int right,
                                        int bottom, unsigned char* bits, int sourceWidth,
                                        int sourceHeight, int sourceX, int sourceY, int bitCount,
                                        const RGBQUAD* palette, int paletteCount) {
  // Refuses an empty destination, negative origins and source origins outside the source.
  if (!picture || !bits || left >= right || top >= bottom || sourceX >= sourceWidth ||
      sourceY >= sourceHeight || left < 0 || top < 0 || sourceX < 0 || sourceY < 0)
    return 0;
  const KelSize size = pictureSize(picture);
  KelObj* first = layerAt(picture, 1);
  if (!first || left >= size.width || top >= size.height) return 0;
  // The rectangle is clipped to the picture and to what is left of the source. With a picture 100
  // wide, left 90 and right 120, right becomes 100; a 50-wide source with sourceX 40 allows 10
  // columns, which also gives 100.
  right = std::min(right, size.width);
  bottom = std::min(bottom, size.height);
  right = std::min(right, left + (sourceWidth - sourceX));
  bottom = std::min(bottom, top + (sourceHeight - sourceY));
  // Source rows are bottom-up, so row sourceY from the top sits sourceHeight - sourceY - 1 rows
  // from the start, and the negative stride walks up through memory. With sourceHeight 50 and
  // sourceY 0, the copy starts at row 49.
  const int64_t stride = ((int64_t(sourceWidth) * bitCount + 31) / 32) * 4;
  const unsigned char* firstRow =
      bits + (sourceHeight - sourceY - 1) * stride + int64_t(sourceX) * bitCount / 8;
  KelPixelBlock block{2,
                      firstRow,
                      left,
                      top,
                      right,
                      bottom,
                      bitCount,
                      -int32_t(stride),
                      reinterpret_cast<const uint8_t*>(palette),
                      paletteCount,
                      0};
  // Writes the pixels, with the palette when there is one, into layer 1.
  layer(first, KelLaySetPixels, 0, &block);
  return 1;
}

// Runs the auto-enhance tool on picture in place. It returns the apply call's result, or 0 when
// the correction or the tool list cannot be made.
int RoruriDuzade::DoAutoEnhance(KelPicture* picture) {
  if (!picture) return 0;
  KelObj* correction = Kel0CreateObj(KelTagCorrection);
  if (!correction) return 0;
  Kel0Call(correction, KelIfCorrection, KelCorBindPicture, picture);
  KelObj* tools = Kel0CreateObj(KelTagToolList);
  if (!tools) {
    Kel0Release(correction);
    return 0;
  }
  // When the tool cannot be created, the apply still runs with an empty list.
  if (KelObj* tool = Kel0CreateObj(KelToolAutoEnhance)) {
    Kel0Call(tool, KelIfToolList, KelListAppendTo, tools, -1);
    Kel0Release(tool);
  }
  Kel0Call(correction, KelIfCorrection, KelCorAttachTools, tools);
  Kel0Call(correction, KelIfToolList, KelListAppendTo, tools, -1);
  const int result = int(Kel0Call(correction, KelIfCorrection, KelCorApply, KelToolAutoEnhance, 0));
  // Both objects are released whatever the apply returned.
  Kel0Release(correction);
  Kel0Release(tools);
  return result;
}
