/*
 * Reads a video's frame size, duration, aspect ratio, frame rate and thumbnail through the shared
 * video library, then its performer through the media info reader. Each read takes one library
 * reference and releases it before returning. DibToBmpBytes turns the library's DIB into the bytes
 * of a BMP file.
 */
#include "VideoBasicInfo.h"

#include <Mostrel.h>

#include <QDebug>

#include <cstring>

#include "ingest/VideoLibraryModule.h"
#include "ingest/MediaInfoReader.h"

namespace {

// This is the interrupt callback: the library passes back the flag given to InterruptScope, and a
// return of 1 asks it to stop.
int cancelRequested(void* flag) {
  return static_cast<const std::atomic_bool*>(flag)->load() ? 1 : 0;
}

// Installs the cancel flag as the library's interrupt callback of this
// thread for one read; libraries without the entry point cannot be
// interrupted.
class InterruptScope {
 public:
  // A null cancel skips the lookup, so nothing is installed and nothing is removed later.
  InterruptScope(HMODULE module, const std::atomic_bool* cancel)
    : m_set(reinterpret_cast<MISetInterruptCallbackFn>(
          cancel ? GetProcAddress(module, "MISetInterruptCallback") : nullptr)) {
    if (m_set) m_set(&cancelRequested, const_cast<std::atomic_bool*>(cancel));
  }
  ~InterruptScope() {
    // Clears the callback so the library keeps no pointer to the caller's flag after this read.
    if (m_set) m_set(nullptr, nullptr);
  }

 private:
  MISetInterruptCallbackFn m_set;
};

}  // namespace

VideoBasicInfo::VideoBasicInfo() { Clear(); }

VideoBasicInfo::~VideoBasicInfo() = default;

void VideoBasicInfo::Clear() {
  thumbnail.clear();
  width = 0;
  height = 0;
  duration = 0;
  extraValue = 0;
  aspectRatioX = 0;
  aspectRatioY = 0;
  year = 0;
  artist.clear();
  genre.clear();
}

HRESULT VideoBasicInfo::ReadFileWithThumbnail(QString path, int boxWidth, int boxHeight) {
  return ReadFileWithThumbnail(path, boxWidth, boxHeight, nullptr);
}

HRESULT VideoBasicInfo::ReadFileWithThumbnail(QString path, int boxWidth, int boxHeight,
                                              const std::atomic_bool* cancel) {
  qDebug("1 ReadFileWithThumbnail Begin");
  Clear();
  // Every way out of this method releases this reference with VideoLibUninit, which keeps the
  // shared count balanced.
  VideoLibInit();
  // Our own reference keeps the module loaded until the end of the read.
  HMODULE module = videolib::module();
  if (!module) {
    VideoLibUninit();
    return CO_E_DLLNOTFOUND;
  }
  HRESULT status = E_FAIL;
  {
    InterruptScope interrupt(module, cancel);
    status = readWithLibrary(module, path, boxWidth, boxHeight);
  }
  // A cancelled read skips the performer and leaves artist empty; the returned status comes from
  // the library read alone.
  if (!(cancel && cancel->load())) artist = mediainfo::performer(path, cancel);
  VideoLibUninit();
  qDebug("1 ReadFileWithThumbnail End");
  return status;
}

HRESULT VideoBasicInfo::readWithLibrary(HMODULE module, const QString& path, int boxWidth,
                                        int boxHeight) {
  auto getInfo = reinterpret_cast<MIGetMediaObjectBasicInfo2Fn>(
      GetProcAddress(module, "MIGetMediaObjectBasicInfo2"));
  auto freeImage = reinterpret_cast<MIFreeRawImageFn>(GetProcAddress(module, "MIFreeRawImage"));
  HRESULT status = E_FAIL;
  // Without both entry points the fields stay as Clear left them and E_FAIL is returned.
  if (!getInfo || !freeImage) return status;

  MIMediaBasicInfo info;
  // Zeroed so that fields the library leaves unset read 0; they are copied below even when the
  // read fails.
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  qDebug("1 ReadFileWithThumbnail fnMIGetMediaObjectBasicInfo2 Begin");
  HGLOBAL dib = getInfo(win32::wptr(path), &info, boxWidth, boxHeight, &status);
  qDebug("1 ReadFileWithThumbnail fnMIGetMediaObjectBasicInfo2 End");
  // When a DIB comes back, the result of the conversion replaces the library's status.
  if (dib) {
    // A DIB that does not hold what its header says is no thumbnail.
    status = DibToBmpBytes(dib, &thumbnail) ? S_OK : E_FAIL;
  }
  freeImage(dib);
  width = info.width;
  height = info.height;
  aspectRatioX = info.aspectRatioX;
  aspectRatioY = info.aspectRatioY;
  duration = info.duration;
  extraValue = info.frameRate;
  return status;
}

// Appends to out without clearing it. For example, a 128x96 DIB at 24 bits with biSizeImage 36864
// gives dibBytes 36904, bfSize 36918 and pixels starting at byte 54.
bool DibToBmpBytes(HGLOBAL dib, QByteArray* out) {
  if (!dib || !out) return false;
  const SIZE_T available = GlobalSize(dib);
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(dib));
  if (!bytes) return false;
  BITMAPINFOHEADER header;
  // Rejects other header versions, an image larger than the block holds, and sizes whose int cast
  // in append would overflow.
  bool whole = available >= sizeof header;
  if (whole) {
    std::memcpy(&header, bytes, sizeof header);
    whole = header.biSize == sizeof header && available - sizeof header >= header.biSizeImage &&
            header.biSizeImage <= DWORD(INT32_MAX) - 54;
  }
  if (whole) {
    const quint32 dibBytes = sizeof header + header.biSizeImage;
    BITMAPFILEHEADER file;
    file.bfType = 0x4D42;  // "BM"
    file.bfSize = sizeof file + dibBytes;
    file.bfReserved1 = 0;
    file.bfReserved2 = 0;
    file.bfOffBits = sizeof file + sizeof header;
    out->append(reinterpret_cast<const char*>(&file), sizeof file);
    out->append(reinterpret_cast<const char*>(bytes), int(dibBytes));
  }
  GlobalUnlock(dib);
  return whole;
}
