// libFuzzer target: any bytes as a picture file loaded the ways the library
// loads one: the folder scan's four thumbnails (turned upright by the EXIF
// orientation), the download's thumbnail and the full picture. Pictures of
// every claimed size go in: the loaders' own bounds (sides, memory, scans)
// are what keeps a run within the fuzzer's memory limit.
#include "FuzzInput.h"
#include "VideoBasicInfo.h"
#include "imaging/RoruriDuzade.h"

#include <Quvex.h>
#include <win32/wstring.h>

namespace {

void folderScanThumbnails(const WCHAR* path) {
  RoruriDuzade imaging;
  for (int box : {64, 128, 256, 384}) {
    int width = 0;
    int height = 0;
    imaging.GetThumbnailUseKelLib(path, box, box, &width, &height, true);
  }
}

void downloadThumbnail(const WCHAR* path) {
  if (HGLOBAL dib = ZqOpenFileThumbnail(path, 128, 128, nullptr, nullptr)) {
    QByteArray bmp;
    DibToBmpBytes(dib, &bmp);
    GlobalFree(dib);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzzinput::bytesOf(data, size);
  const QString path = fuzzinput::pathOf(QStringLiteral("picture.jpg"));
  if (!fuzzinput::writeFile(path, bytes)) return 0;
  folderScanThumbnails(win32::wptr(path));
  downloadThumbnail(win32::wptr(path));
  RoruriDuzade().GetPicture(win32::wptr(path));
  return 0;
}
